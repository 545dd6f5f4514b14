#pragma once
// Plays a run record again in the current engine: builds the play world under a stand-in flow that wears
// the record's character, starts from the record's clock, and feeds each frame its recorded time step and
// taps; at each PlayBegin it puts back the random state the run had there. The game states the run went
// through on its own timers (Play, the result screens, a continue) are entered where the record says;
// the ones the world reaches by itself (a death) must come on the same frame, and the first frame where the
// replay's state differs from the record's is reported as the point where it went another way.
//
// The player draws nothing at random, and its per-frame work allocates nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/scene.h"
#include "replay/play_world_hooks.h"
#include "replay/run_record.h"

namespace game {
class KSTDLocalFlow;
}

namespace replay {

struct ReplayResult {
    std::int64_t score = 0;
    std::uint32_t deaths = 0;
    std::size_t frames = 0;
    bool followed = true;  // every recorded state came on its frame
    std::string divergence;  // where it did not
    // The run gave what the record says it gave.
    bool Matches(const RunRecord& r) const { return followed && score == r.score && deaths == r.deaths; }
};

class RunPlayer : public PlayWorldWatcher {
public:
    explicit RunPlayer(const RunRecord& record);
    ~RunPlayer() override;
    RunPlayer(const RunPlayer&) = delete;
    RunPlayer& operator=(const RunPlayer&) = delete;

    // Builds the world in the current engine and enters the first PlayBegin; false, with a reason, when the
    // world cannot be built.
    bool Start(std::string& reason);
    // Plays the next recorded frame (runs one engine frame); false once the record is played out.
    bool Step();
    // The same in two halves, for a runtime that runs the engine's frame itself: BeginFrame gives the
    // frame's time step to run (0 once played out), EndFrame follows it.
    double BeginFrame();
    void EndFrame();
    bool done() const { return next_ >= record_.frames.size(); }
    // Plays the rest and tells what the replay gave.
    ReplayResult PlayToEnd();
    const ReplayResult& result() const { return result_; }

    void OnPlayBegin() override;
    void OnTap(bool) override {}
    // The replay's tap component, in its update.
    void OnTapperUpdate();

private:
    void Deliver(bool afterPhysics);
    void Follow(game::KSGameState recorded);
    const RunRecord& record_;
    std::unique_ptr<game::KSTDLocalFlow> flow_;
    hl::Component* host_ = nullptr;
    std::size_t next_ = 0;       // the frame to play next
    std::size_t nextBegin_ = 0;  // the PlayBegin to put back next
    bool inFrame_ = false;
    game::KSGameState state_ = game::KSGameState::None;      // as the record has it
    game::KSGameState lifeState_ = game::KSGameState::None;  // as the replay had it after the last frame
    ReplayResult result_;
};

}  // namespace replay
