#include "replay/run_player.h"

#include "platform/engine.h"
#include "world/ks_background_manager.h"
#include "world/ks_play_manager.h"
#include "world/ks_td_camera.h"
#include "world/ks_td_coin.h"
#include "world/ks_td_container.h"
#include "world/ks_td_obstacle.h"
#include "world/ks_td_wall.h"
#include "world/ks_ui_play_touch_input.h"
#include "world/ks_world_flow.h"

namespace replay {

namespace {
using game::KSGameState;

// The stand-in flow, wearing what the run's character wore.
class ReplayFlow : public game::KSTDLocalFlow {
public:
    explicit ReplayFlow(const RunRecord& r) : record_(r) {
        mode = r.mode;
        difficulty = r.difficulty;
    }
    int GetLastSelectedCharacterType() const override { return record_.characterType; }
    std::string GetLastSelectedCharacterName() const override { return record_.characterName; }
    std::string GetLastSelectedTailName() const override { return record_.tailName; }

private:
    const RunRecord& record_;
};

// Enters the record's timed states among the frame's delayed calls, where the game's own flow runs its timers.
class ReplayHost : public hl::Component {};

// Hands the frame's taps that came during the update to the world from where the play screen's move areas
// update: after the managers, before the world.
class ReplayTapper : public hl::Component {
public:
    RunPlayer* player = nullptr;
    void Update() override {
        if (player) player->OnTapperUpdate();
    }
};

bool InLife(KSGameState s) { return s == KSGameState::PlayBegin || s == KSGameState::Play; }

constexpr std::string_view StateCall = "ReplayState";
constexpr hl::Vector2 PlayGravity{0.0f, -50.0f};  // the game manager's gravity for the play world
}  // namespace

RunPlayer::RunPlayer(const RunRecord& record) : record_(record), flow_(std::make_unique<ReplayFlow>(record)) {}

RunPlayer::~RunPlayer() {
    if (PlayWorldHooks::watcher == this) PlayWorldHooks::watcher = nullptr;
    if (&game::KSTDFlow::Get() == flow_.get()) game::KSTDFlow::Set(nullptr);
}

bool RunPlayer::Start(std::string& reason) {
    if (record_.begins.empty() || record_.frames.empty()) {
        reason = "the record holds no play";
        return false;
    }
    hl::Physics2D::SetGravity(PlayGravity);
    game::KSTDFlow::Set(flow_.get());
    hl::GameObject* managers = hl::GameObject::Create("Managers");
    managers->AddComponent<game::KSPlayManager>();
    managers->AddComponent<game::KSBackgroundManager>();
    host_ = managers->AddComponent<ReplayHost>();
    hl::GameObject::Create("Play Input")->AddComponent<ReplayTapper>()->player = this;
    hl::GameObject::Instantiate("Prefabs/TD/World");
    game::KSTDContainer* container = game::KSTDContainer::Instance;
    if (!container || !game::KSTDUserContainer::Instance) {
        reason = "the play world (Prefabs/TD/World) cannot be built";
        return false;
    }
    container->Create();
    container->OnBeganHideSplash();
    PlayWorldHooks::watcher = this;
    // Home first, as a run always starts from there; the draws made here are replaced at PlayBegin.
    flow_->StartHomeBeginState();
    flow_->StartHomeEndState();
    hl::Time::RestoreClock(record_.clock);
    flow_->StartPlayBeginState();
    state_ = lifeState_ = KSGameState::PlayBegin;
    return true;
}

void RunPlayer::OnPlayBegin() {
    if (nextBegin_ >= record_.begins.size() || record_.begins[nextBegin_].frame != next_) {
        if (result_.followed) {
            result_.followed = false;
            result_.divergence = "an unrecorded PlayBegin at frame " + std::to_string(next_);
        }
        return;
    }
    const RecordedBegin& b = record_.begins[nextBegin_++];
    hl::Random::SetState(b.random);
    flow_->SetPlayJumpDir(b.jumpDir);
}

void RunPlayer::Deliver(bool afterPhysics) {
    const RecordedFrame& f = record_.frames[next_];
    game::KSTDUserContainer* user = game::KSTDUserContainer::Instance;
    if (!user) return;
    for (std::uint8_t i = 0; i < f.tapCount; ++i) {
        if (f.taps[i].afterPhysics != afterPhysics) continue;
        if (f.taps[i].right) user->TapRight();
        else user->TapLeft();
    }
}

void RunPlayer::OnTapperUpdate() {
    if (inFrame_) Deliver(true);
}

bool RunPlayer::Step() {
    if (done()) return false;
    hl::Engine::Current().Frame(BeginFrame());
    EndFrame();
    return !done();
}

double RunPlayer::BeginFrame() {
    if (done()) {
        hl::Time::SetTimeScale(0);
        return 0;
    }
    const RecordedFrame& f = record_.frames[next_];
    if (f.endState != KSGameState::None && f.stateBeforeFrame) Follow(f.endState);
    // A delayed call added now runs in this frame's delayed calls.
    if (f.endState != KSGameState::None && !f.stateBeforeFrame && host_)
        host_->Invoke(StateCall, 0, [this, s = f.endState] { Follow(s); });
    Deliver(false);
    // Paused frames stay paused: no fixed steps, no scaled time.
    hl::Time::SetTimeScale(f.step > 0 ? 1.0f : 0.0f);
    inFrame_ = true;
    return f.step;
}

void RunPlayer::EndFrame() {
    if (!inFrame_) return;
    inFrame_ = false;
    const RecordedFrame& f = record_.frames[next_];
    const KSGameState before = lifeState_;
    ++next_;
    ++result_.frames;
    if (f.endState != KSGameState::None) state_ = f.endState;
    const KSGameState now = flow_->currGameState();
    if (InLife(before) && !InLife(now)) {
        ++result_.deaths;
        result_.score = flow_->GetCurrentScore();
    }
    lifeState_ = now;
    if (now != state_ && result_.followed) {
        result_.followed = false;
        result_.divergence = "frame " + std::to_string(next_ - 1) + " ended in " + std::string(game::ToString(now)) +
                             ", the run in " + std::string(game::ToString(state_));
    }
}

void RunPlayer::Follow(KSGameState recorded) {
    if (flow_->currGameState() == recorded) return;  // reached by the world itself
    switch (recorded) {
        case KSGameState::Play: flow_->StartPlayState(); break;
        case KSGameState::PlayEnd: flow_->StartPlayEndState(); break;
        case KSGameState::ResultBegin: flow_->StartResultBeginState(); break;
        case KSGameState::Result: flow_->StartResultState(); break;
        case KSGameState::ResultEnd:
            // A continue when another PlayBegin follows; otherwise the way home.
            if (nextBegin_ < record_.begins.size()) flow_->Continue();
            else flow_->GoHome();
            break;
        case KSGameState::PlayBegin: flow_->StartPlayBeginState(); break;
        case KSGameState::HomeBegin: flow_->StartHomeBeginState(); break;
        default: break;  // a death comes from the world; if it did not, the check after the frame says so
    }
}

ReplayResult RunPlayer::PlayToEnd() {
    while (Step()) {
    }
    return result_;
}

}  // namespace replay
