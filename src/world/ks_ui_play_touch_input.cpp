/*
 * Turns presses on the two move areas into left and right taps on the user container. A key goes
 * through ReadKey into the same virtual PointerDown that a touch uses, so both flash the area,
 * clear the opposite area's held flag and then pass the tap on.
 */
#include "world/ks_ui_play_touch_input.h"

#include "world/ks_td_container.h"
#include "world/ks_world_flow.h"

namespace game {

void KSUIPlayTouchInput::Create() { color = {1, 1, 1, 0}; }

void KSUIPlayTouchInput::PointerDown() {
    isPointerDown_ = true;
    // Scores 0, 1 and 2 flash; from 3 on the press still counts, because the held flag is set
    // before this return.
    if (KSTDFlow::Get().GetCurrentScore() >= 3) return;
    // Both tweens would write the same alpha, so the running one ends before the next starts.
    hl::Tween::Cancel(flashTweenId);
    flashTweenId = hl::Tween::Value(gameObject(), PointerDownAlpha, 0, HideDuration)
                       .OnUpdate([this](float a) { color.a = a; })
                       .id();
}

void KSUIPlayTouchInput::ReadKey(hl::KeyCode key) {
    // A paused run is covered by its overlay: keys no more reach the areas than taps do.
    if (hl::Time::timeScale() == 0.0f) return;
    if (hl::Input::GetKeyDown(key)) PointerDown();
    if (hl::Input::GetKeyUp(key)) PointerRelease();
}

void KSUIPlayMoveLeftBtn::PointerDown() {
    KSUIPlayTouchInput::PointerDown();
    if (KSUIPlayMoveRightBtn::Instance) KSUIPlayMoveRightBtn::Instance->PointerRelease();
    if (KSTDUserContainer::Instance) KSTDUserContainer::Instance->TapLeft();
}

void KSUIPlayMoveRightBtn::Update() {
    ReadKey(hl::KeyCode::Right);
    if (KSTDFlow::Get().playMode() != KSPlayMode::UpOneTap) return;
    for (hl::KeyCode jump : {hl::KeyCode::Jump, hl::KeyCode::Return, hl::KeyCode::Up}) ReadKey(jump);
}

void KSUIPlayMoveRightBtn::PointerDown() {
    KSUIPlayTouchInput::PointerDown();
    if (KSUIPlayMoveLeftBtn::Instance) KSUIPlayMoveLeftBtn::Instance->PointerRelease();
    if (KSTDUserContainer::Instance) KSTDUserContainer::Instance->TapRight();
}

HL_REGISTER_COMPONENT(KSUIPlayMoveLeftBtn);
HL_REGISTER_COMPONENT(KSUIPlayMoveRightBtn);

}  // namespace game
