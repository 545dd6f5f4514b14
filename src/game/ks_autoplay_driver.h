#pragma once
// The built-in player around the runs: taps play on the home screen, plays through the world's
// autoplayer, and leaves the result screen by its home button (or quits the game after a set number of
// runs). On the way it answers what comes up as a player would: the data-protection question, panels
// over the screen, the pause overlay and adverts (a rewarded video is watched to its end). It only ever
// uses the player's input.
#include <string_view>

#include "game/ks_enums.h"
#include "world/ks_td_autoplay.h"

namespace game {

class KSAutoplayDriver {
public:
    // Quits the game when the result screen of this run comes up (0: plays on).
    int quitAfterRuns = 0;
    // Runs that reached their result screen.
    int runsFinished() const { return runsFinished_; }

    // Once before every frame.
    void BeforeFrame();

private:
    bool Click(std::string_view path);
    void PressBack();
    // Deals with whatever covers the home or result screen; false when nothing does.
    bool AnswerScreen(KSGameState state);

    KSTDAutoplayer player_;
    KSGameState lastState_ = KSGameState::None;
    double stateSince_ = 0;
    double lastClickAt_ = -1;
    int runsFinished_ = 0;
};

}  // namespace game
