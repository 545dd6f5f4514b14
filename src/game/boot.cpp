#include "game/boot.h"

#include "game/ks_const.h"
#include "game/ks_settings.h"
#include "platform/engine.h"
#include "platform/save_file.h"

namespace game {

void Boot(const hl::RunOptions&) {
    // Saves live in the data directory the runtime was given.
    hl::SaveFile::SetDataDirectory(hl::Application::persistentDataPath());
    KSGameSettings::Reload();
    KSConst::ResetCaches();
    if (!hl::Scene::LoadAdditive("Splash")) hl::LogError("The splash scene is missing; the game cannot start.");
}

}  // namespace game
