#pragma once
// The built-in player around the runs: taps play on the home screen, plays through the world's
// autoplayer, and leaves the result screen by its home button. It only ever uses the player's input.
#include <string_view>

#include "game/ks_enums.h"
#include "world/ks_td_autoplay.h"

namespace game {

class KSAutoplayDriver {
public:
    // Once before every frame.
    void BeforeFrame();

private:
    bool Click(std::string_view path);

    KSTDAutoplayer player_;
    KSGameState lastState_ = KSGameState::None;
    double stateSince_ = 0;
    double lastClickAt_ = -1;
};

}  // namespace game
