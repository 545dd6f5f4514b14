#pragma once
// Records the runs played in this engine (see run_record.h for what a record holds). It watches the play
// world's PlayBegins and taps through PlayWorldHooks and closes each frame in the engine's end-of-frame
// phase; a run ends when the game leaves the result screen for home (or the game quits after a death),
// and `onRunFinished` then gets the record. Recording allocates nothing per frame: the frame buffer is
// reserved for a long run up front.
#include <functional>

#include "platform/engine/scene.h"
#include "replay/play_world_hooks.h"
#include "replay/run_record.h"

namespace replay {

class RunRecorder : public hl::FramePhaseListener, public PlayWorldWatcher {
public:
    static constexpr std::size_t ReservedFrames = 60 * 60 * 30;  // half an hour at 60 frames a second
    static constexpr std::size_t ReservedPoses = 30 * 60 * 30;   // half an hour of lives

    RunRecorder();
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Starts watching the current engine and the play world; Detach (or the destructor) stops, and hands on a
    // run that ended in a death.
    void Attach();
    void Detach();
    bool recording() const { return recording_; }

    std::function<void(const RunRecord&)> onRunFinished;
    // A run's first PlayBegin (a new record opens), and each death with the record up to its frame.
    std::function<void()> onRunStart;
    std::function<void(const RunRecord&)> onDeath;

    void OnPlayBegin() override;
    void OnTap(bool right) override;
    void OnAfterFixedSteps() override;
    void OnFrameEnd() override;

private:
    void Finish();
    void SamplePose(float step);
    bool attached_ = false;
    bool recording_ = false;
    bool skipFrame_ = false;      // the frame the run began in is before the record's first frame
    bool afterPhysics_ = false;
    bool unreplayable_ = false;   // a step or a tap burst the record cannot hold
    game::KSGameState lastState_ = game::KSGameState::None;
    RecordedFrame current_;
    float lifeTime_ = 0;    // scaled seconds into the present life
    float nextPoseAt_ = 0;
    RunRecord record_;
};

}  // namespace replay
