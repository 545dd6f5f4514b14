#include "ui/ks_ui_scene_panel.h"

#include "platform/tween.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_screen_block_btn.h"

namespace game {

void KSUIScenePanel::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    if (!canvasGroup) canvasGroup = gameObject().AddComponent<hl::CanvasGroup>();
    gameObject().SetActive(false);
}

void KSUIScenePanel::Show() {
    gameObject().SetActive(true);
    isShown_ = true;
    HL_TRACE("panel_show", {{"panel", gameObject().name()}});
    // No touch reaches a widget until the panel has fully faded in.
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->ShowTransparent();
    if (KSUIContainer::Instance) KSUIContainer::Instance->AddShownScenePanel(this);
    if (canvasGroup) {
        canvasGroup->alpha = 0.0f;
        canvasGroup->interactable = true;
    }
    hl::Tween::Cancel(gameObject());
    hl::Tween::Value(gameObject(), 0.0f, 1.0f, FadeDuration)
        .SetIgnoreTimeScale(ignoreTimeScale)
        .OnUpdate([this](float v) {
            if (canvasGroup) canvasGroup->alpha = v;
        })
        .OnComplete([this] {
            fadingIn_ = false;
            if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->Hide();
            OnFinishShow();
        });
    fadingIn_ = true;
}

void KSUIScenePanel::Hide(bool removeShownScenePanelStack) {
    isShown_ = false;
    // A leaving panel takes no more taps: a second tap on a continue would pay twice, and a tap on
    // another button would overrule the choice already made.
    if (canvasGroup) canvasGroup->interactable = false;
    HL_TRACE("panel_hide", {{"panel", gameObject().name()}, {"remove", removeShownScenePanelStack}});
    if (removeShownScenePanelStack && KSUIContainer::Instance) KSUIContainer::Instance->RemoveShownScenePanel(this);
    hl::Tween::Cancel(gameObject());
    // A fade-in cut short never reaches its end, where the blocker comes down: lower it now.
    if (fadingIn_ && KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->Hide();
    fadingIn_ = false;
    hl::Tween::Value(gameObject(), 1.0f, 0.0f, FadeDuration)
        .SetIgnoreTimeScale(ignoreTimeScale)
        .OnUpdate([this](float v) {
            if (canvasGroup) canvasGroup->alpha = v;
        })
        .OnComplete([this] {
            OnFinishHide();
            gameObject().SetActive(false);
        });
}

}  // namespace game
