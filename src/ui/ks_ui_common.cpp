/*
 * Implements the widgets and helpers that several screens share. The text widget and the glow look
 * up their parts once, in Take, which runs from Awake or from the first call that needs it,
 * whichever comes first. Their animations are tweens: the text widget keeps one id for colour and
 * one for scale, so a new animation replaces the old one of its kind, while the glow cancels by
 * object. At the end is an endless coroutine that refreshes a shown price after a language change.
 */
#include "ui/ks_ui_common.h"

#include "audio/ks_sound_fx_manager.h"
#include "platform/localization.h"

namespace game {

// A missing child is logged and gives nullptr, so callers must test the result.
hl::GameObject* FindChildObject(hl::Component& from, std::string_view path) {
    hl::Transform* t = from.transform().Find(path);
    if (!t) hl::LogWarning("{} has no child {}.", from.gameObject().name(), path);
    return t ? &t->gameObject() : nullptr;
}

// Walks up the parents and puts each name in front: "Icon" becomes "Bar/Icon", then
// "Canvas/Bar/Icon".
std::string ObjectPath(const hl::GameObject& go) {
    std::string path = go.name();
    for (const hl::Transform* p = go.transform().parent(); p; p = p->parent()) path = p->gameObject().name() + "/" + path;
    return path;
}

// ---- KSUIText ----

void KSUIText::Awake() { Take(); }

// The widget's own colour and alpha are read before anything here changes them, and that alpha is
// the full level for later fades. The flag is set even when there is no text, so the lookup is not
// repeated.
void KSUIText::Take() {
    if (taken_) return;
    taken_ = true;
    text = GetComponent<hl::Text>();
    if (text) color = text->color;
    maxAlpha = color.a;
}

void KSUIText::SetValue(std::string_view value) {
    Take();
    if (text) text->SetText(value);
}

void KSUIText::SetValue(std::int64_t value) {
    // Invariant grouping with ","; negative values are never grouped.
    if (value < 1000) {
        SetValue(std::to_string(value));
        return;
    }
    std::string digits = std::to_string(value);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    // Length of the first group, 0 when the digits divide evenly by three. For 1234567 it is 1, so
    // commas go before digits 1 and 4: "1,234,567". For 123456 it is 0, and the test i > 0 keeps a
    // comma off the front.
    const int lead = static_cast<int>(digits.size() % 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (static_cast<int>(i) - lead) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    SetValue(out);
}

void KSUIText::SetColor(const hl::Color& c) {
    Take();
    // A colour tween still running would overwrite the new colour on its next update.
    CancelAniColor();
    color = c;
    Apply(color);
}

void KSUIText::CancelAniColor() {
    hl::Tween::Cancel(uniqueIdColor);
    uniqueIdColor = -1;
}

void KSUIText::CancelAniScale() {
    hl::Tween::Cancel(uniqueIdScale);
    uniqueIdScale = -1;
}

// Fades in from zero to maxAlpha, not to 1: with maxAlpha 0.8, the halfway point gives alpha 0.4.
// A running colour animation or fade is dropped first, as they share one id.
void KSUIText::Show(bool isAni) {
    Take();
    CancelAniColor();
    if (!isAni) {
        color.a = maxAlpha;
        Apply(color);
        return;
    }
    color.a = 0;
    Apply(color);
    uniqueIdColor = hl::Tween::Value(gameObject(), 0.0f, 1.0f, 0.3f)
                        .SetIgnoreTimeScale(ignoreTimeScale)
                        .OnUpdate([this](float v) {
                            color.a = maxAlpha * v;
                            Apply(color);
                        })
                        .id();
}

void KSUIText::Hide(bool isAni) {
    Take();
    CancelAniColor();
    if (!isAni) {
        color.a = 0;
        Apply(color);
        return;
    }
    // AniColor puts its complete colour on the text without storing it in `color`. Taking red,
    // green and blue from the text keeps the fade in the colour now on screen.
    if (text) {
        color.r = text->color.r;
        color.g = text->color.g;
        color.b = text->color.b;
    }
    color.a = maxAlpha;
    Apply(color);
    uniqueIdColor = hl::Tween::Value(gameObject(), 1.0f, 0.0f, 0.3f)
                        .SetIgnoreTimeScale(ignoreTimeScale)
                        .OnUpdate([this](float v) {
                            color.a = maxAlpha * v;
                            Apply(color);
                        })
                        .id();
}

// Sets the start colour at once, blends towards toColor, then jumps to completeColor. Passing the
// normal colour last gives a flash that ends where it began. It shares its id with Show and Hide,
// so each of them ends the others.
void KSUIText::AniColor(const hl::Color& fromColor, const hl::Color& toColor, const hl::Color& completeColor,
                        float duration, hl::Ease tweenType) {
    Take();
    Apply(fromColor);
    CancelAniColor();
    uniqueIdColor = hl::Tween::Value(gameObject(), 0.0f, 1.0f, duration)
                        .SetEase(tweenType)
                        .SetIgnoreTimeScale(ignoreTimeScale)
                        .OnUpdate([this, fromColor, toColor](float v) {
                            color = hl::Lerp(fromColor, toColor, v);
                            Apply(color);
                        })
                        .OnComplete([this, completeColor] { Apply(completeColor); })
                        .id();
}

// Works like AniColor but under its own id, so a text can change colour and size at the same time.
void KSUIText::AniScale(hl::Vector3 fromScale, hl::Vector3 toScale, hl::Vector3 completeScale, float duration,
                        hl::Ease tweenType) {
    transform().SetLocalScale(fromScale);
    CancelAniScale();
    uniqueIdScale = hl::Tween::Scale(gameObject(), toScale, duration)
                        .SetEase(tweenType)
                        .SetIgnoreTimeScale(ignoreTimeScale)
                        .OnComplete([this, completeScale] { transform().SetLocalScale(completeScale); })
                        .id();
}

// ---- KSUIFocusEffectBg ----

void KSUIFocusEffectBg::Bind(hl::FieldBinder& f) {
    // Only the tuning values are bound; the objects they act on are found by child name in Take.
    f("rotateDuration", rotateDuration);
    f("rotateAlphaDuration", rotateAlphaDuration);
    f("minRotateAlpha", minRotateAlpha);
    f("maxRotateAlpha", maxRotateAlpha);
    f("scaleDuration", scaleDuration);
    f("scaleSizeMin", scaleSizeMin);
    f("scaleSizeMax", scaleSizeMax);
}

void KSUIFocusEffectBg::Awake() { Take(); }

void KSUIFocusEffectBg::Take() {
    if (taken_) return;
    taken_ = true;
    rotObj = FindChildObject(*this, "Rotate");
    scaleObj = FindChildObject(*this, "Scale");
    rotImg = rotObj ? rotObj->GetComponent<hl::Image>() : nullptr;
    // Keeps the image's own tint, so the pulse in Show changes the alpha alone.
    if (rotImg) rotColor = rotImg->color;
}

void KSUIFocusEffectBg::Show() {
    Take();
    gameObject().SetActive(true);
    if (rotObj) {
        rotObj->transform().SetLocalEulerAngles({0, 0, 0});
        hl::GameObject* rot = rotObj;
        // Runs from 0 to 360 degrees, which are the same angle, so the restart of the loop is not
        // visible.
        hl::Tween::Value(*rotObj, 0.0f, 360.0f, rotateDuration)
            .SetLoopClamp(-1)
            .OnUpdate([rot](float v) { rot->transform().SetLocalEulerAngles({0, 0, v}); });
        hl::Tween::Value(*rotObj, minRotateAlpha, maxRotateAlpha, rotateAlphaDuration)
            .SetLoopPingPong(-1)
            .OnUpdate([this](float v) {
                rotColor.a = v;
                if (rotImg) rotImg->color = rotColor;
            });
    }
    if (scaleObj) {
        scaleObj->transform().SetLocalScale({scaleSizeMin, scaleSizeMin, scaleSizeMin});
        hl::Tween::Scale(*scaleObj, {scaleSizeMax, scaleSizeMax, scaleSizeMax}, scaleDuration)
            .SetEase(hl::Ease::InOutQuad)
            .SetLoopPingPong(-1);
    }
}

void KSUIFocusEffectBg::Hide() {
    Take();
    // The tweens started in Show loop and their ids are not kept, so they are cancelled through
    // their objects.
    if (rotObj) hl::Tween::Cancel(*rotObj);
    if (scaleObj) hl::Tween::Cancel(*scaleObj);
    gameObject().SetActive(false);
}

// ---- KSUIDialogPanel ----

void KSUIDialogPanel::Bind(hl::FieldBinder& f) {
    f("titleText", titleText);
    f("messageText", messageText);
}

void KSUIDialogPanel::Show(std::string_view title, std::string_view message) {
    KSUIScenePanel::Show();
    if (titleText) titleText->SetText(title);
    if (messageText) messageText->SetText(message);
}

void KSUIDialogPanel::OnClickClose() {
    PlayClickNormal();
    Hide(true);
}

HL_REGISTER_COMPONENT(KSUIText);
HL_REGISTER_COMPONENT(KSUIFocusEffectBg);
HL_REGISTER_COMPONENT(KSUIDialogPanel);
HL_REGISTER_UI_METHOD(KSUIDialogPanel, OnClickClose);

// The language string is held by reference across every wait, so it must outlive the routine; the
// callback is held by value. The loop has no end of its own, so the owner has to stop it. Waiting
// in real time keeps the check going while game time stands still. If `refresh` left the string
// unchanged, it would run again each second.
hl::Routine RefreshOnLanguageChange(const std::string& shownIn, std::function<void()> refresh) {
    while (true) {
        co_await hl::WaitForSecondsRealtime(PriceLanguageCheckSeconds);
        if (shownIn != hl::Localization::currentLanguage()) refresh();
    }
}

}  // namespace game
