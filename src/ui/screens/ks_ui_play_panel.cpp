#include "ui/screens/ks_ui_play_panel.h"

#include "game/ks_game_manager.h"
#include "ui/ks_ui_navi.h"
#include "ui/ks_ui_play_pause_container.h"
#include "world/ks_ui_play_touch_input.h"

namespace game {

void KSUIPlayPanel::Create() {
    KSUIScenePanel::Create();
    // The areas are this panel's own children; their shared instances may not be set yet.
    if (auto* left = FindChildComponent<KSUIPlayMoveLeftBtn>(*this, "Move Left Btn")) left->Create();
    if (auto* right = FindChildComponent<KSUIPlayMoveRightBtn>(*this, "Move Right Btn")) right->Create();
    if (KSUIPlayPauseContainer::Instance) KSUIPlayPauseContainer::Instance->Hide();
}

void KSUIPlayPanel::Show() {
    KSUIScenePanel::Show();
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowSettingsBtn();
}

namespace {
KSUIPlayTouchInput* InputOf(hl::Component& c) {
    auto* input = c.GetComponent<KSUIPlayTouchInput>();
    // An area that takes pointers itself needs no hand-over.
    if (input && dynamic_cast<hl::IPointerDownHandler*>(input)) return nullptr;
    return input;
}
}  // namespace

void KSUIPlayTouchArea::OnPointerDown(hl::PointerEventData&) {
    if (auto* input = InputOf(*this)) input->PointerDown();
}
void KSUIPlayTouchArea::OnPointerUp(hl::PointerEventData&) {
    if (auto* input = InputOf(*this)) input->PointerRelease();
}
void KSUIPlayTouchArea::OnPointerExit(hl::PointerEventData&) {
    if (auto* input = InputOf(*this)) input->PointerRelease();
}
void KSUIPlayTouchArea::LateUpdate() {
    // Looked up once, since an area keeps its parts for life: this runs every frame.
    if (!partsFound_) {
        input_ = GetComponent<KSUIPlayTouchInput>();
        image_ = GetComponent<hl::Image>();
        partsFound_ = true;
    }
    if (input_ && image_) image_->color.a = input_->alpha();
}

HL_REGISTER_COMPONENT(KSUIPlayPanel);
HL_REGISTER_COMPONENT(KSUIPlayTouchArea);

}  // namespace game
