#include "world/ks_background_manager.h"

namespace game {

HL_REGISTER_COMPONENT(KSBackgroundManager);

}  // namespace game
