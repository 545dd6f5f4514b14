/*
 * Keeps the flow of the game as constant tables and switches, so a caller passes in a state and
 * gets back a duration, a successor or a round of calls. Nothing here remembers the current state:
 * whoever drives the flow stores it, waits out the duration and enters the successor. Frame
 * settings and broadcasts are table scans, so changing who hears a state, or how fast it runs,
 * means editing a row. The last two functions are plain arithmetic for the start direction and
 * score rate of a run.
 */
#include "game/ks_game_rules.h"

#include "data/ks_daily_challenge_manager.h"
#include "data/ks_data_manager.h"
#include "game/ks_const.h"
#include "game/ks_tell.h"
#include "monetisation/ks_ad_manager.h"
#include "platform/engine.h"
#include "ui/ks_ui_container.h"
#include "world/ks_play_manager.h"
#include "world/ks_td_container.h"

namespace game {

namespace {

using S = KSGameState;
using R = KSStateReceiver;

// Turns a member function pointer into a plain function without arguments. Handlers belong to
// different classes and so have different pointer types; one instantiation per handler lets the
// table hold them all as `void (*)()`.
template <auto Method>
void TellOf() {
    Tell(Method);
}

// One call to make: when `state` is broadcast, `tell` runs unless `receiver` is the one being
// skipped. `receiver` serves only that comparison, so it must name the same manager as the handler
// in `tell`.
struct BroadcastStep {
    KSGameState state;
    KSStateReceiver receiver;
    void (*tell)();
};

// Who hears each state, in order, and what each is told. The only list of the broadcasts.
constexpr BroadcastStep Broadcasts[] = {
    {S::HomeBegin, R::DailyChallengeManager, &TellOf<&KSDailyChallengeManager::StartHomeBeginState>},
    {S::HomeBegin, R::PlayManager, &TellOf<&KSPlayManager::StartHomeBeginState>},
    {S::HomeBegin, R::ADManager, &TellOf<&KSADManager::StartHomeBeginState>},
    {S::HomeBegin, R::UIContainer, &TellOf<&KSUIContainer::StartHomeBeginState>},
    {S::HomeBegin, R::PlayWorld, &TellOf<&KSTDContainer::StartHomeBeginState>},

    {S::Home, R::ADManager, &TellOf<&KSADManager::StartHomeState>},

    {S::HomeEnd, R::DataManager, &TellOf<&KSDataManager::StartHomeEndState>},
    {S::HomeEnd, R::UIContainer, &TellOf<&KSUIContainer::StartHomeEndState>},
    {S::HomeEnd, R::PlayWorld, &TellOf<&KSTDContainer::StartHomeEndState>},

    {S::PlayBegin, R::DataManager, &TellOf<&KSDataManager::StartPlayBeginState>},
    {S::PlayBegin, R::DailyChallengeManager, &TellOf<&KSDailyChallengeManager::StartPlayBeginState>},
    {S::PlayBegin, R::PlayManager, &TellOf<&KSPlayManager::StartPlayBeginState>},
    {S::PlayBegin, R::ADManager, &TellOf<&KSADManager::StartPlayBeginState>},
    {S::PlayBegin, R::UIContainer, &TellOf<&KSUIContainer::StartPlayBeginState>},
    {S::PlayBegin, R::PlayWorld, &TellOf<&KSTDContainer::StartPlayBeginState>},

    {S::Play, R::PlayManager, &TellOf<&KSPlayManager::StartPlayWaveBeginState>},

    {S::PlayDeadBegin, R::PlayManager, &TellOf<&KSPlayManager::StartPlayDeadBeginState>},
    {S::PlayDeadBegin, R::DataManager, &TellOf<&KSDataManager::StartPlayDeadBeginState>},
    {S::PlayDeadBegin, R::PlayWorld, &TellOf<&KSTDContainer::StartPlayDeadBeginState>},

    {S::PlayEnd, R::DailyChallengeManager, &TellOf<&KSDailyChallengeManager::StartPlayEndState>},
    {S::PlayEnd, R::ADManager, &TellOf<&KSADManager::StartPlayEndState>},
    {S::PlayEnd, R::UIContainer, &TellOf<&KSUIContainer::StartPlayEndState>},
    {S::PlayEnd, R::PlayWorld, &TellOf<&KSTDContainer::StartPlayEndState>},

    {S::ResultBegin, R::UIContainer, &TellOf<&KSUIContainer::StartResultBeginState>},
    {S::ResultBegin, R::PlayWorld, &TellOf<&KSTDContainer::StartResultBeginState>},

    {S::Result, R::ADManager, &TellOf<&KSADManager::StartResultState>},
    {S::Result, R::PlayWorld, &TellOf<&KSTDContainer::StartResultState>},

    {S::ResultEnd, R::ADManager, &TellOf<&KSADManager::StartResultEndState>},
    {S::ResultEnd, R::UIContainer, &TellOf<&KSUIContainer::StartResultEndState>},
    {S::ResultEnd, R::PlayWorld, &TellOf<&KSTDContainer::StartResultEndState>},
};

constexpr int Keep = -1;  // a frame setting the state leaves as it was

// `Keep` becomes -1.0f in the float field, which is why that field is tested by sign and the two
// integers by equality.
struct FrameSettings {
    KSGameState state;
    int targetFrameRate;
    int vSyncCount;
    float fixedDeltaTime;  // < 0: keep
};

// Settings carry over from state to state. HomeEnd raises the frame rate, PlayBegin changes only
// the physics step, and Play then keeps that step while setting its own v-sync count.
// PlayDeadBegin has no row, so a death runs on with Play's settings until PlayEnd puts the
// power-save step back.
constexpr FrameSettings FrameSettingsByState[] = {
    {S::Home, KSConst::PowerSaveTargetFrameRate, KSConst::PowerSaveTargetVSyncCount, KSConst::PowerSaveFixedDeltaTime},
    {S::HomeEnd, KSConst::MaxTargetFrameRate, KSConst::MaxTargetFrameVSyncCount, Keep},
    {S::PlayBegin, Keep, Keep, KSConst::FastestFixedDeltaTime},
    {S::Play, KSConst::MaxTargetFrameRate, KSConst::PlayTargetFrameVSyncCount, Keep},
    {S::PlayEnd, KSConst::MaxTargetFrameRate, KSConst::MaxTargetFrameVSyncCount, KSConst::PowerSaveFixedDeltaTime},
    {S::Result, KSConst::ResultTargetFrameRate, KSConst::ResultTargetVSyncCount, Keep},
    {S::ResultEnd, KSConst::MaxTargetFrameRate, KSConst::MaxTargetFrameVSyncCount, Keep},
};

}  // namespace

// With the chain below, a run reaches Play 2.3 seconds after HomeEnd starts (0.3 + 2.0).
float KSGameRules::GetGameStateFinishDuration(KSGameState state) {
    switch (state) {
        case S::HomeBegin:
        case S::HomeEnd:
        case S::PlayDeadBegin:  // listed, but never used to chain: the death effect ends that state
        case S::PlayEnd:
        case S::ResultBegin:
        case S::ResultEnd: return 0.3f;
        case S::PlayBegin: return 2.0f;
        default: return -1.0f;
    }
}

// A duration does not imply a successor: PlayDeadBegin and ResultEnd both last 0.3 but give None
// here.
KSGameState KSGameRules::ChainsTo(KSGameState state) {
    switch (state) {
        case S::HomeBegin: return S::Home;
        case S::HomeEnd: return S::PlayBegin;
        case S::PlayBegin: return S::Play;
        case S::PlayEnd: return S::ResultBegin;
        case S::ResultBegin: return S::Result;
        default: return S::None;
    }
}

void KSGameRules::ApplyFrameSettings(KSGameState state) {
    for (const FrameSettings& f : FrameSettingsByState) {
        if (f.state != state) continue;
        if (f.targetFrameRate != Keep) hl::Application::SetTargetFrameRate(f.targetFrameRate);
        if (f.vSyncCount != Keep) hl::QualitySettings::SetVSyncCount(f.vSyncCount);
        if (f.fixedDeltaTime >= 0.0f) hl::Time::SetFixedDeltaTime(f.fixedDeltaTime);
        // The first matching row ends the search, so a state's settings must all sit in one row.
        return;
    }
}

void KSGameRules::Broadcast(KSGameState state, KSStateReceiver skip) {
    // Table order is call order, and each handler returns before the next starts. No row has the
    // receiver None, so the default `skip` leaves nobody out.
    for (const BroadcastStep& step : Broadcasts)
        if (step.state == state && step.receiver != skip) step.tell();
}

float KSGameRules::StartJumpDir(KSPlayMode mode, float current, hl::Function<int()> drawZeroOrOne) {
    switch (mode) {
        // The draw is made only in this mode; other modes leave the random source untouched.
        case KSPlayMode::UpOneTap: return drawZeroOrOne() == 0 ? 1.0f : -1.0f;
        case KSPlayMode::UpLeftRight: return 0.0f;
        default: return current;
    }
}

float KSGameRules::GetDifficultyScoreMultiply(int difficulty) {
    const float d = static_cast<float>(difficulty);
    // At difficulty 1 the interval term vanishes, leaving InitScoreMultiply plus 0.025; at 10 it
    // counts nine intervals and the squared term adds 2.5.
    const float a = KSConst::InitScoreMultiply + KSConst::ScoreMultiplyInterval * (d - 1.0f);
    return 0.025f * d * d + a;
}

}  // namespace game
