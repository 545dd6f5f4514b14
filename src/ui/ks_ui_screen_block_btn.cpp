/*
 * Raises and lowers a single image that catches touches over the whole screen. The active state of
 * its game object is the only record of being shown, and callers are not counted, so one Hide
 * lowers it for everyone who raised it.
 */
#include "ui/ks_ui_screen_block_btn.h"

#include "platform/tween.h"

namespace game {

void KSUIScreenBlockBtn::Create() {
    image = GetComponent<hl::Image>();
    if (!image) image = gameObject().AddComponent<hl::Image>();
    image->raycastTarget = true;
    Hide();
}

void KSUIScreenBlockBtn::Show(const hl::Color& c) {
    // Stops a running scene-change tween from painting over the new colour; the callback of that
    // tween is then not run.
    hl::Tween::Cancel(gameObject());
    gameObject().SetActive(true);
    if (image) image->color = c;
}

void KSUIScreenBlockBtn::ShowForDuration(const hl::Color& c, float duration) {
    Show(c);
    // The delayed hide is never withdrawn: whoever raised the blocker meanwhile, it comes down then.
    Invoke("Hide", duration, [this] { Hide(); });
}

void KSUIScreenBlockBtn::ShowSceneChangeWithAni(const hl::Color& startColor, const hl::Color& endColor,
                                                float duration, float delay, hl::Function<void()> complete) {
    gameObject().SetActive(true);
    hl::Tween::Cancel(gameObject());
    // The blocker stays up in endColor when the tween ends, so lowering it is left to the callback
    // or a later Hide.
    hl::Tween::Value(gameObject(), 0.0f, 1.0f, duration)
        .SetDelay(delay)
        .OnUpdate([this, startColor, endColor](float v) {
            if (image) image->color = hl::Lerp(startColor, endColor, v);
        })
        .OnComplete(std::move(complete));
}

void KSUIScreenBlockBtn::Hide() {
    hl::Tween::Cancel(gameObject());
    gameObject().SetActive(false);
}

HL_REGISTER_COMPONENT(KSUIScreenBlockBtn);

}  // namespace game
