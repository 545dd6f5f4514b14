/*
 * Switches the overlay's game object on and off with isShown kept in step, and hands a tap to the
 * game manager, since OnClick itself does not hide the overlay.
 */
#include "ui/ks_ui_play_pause_container.h"

#include "game/ks_game_manager.h"
#include "platform/engine/ui.h"

namespace game {

void KSUIPlayPauseContainer::Show() {
    isShown = true;
    gameObject().SetActive(true);
    HL_TRACE("panel_show", {{"panel", gameObject().name()}});
}

void KSUIPlayPauseContainer::Hide() {
    isShown = false;
    // Create also calls Hide, so an overlay that is already inactive leaves no entry in the trace.
    if (gameObject().activeSelf()) HL_TRACE("panel_hide", {{"panel", gameObject().name()}});
    gameObject().SetActive(false);
}

void KSUIPlayPauseContainer::OnClick() {
    if (KSGameManager::Instance) KSGameManager::Instance->ResumePlayState();
}

HL_REGISTER_COMPONENT(KSUIPlayPauseContainer);
HL_REGISTER_UI_METHOD(KSUIPlayPauseContainer, OnClick);

}  // namespace game
