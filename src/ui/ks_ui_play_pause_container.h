#pragma once
// The pause overlay over a run.
#include "platform/engine.h"

namespace game {

class KSUIPlayPauseContainer : public hl::SingletonComponent<KSUIPlayPauseContainer> {
public:
    void Show();
    void Hide();
    bool isShown = false;
};

}  // namespace game
