#pragma once
// The play world's view of the real game: the state machine, the player data, the sounds and the
// navigation bar's displays. Installed at boot, so the world plays under the game's own spine.
#include "world/ks_world_flow.h"

namespace game {

class KSTDGameFlow : public KSTDFlow {
public:
    static void Install();

    KSGameState currGameState() const override;
    KSGameState nextGameState() const override;
    KSPlayMode playMode() const override;
    float playJumpDir() const override;
    void SetPlayJumpDir(float dir) override;
    int continueCount() const override;
    float difficultyScoreMultiply() const override;
    void StartPlayDeadBeginState() override;
    void StartPlayEndState() override;

    int GetDifficulty() const override;
    std::int64_t GetCurrentScore() const override;
    void SetCurrentScore(std::int64_t score) override;
    void AddCoin(int value) override;
    int GetCoin() const override;
    int GetLastSelectedCharacterType() const override;
    std::string GetLastSelectedCharacterName() const override;
    std::string GetLastSelectedTailName() const override;
    bool GhostShown() const override;
    std::vector<std::shared_ptr<hl::Texture2D>> CharacterTextures(const std::string& name) const override;
    std::shared_ptr<hl::Texture2D> TailTexture(const std::string& name) const override;

    void OnScoreShown(bool withAni) override;
    void OnCoinShown(int total, int added) override;
    void PlaySoundTDJump() override;
    void PlaySoundTDCoin() override;
    void PlaySoundTDCharacterDeadCollision() override;
    void SubmitAchievementJumps(int jumpCount) override;
    void UpdateJumpChallenge() override;
};

}  // namespace game
