#include "ui/ks_ui_play_pause_container.h"

namespace game {

// The overlay's look and its resume tap come with the play screen's issue.
void KSUIPlayPauseContainer::Show() { isShown = true; }
void KSUIPlayPauseContainer::Hide() { isShown = false; }

HL_REGISTER_COMPONENT(KSUIPlayPauseContainer);

}  // namespace game
