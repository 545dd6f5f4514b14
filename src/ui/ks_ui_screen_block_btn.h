#pragma once
// The full-screen touch blocker: swallows every touch while it is up, clear or in its waiting look.
#include "platform/engine.h"
#include "platform/engine/ui.h"

namespace game {

class KSUIScreenBlockBtn : public hl::SingletonComponent<KSUIScreenBlockBtn> {
public:
    hl::Image* image = nullptr;

    void Create();
    void Show(const hl::Color& color);
    void ShowTransparent() { Show(hl::Color(0, 0, 0, 0)); }
    void ShowIAPWaiting() { Show(hl::Color(0, 0, 0, 0.5f)); }
    // Shows, then lowers itself after `duration` whatever happened in between.
    void ShowForDuration(const hl::Color& color, float duration);
    void ShowSceneChangeWithAni(const hl::Color& startColor, const hl::Color& endColor, float duration, float delay,
                                hl::Function<void()> complete);
    void Hide();

    bool isShown() const { return gameObject().activeSelf(); }
    hl::Color color() const { return image ? image->color : hl::Color(0, 0, 0, 0); }
};

}  // namespace game
