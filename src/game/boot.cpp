#include "game/boot.h"

#include "platform/engine.h"

namespace game {

void Boot(const hl::RunOptions&) {
    if (!hl::Scene::LoadAdditive("Splash")) hl::LogWarning("The game's scenes are not there yet; running an empty world.");
}

}  // namespace game
