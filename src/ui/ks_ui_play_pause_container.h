#pragma once
// The pause overlay over a run: a tap anywhere on it resumes.
#include "platform/engine.h"

namespace game {

class KSUIPlayPauseContainer : public hl::SingletonComponent<KSUIPlayPauseContainer> {
public:
    void Create() { Hide(); }
    void Show();
    void Hide();
    void OnClick();
    bool isShown = false;
};

}  // namespace game
