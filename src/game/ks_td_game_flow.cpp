/*
 * Forwards the play world's questions and orders to the game's managers, looking each manager up
 * again on every call, so a manager may come or go between calls. A question asked without its
 * manager gets a fixed fallback value; an order is dropped. The two death-related state changes
 * must also pass a rule check on the current state. Install hands the one instance to KSTDFlow,
 * through which the world reaches it.
 */
#include "game/ks_td_game_flow.h"

#include "audio/ks_sound_fx_manager.h"
#include "data/ks_daily_challenge_manager.h"
#include "data/ks_data_manager.h"
#include "game/ks_game_manager.h"
#include "services/ks_game_service_manager.h"
#include "game/ks_game_rules.h"
#include "ui/ks_ui_navi.h"

namespace game {

namespace {
KSGameManager* Gm() { return KSGameManager::Instance; }
KSDataManager* Dm() { return KSDataManager::Instance; }
}  // namespace

// The function-local static is built on the first call and lives until the program ends, so the
// pointer given to Set stays valid; a second call passes the same object.
void KSTDGameFlow::Install() {
    static KSTDGameFlow flow;
    KSTDFlow::Set(&flow);
}

KSGameState KSTDGameFlow::currGameState() const { return Gm() ? Gm()->currGameState : KSGameState::None; }
KSGameState KSTDGameFlow::nextGameState() const { return Gm() ? Gm()->nextGameState : KSGameState::None; }
KSPlayMode KSTDGameFlow::playMode() const { return Gm() ? Gm()->playMode : KSPlayMode::UpOneTap; }
float KSTDGameFlow::playJumpDir() const { return Gm() ? Gm()->playJumpDir : 1.0f; }
void KSTDGameFlow::SetPlayJumpDir(float dir) {
    if (Gm()) Gm()->playJumpDir = dir;
}
int KSTDGameFlow::continueCount() const { return Gm() ? Gm()->continueCount : 0; }
// The fallback of 1 leaves a multiplied score unchanged, where 0 would wipe it out.
float KSTDGameFlow::difficultyScoreMultiply() const { return Gm() ? Gm()->difficultyScoreMultiply() : 1.0f; }
// The state is tested at the moment of the call, and a request in a state the rule rejects is
// dropped without telling the caller.
void KSTDGameFlow::StartPlayDeadBeginState() {
    if (Gm() && KSGameRules::AcceptsDeath(Gm()->currGameState)) Gm()->StartPlayDeadBeginState();
}
void KSTDGameFlow::StartPlayEndState() {
    if (Gm() && KSGameRules::AcceptsDeathEffectEnd(Gm()->currGameState)) Gm()->StartPlayEndState();
}

int KSTDGameFlow::GetDifficulty() const { return Dm() ? Dm()->GetDifficulty() : 1; }
std::int64_t KSTDGameFlow::GetCurrentScore() const { return Dm() ? Dm()->GetCurrentScore() : 0; }
void KSTDGameFlow::SetCurrentScore(std::int64_t score) {
    if (Dm()) Dm()->SetCurrentScore(score);
}
void KSTDGameFlow::AddCoin(int value) {
    // The label "play" marks coins picked up in play; rewarded videos book theirs under "ad_shop"
    // and "ad_sudden_reward".
    if (Dm()) Dm()->AddCoin(value, "play");
}
int KSTDGameFlow::GetCoin() const { return Dm() ? Dm()->GetCurrCoin() : 0; }
int KSTDGameFlow::GetLastSelectedCharacterType() const {
    return Dm() ? static_cast<int>(Dm()->GetLastSelectedCharacterType()) : KSCharacterTypePattern;
}
std::string KSTDGameFlow::GetLastSelectedCharacterName() const {
    return Dm() ? Dm()->GetLastSelectedCharacterName() : std::string(KSGameRules::DefaultCharacterName);
}
std::string KSTDGameFlow::GetLastSelectedTailName() const {
    return Dm() ? Dm()->GetLastSelectedTailName() : std::string(KSGameRules::DefaultTailName);
}

bool KSTDGameFlow::GhostShown() const { return !Dm() || Dm()->GetGhostShown(); }

// An unknown name and a missing data manager both give an empty list. The vector is a copy, but
// its shared pointers keep the textures alive for the caller.
std::vector<std::shared_ptr<hl::Texture2D>> KSTDGameFlow::CharacterTextures(const std::string& name) const {
    if (!Dm()) return {};
    const auto& catalogue = Dm()->dicCharacterData();
    auto it = catalogue.find(name);
    return it == catalogue.end() ? std::vector<std::shared_ptr<hl::Texture2D>>{} : it->second.arrTexture;
}

std::shared_ptr<hl::Texture2D> KSTDGameFlow::TailTexture(const std::string& name) const {
    const auto textures = CharacterTextures(name);
    // Tails are looked up in the character catalogue and use the first texture. The empty test
    // must come first, because front() on an empty vector is undefined.
    return textures.empty() ? nullptr : textures.front();
}

void KSTDGameFlow::OnScoreShown(bool withAni) {
    if (KSUINaviContainer::Instance && KSUINaviContainer::Instance->scoreContainer())
        KSUINaviContainer::Instance->scoreContainer()->UpdateCurrentScore(withAni);
}
void KSTDGameFlow::OnCoinShown(int total, int added) {
    if (KSUINaviCoinContainer::Instance) KSUINaviCoinContainer::Instance->SetCoinCount(total, added);
}
void KSTDGameFlow::PlaySoundTDJump() {
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundTDJump();
}
void KSTDGameFlow::PlaySoundTDCoin() {
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundTDCoin();
}
void KSTDGameFlow::PlaySoundTDCharacterDeadCollision() {
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundTDCharacterDeadCollision();
}

void KSTDGameFlow::SubmitAchievementJumps(int jumpCount) {
    if (KSGameServiceManager::Instance) KSGameServiceManager::Instance->SubmitAchievementJumps(jumpCount);
}

void KSTDGameFlow::UpdateJumpChallenge() {
    if (KSDailyChallengeManager::Instance) KSDailyChallengeManager::Instance->UpdateJump();
}

}  // namespace game
