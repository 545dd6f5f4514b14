#pragma once
// The full-screen touch blocker: swallows every touch while it is up, clear or in its waiting look.
#include "platform/engine.h"

namespace game {

class KSUIScreenBlockBtn : public hl::SingletonComponent<KSUIScreenBlockBtn> {
public:
    void Create();
    void Show(const hl::Color& color);
    void ShowTransparent() { Show(hl::Color(0, 0, 0, 0)); }
    void Hide();

    bool isShown = false;
    hl::Color color{0, 0, 0, 0};
};

}  // namespace game
