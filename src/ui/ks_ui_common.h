#pragma once
// Shared widgets: the text widget with fades and number formats, the focus glow, the dialog panel,
// and small helpers the screens share.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "platform/tween.h"
#include "ui/ks_ui_scene_panel.h"

namespace game {

// A scene panel with one shared instance `T::Instance`, kept by the engine like every singleton.
template <typename T>
using KSUISingletonPanel = hl::SingletonComponent<T, KSUIScenePanel>;

// The component of type T on the child at `path` of `from` (nullptr, logged, when missing).
template <typename T>
T* FindChildComponent(hl::Component& from, std::string_view path) {
    hl::Transform* t = from.transform().Find(path);
    T* c = t ? t->gameObject().GetComponent<T>() : nullptr;
    if (!c) hl::LogWarning("{} has no child {} with the expected part.", from.gameObject().name(), path);
    return c;
}
hl::GameObject* FindChildObject(hl::Component& from, std::string_view path);

class KSUIText : public hl::Component {
public:
    hl::Text* text = nullptr;
    hl::Color color{1, 1, 1, 1};
    float maxAlpha = 1.0f;
    int uniqueIdColor = -1;
    int uniqueIdScale = -1;
    // Fades, colour and scale animations advance by unscaled time (the bar's texts, which animate
    // while play is paused).
    bool ignoreTimeScale = false;

    void Awake() override;
    void SetValue(std::string_view value);
    void SetValue(std::int64_t value);
    void SetColor(const hl::Color& c);
    void CancelAniColor();
    void CancelAniScale();
    void CancelAniAll() {
        CancelAniColor();
        CancelAniScale();
    }
    void Show(bool isAni);
    void Hide(bool isAni);
    void AniColor(const hl::Color& fromColor, const hl::Color& toColor, const hl::Color& completeColor, float duration,
                  hl::Ease tweenType);
    void AniScale(hl::Vector3 fromScale, hl::Vector3 toScale, hl::Vector3 completeScale, float duration,
                  hl::Ease tweenType);

private:
    void Take();
    void Apply(const hl::Color& c) {
        if (text) text->color = c;
    }
    bool taken_ = false;
};

class KSUIFocusEffectBg : public hl::Component {
public:
    hl::GameObject* rotObj = nullptr;
    hl::Image* rotImg = nullptr;
    hl::GameObject* scaleObj = nullptr;
    hl::Color rotColor{1, 1, 1, 1};
    float rotateDuration = 6.0f;
    float rotateAlphaDuration = 1.0f;
    float minRotateAlpha = 0.25f;
    float maxRotateAlpha = 1.0f;
    float scaleDuration = 2.0f;
    float scaleSizeMin = 0.7f;
    float scaleSizeMax = 1.3f;

    void Bind(hl::FieldBinder& f) override;
    void Awake() override;
    void Show();
    void Hide();

private:
    bool taken_ = false;
    void Take();
};

class KSUIDialogPanel : public KSUISingletonPanel<KSUIDialogPanel> {
public:
    hl::Text* titleText = nullptr;
    hl::Text* messageText = nullptr;
    void Bind(hl::FieldBinder& f) override;
    using KSUIScenePanel::Show;
    void Show(std::string_view title, std::string_view message);
    void OnClickClose();
};

// Prices come from the store in the language's format: a shown price is looked at again each second
// and `refresh` runs when the language differs from `shownIn` (which `refresh` updates).
inline constexpr float PriceLanguageCheckSeconds = 1.0f;
hl::Routine RefreshOnLanguageChange(const std::string& shownIn, std::function<void()> refresh);

// Names of scene objects for the trace and logs.
std::string ObjectPath(const hl::GameObject& go);

}  // namespace game
