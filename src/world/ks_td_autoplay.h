#pragma once
// A simple built-in player: in play it taps toward the opening of the next obstacle line, through the
// same arrow keys a player uses. Around the runs the host decides how a run starts and ends.
#include "platform/engine.h"

namespace game {

class KSTDAutoplayer {
public:
    // Call once before each frame: queues this frame's key presses.
    void BeforeFrame();
    int taps() const { return taps_; }

    // Where the autoplayer aims at a height: the free x nearest to `fromX`; false when all is blocked.
    static bool FindOpening(float lineY, float band, float fromX, float& outX);

private:
    void Press(hl::KeyCode key);
    hl::KeyCode held_ = hl::KeyCode::None;
    int taps_ = 0;
    int waitFrames_ = 0;
};

}  // namespace game
