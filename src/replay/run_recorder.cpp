#include "replay/run_recorder.h"

#include "platform/engine.h"
#include "world/ks_td_character.h"
#include "world/ks_td_container.h"
#include "world/ks_world_flow.h"

namespace replay {

namespace {
using game::KSGameState;

bool InLife(KSGameState s) { return s == KSGameState::PlayBegin || s == KSGameState::Play; }
bool LeftForHome(KSGameState s) {
    return s == KSGameState::HomeBegin || s == KSGameState::Home || s == KSGameState::HomeEnd || s == KSGameState::None;
}
}  // namespace

RunRecorder::RunRecorder() {
    record_.frames.reserve(ReservedFrames);
    record_.poses.reserve(ReservedPoses);
    record_.begins.reserve(64);
}

RunRecorder::~RunRecorder() { Detach(); }

void RunRecorder::Attach() {
    if (attached_) return;
    hl::Engine::Current().AddPhaseListener(this);
    PlayWorldHooks::watcher = this;
    attached_ = true;
}

void RunRecorder::Detach() {
    if (!attached_) return;
    if (recording_ && record_.deaths > 0) Finish();
    recording_ = false;
    if (hl::Engine::HasCurrent()) hl::Engine::Current().RemovePhaseListener(this);
    if (PlayWorldHooks::watcher == this) PlayWorldHooks::watcher = nullptr;
    attached_ = false;
}

void RunRecorder::OnPlayBegin() {
    const game::KSTDFlow& flow = game::KSTDFlow::Get();
    if (!recording_) {
        recording_ = true;
        skipFrame_ = true;
        unreplayable_ = false;
        record_.frames.clear();
        record_.begins.clear();
        record_.poses.clear();
        record_.build = BuildIdentity();
        record_.difficulty = flow.GetDifficulty();
        record_.mode = flow.playMode();
        record_.characterType = flow.GetLastSelectedCharacterType();
        record_.characterName = flow.GetLastSelectedCharacterName();
        record_.tailName = flow.GetLastSelectedTailName();
        record_.clock = hl::Time::CaptureClock();
        record_.score = 0;
        record_.deaths = 0;
        record_.coveredSeconds = 0;
        current_ = {};
        if (onRunStart) onRunStart();
    }
    if (record_.begins.size() >= MaxRecordBegins) {
        unreplayable_ = true;
        return;
    }
    // The frame running now (or about to run) is the one a replay enters a continue's PlayBegin in.
    const std::size_t at = skipFrame_ ? 0 : record_.frames.size();
    record_.begins.push_back({static_cast<std::uint32_t>(at), hl::Random::GetState(), flow.playJumpDir(),
                              static_cast<std::uint32_t>(record_.poses.size())});
    lifeTime_ = 0;
    nextPoseAt_ = 0;
    // Taps already taken in this frame came before the run.
    current_.tapCount = 0;
}

void RunRecorder::OnTap(bool right) {
    if (!recording_) return;
    if (current_.tapCount >= MaxTapsPerFrame) {
        unreplayable_ = true;
        return;
    }
    current_.taps[current_.tapCount++] = {right, afterPhysics_};
}

void RunRecorder::OnAfterFixedSteps() {
    afterPhysics_ = true;
    if (!recording_ || skipFrame_) return;
    // A state the flow entered before this frame's update (between frames, or with this frame's input) is
    // entered there by a replay too; a death in this frame's physics comes from the world itself.
    const KSGameState state = game::KSTDFlow::Get().currGameState();
    if (state == lastState_ || state == KSGameState::PlayDeadBegin || state == KSGameState::PlayEnd) return;
    current_.endState = state;
    current_.stateBeforeFrame = true;
    lastState_ = state;
}

void RunRecorder::OnFrameEnd() {
    afterPhysics_ = false;
    if (!recording_) return;
    const game::KSTDFlow& flow = game::KSTDFlow::Get();
    const KSGameState state = flow.currGameState();
    if (skipFrame_) {
        skipFrame_ = false;
        lastState_ = state;
        current_ = {};
        return;
    }
    current_.step = hl::Time::deltaTime();
    if (!(current_.step >= 0 && current_.step <= MaxFrameStep)) unreplayable_ = true;
    // Wall time the world did not move through: a pause, a cover, the background, a stall past the cap.
    if (const double real = hl::Time::unscaledDeltaTime(); real > current_.step) record_.coveredSeconds += real - current_.step;
    if (state != lastState_) {
        if (current_.endState != KSGameState::None && current_.endState != state)
            unreplayable_ = true;  // two timed states in one frame: a record holds one
        current_.endState = state;
        current_.stateBeforeFrame = false;
    }
    if (InLife(state)) SamplePose(current_.step);
    const bool died = InLife(lastState_) && !InLife(state);
    if (died) {
        ++record_.deaths;
        record_.score = flow.GetCurrentScore();
    }
    lastState_ = state;
    if (record_.frames.size() >= MaxRecordFrames) unreplayable_ = true;
    else record_.frames.push_back(current_);
    current_ = {};
    if (died && !unreplayable_ && onDeath) onDeath(record_);
    if (LeftForHome(state)) Finish();
}

void RunRecorder::SamplePose(float step) {
    lifeTime_ += step;
    const game::KSTDUserContainer* user = game::KSTDUserContainer::Instance;
    const game::KSTDCharacter* character = user ? user->character() : nullptr;
    if (!character) return;
    const hl::Vector3 p = character->GetPos();
    const float angle = character->rigidbody2D ? character->rigidbody2D->rotation() : 0.0f;
    // A long frame holds several poses' time: the same pose stands for each, so the track keeps its clock.
    while (lifeTime_ >= nextPoseAt_ && record_.poses.size() < MaxRecordFrames) {
        record_.poses.push_back({p.x, p.y, angle});
        nextPoseAt_ += PoseInterval;
    }
}

void RunRecorder::Finish() {
    recording_ = false;
    if (unreplayable_) {
        hl::LogWarning("This run's record is incomplete (a time step or taps it cannot hold); it is not kept.");
        return;
    }
    if (record_.deaths == 0) return;
    if (onRunFinished) onRunFinished(record_);
}

}  // namespace replay
