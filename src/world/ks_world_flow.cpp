#include "world/ks_world_flow.h"

#include "world/ks_play_manager.h"
#include "world/ks_td_container.h"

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
void KSTDFlow::Set(KSTDFlow* flow) { g_flow = flow; }

float KSTDLocalFlow::difficultyScoreMultiply() const {
    const float d = static_cast<float>(difficulty);
    const float a = 0.5f + 0.3f * (d - 1.0f);
    return 0.025f * d * d + a;
}

bool KSTDLocalFlow::Enter(KSGameState s) {
    if (s == state_) return false;
    state_ = s;
    chainAt_ = -1;
    HL_TRACE("state", {{"state", std::string(ToString(s))}});
    return true;
}

void KSTDLocalFlow::Reserve(KSGameState next, float delay) {
    next_ = next;
    chainAt_ = static_cast<double>(hl::Time::time()) + delay;
}

void KSTDLocalFlow::Tick() {
    if (chainAt_ < 0 || hl::Time::time() + 1e-6 < chainAt_) return;
    chainAt_ = -1;
    const KSGameState next = next_;
    next_ = KSGameState::None;
    switch (next) {
        case KSGameState::HomeBegin: StartHomeBeginState(); break;
        case KSGameState::Home:
            if (Enter(KSGameState::Home)) hl::Time::SetFixedDeltaTime(1.0f);
            break;
        case KSGameState::PlayBegin: StartPlayBeginState(); break;
        case KSGameState::Play: StartPlayState(); break;
        case KSGameState::ResultBegin: StartResultBeginState(); break;
        case KSGameState::Result: StartResultState(); break;
        default: hl::LogWarning("This game state, {}, is not defined.", ToString(next)); break;
    }
}

void KSTDLocalFlow::StartHomeBeginState() {
    if (!Enter(KSGameState::HomeBegin)) return;
    Reserve(KSGameState::Home, 0.3f);
    continues_ = 0;
    if (KSPlayManager::Instance) KSPlayManager::Instance->StartHomeBeginState();
    if (KSTDContainer::Instance) KSTDContainer::Instance->StartHomeBeginState();
}

void KSTDLocalFlow::StartHomeEndState() {
    if (!Enter(KSGameState::HomeEnd)) return;
    Reserve(KSGameState::PlayBegin, 0.3f);
    score_ = 0;
    if (KSTDContainer::Instance) KSTDContainer::Instance->StartHomeEndState();
}

void KSTDLocalFlow::StartPlayBeginState() {
    if (!Enter(KSGameState::PlayBegin)) return;
    Reserve(KSGameState::Play, 2.0f);
    hl::Time::SetFixedDeltaTime(0.02f);
    if (mode == KSPlayMode::UpOneTap) jumpDir_ = hl::Random::Range(0, 2) == 0 ? 1.0f : -1.0f;
    else jumpDir_ = 0;
    if (KSPlayManager::Instance) KSPlayManager::Instance->StartPlayBeginState();
    if (KSTDContainer::Instance) KSTDContainer::Instance->StartPlayBeginState();
}

void KSTDLocalFlow::StartPlayState() {
    if (!Enter(KSGameState::Play)) return;
    if (KSPlayManager::Instance) KSPlayManager::Instance->StartPlayWaveBeginState();
}

void KSTDLocalFlow::StartPlayDeadBeginState() {
    if (!Enter(KSGameState::PlayDeadBegin)) return;
    if (KSPlayManager::Instance) KSPlayManager::Instance->StartPlayDeadBeginState();
    if (KSTDContainer::Instance) KSTDContainer::Instance->StartPlayDeadBeginState();
}

void KSTDLocalFlow::StartPlayEndState() {
    if (!Enter(KSGameState::PlayEnd)) return;
    Reserve(KSGameState::ResultBegin, 0.3f);
    hl::Time::SetFixedDeltaTime(1.0f);
    if (KSTDContainer::Instance) KSTDContainer::Instance->StartPlayEndState();
}

void KSTDLocalFlow::StartResultBeginState() {
    if (!Enter(KSGameState::ResultBegin)) return;
    Reserve(KSGameState::Result, 0.3f);
    if (KSTDContainer::Instance) KSTDContainer::Instance->StartResultBeginState();
}

void KSTDLocalFlow::StartResultState() {
    if (!Enter(KSGameState::Result)) return;
    if (KSTDContainer::Instance) KSTDContainer::Instance->StartResultState();
}

void KSTDLocalFlow::StartResultEndState() {
    const KSGameState next = next_;
    if (!Enter(KSGameState::ResultEnd)) return;
    Reserve(next, 0.3f);
    if (KSTDContainer::Instance) KSTDContainer::Instance->StartResultEndState();
}

void KSTDLocalFlow::Continue() {
    ++continues_;
    next_ = KSGameState::PlayBegin;
    StartResultEndState();
}

void KSTDLocalFlow::GoHome() {
    next_ = KSGameState::HomeBegin;
    StartResultEndState();
}

void KSTDLocalFlowHost::Update() {
    if (auto* local = dynamic_cast<KSTDLocalFlow*>(&KSTDFlow::Get())) local->Tick();
}
HL_REGISTER_COMPONENT(KSTDLocalFlowHost);

}  // namespace game
