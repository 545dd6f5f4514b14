/*
 * Runs a self-contained state machine for the play world and picks the flow that the world talks
 * to. Entering a state books its follow-up with a delay, applies the frame settings and
 * broadcasts; Tick enters the booked state when it is due. There is a single booking, so entering
 * another state drops or replaces the pending one.
 */
#include "world/ks_world_flow.h"

namespace game {

const char* CharacterTypeName(int characterType) {
    switch (characterType) {
        case KSCharacterTypeFlag: return "Flag";
        case KSCharacterTypePattern: return "Pattern";
        case KSCharacterTypeMonster: return "Monster";
        case KSCharacterTypeTail: return "Tail";
        default: return "None";
    }
}

std::vector<std::shared_ptr<hl::Texture2D>> KSTDFlow::CharacterTextures(const std::string&) const {
    return {};
}

std::shared_ptr<hl::Texture2D> KSTDFlow::TailTexture(const std::string&) const { return nullptr; }

namespace {
KSTDLocalFlow& LocalFlow() {
    static KSTDLocalFlow flow;
    return flow;
}
KSTDFlow* g_flow = nullptr;
}  // namespace

KSTDFlow& KSTDFlow::Get() { return g_flow ? *g_flow : LocalFlow(); }
// The pointer is not owned: whoever installs a flow keeps it alive until another one, or nullptr,
// is set.
void KSTDFlow::Set(KSTDFlow* flow) { g_flow = flow; }

float KSTDLocalFlow::difficultyScoreMultiply() const { return KSGameRules::GetDifficultyScoreMultiply(difficulty); }

bool KSTDLocalFlow::Enter(KSGameState s) {
    if (s == state_) return false;
    const KSGameState askedNext = next_;  // ResultEnd goes where its caller asked
    state_ = s;
    // Drops the booking of the state being left; otherwise it could still fire when Reserve books
    // nothing new.
    chainAt_ = -1;
    HL_TRACE("state", {{"state", std::string(ToString(s))}});
    Reserve(s == KSGameState::ResultEnd ? askedNext : KSGameRules::ChainsTo(s));
    KSGameRules::ApplyFrameSettings(s);
    // The spine's and the data store's own work that the world relies on.
    switch (s) {
        case KSGameState::HomeBegin: continues_ = 0; break;
        case KSGameState::HomeEnd: score_ = 0; break;
        case KSGameState::PlayBegin:
            jumpDir_ = KSGameRules::StartJumpDir(mode, jumpDir_, [] { return hl::Random::Range(0, 2); });
            break;
        default: break;
    }
    KSGameRules::Broadcast(s);
    return true;
}

void KSTDLocalFlow::Reserve(KSGameState next) {
    const float delay = KSGameRules::GetGameStateFinishDuration(state_);
    // The delay belongs to state_, so Enter stores the new state before calling this. A negative
    // delay books nothing, and the state then lasts until an explicit call.
    if (delay < 0.0f || (next == KSGameState::None && state_ != KSGameState::ResultEnd)) return;
    next_ = next;
    chainAt_ = static_cast<double>(hl::Time::time()) + delay;
}

void KSTDLocalFlow::Tick() {
    // The tolerance absorbs rounding: with chainAt_ at 2.0, a clock of 1.9999995 already counts as
    // due.
    if (chainAt_ < 0 || hl::Time::time() + 1e-6 < chainAt_) return;
    // Cleared before Enter, which may book the next change; clearing afterwards would wipe that
    // booking.
    chainAt_ = -1;
    const KSGameState next = next_;
    next_ = KSGameState::None;
    if (next >= KSGameState::HomeBegin && next <= KSGameState::ResultEnd) Enter(next);
    else hl::LogWarning("This game state, {}, is not defined.", ToString(next));
}

void KSTDLocalFlow::StartHomeBeginState() { Enter(KSGameState::HomeBegin); }
void KSTDLocalFlow::StartHomeEndState() { Enter(KSGameState::HomeEnd); }
void KSTDLocalFlow::StartPlayBeginState() { Enter(KSGameState::PlayBegin); }
void KSTDLocalFlow::StartPlayState() { Enter(KSGameState::Play); }
void KSTDLocalFlow::StartPlayDeadBeginState() {
    if (KSGameRules::AcceptsDeath(state_)) Enter(KSGameState::PlayDeadBegin);
}
void KSTDLocalFlow::StartPlayEndState() {
    if (KSGameRules::AcceptsDeathEffectEnd(state_)) Enter(KSGameState::PlayEnd);
}
void KSTDLocalFlow::StartResultBeginState() { Enter(KSGameState::ResultBegin); }
void KSTDLocalFlow::StartResultState() { Enter(KSGameState::Result); }
void KSTDLocalFlow::StartResultEndState() { Enter(KSGameState::ResultEnd); }

void KSTDLocalFlow::Continue() {
    ++continues_;
    // Set before ResultEnd is entered, because Enter reads next_ as the destination.
    next_ = KSGameState::PlayBegin;
    StartResultEndState();
}

void KSTDLocalFlow::GoHome() {
    next_ = KSGameState::HomeBegin;
    StartResultEndState();
}

void KSTDLocalFlowHost::Update() {
    // With any other kind of flow installed the cast gives null and nothing is ticked.
    if (auto* local = dynamic_cast<KSTDLocalFlow*>(&KSTDFlow::Get())) local->Tick();
}
HL_REGISTER_COMPONENT(KSTDLocalFlowHost);

}  // namespace game
