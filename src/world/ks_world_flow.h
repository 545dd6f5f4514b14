#pragma once
// What the play world reads from and tells the rest of the game: the state machine, the player data
// and the side effects of play (sounds, challenges, the score display). The world only talks to this,
// so it runs the same under the game's state machine, in tests and in the benchmark.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/ks_enums.h"
#include "game/ks_game_rules.h"
#include "platform/engine.h"

namespace game {

// Values of the character categories as the catalogue numbers them.
inline constexpr int KSCharacterTypeFlag = 0;
inline constexpr int KSCharacterTypePattern = 1;
inline constexpr int KSCharacterTypeMonster = 2;
inline constexpr int KSCharacterTypeTail = 3;
const char* CharacterTypeName(int characterType);

class KSTDFlow {
public:
    virtual ~KSTDFlow() = default;

    // Game flow.
    virtual KSGameState currGameState() const = 0;
    virtual KSGameState nextGameState() const = 0;
    virtual KSPlayMode playMode() const = 0;
    virtual float playJumpDir() const = 0;
    virtual void SetPlayJumpDir(float dir) = 0;
    virtual int continueCount() const = 0;
    virtual float difficultyScoreMultiply() const = 0;
    virtual void StartPlayDeadBeginState() = 0;
    virtual void StartPlayEndState() = 0;

    // Player data.
    virtual int GetDifficulty() const = 0;
    virtual std::int64_t GetCurrentScore() const = 0;
    virtual void SetCurrentScore(std::int64_t score) = 0;
    virtual void AddCoin(int value) = 0;
    virtual int GetCoin() const = 0;
    virtual int GetLastSelectedCharacterType() const { return KSCharacterTypePattern; }
    virtual std::string GetLastSelectedCharacterName() const { return std::string(KSGameRules::DefaultCharacterName); }
    virtual std::string GetLastSelectedTailName() const { return std::string(KSGameRules::DefaultTailName); }
    // Whether the player wants the best run's ghost beside the character.
    virtual bool GhostShown() const { return true; }
    // The catalogue's textures of a head character, and the tail's texture.
    virtual std::vector<std::shared_ptr<hl::Texture2D>> CharacterTextures(const std::string& name) const;
    virtual std::shared_ptr<hl::Texture2D> TailTexture(const std::string& name) const;

    // Side effects of play; empty unless the game wires them.
    virtual void OnScoreShown(bool /*withAni*/) {}
    virtual void OnCoinShown(int /*total*/, int /*added*/) {}
    virtual void PlaySoundTDJump() {}
    virtual void PlaySoundTDCoin() {}
    virtual void PlaySoundTDCharacterDeadCollision() {}
    virtual void UpdateJumpChallenge() {}
    virtual void SubmitAchievementJumps(int /*jumpCount*/) {}

    // The flow the world uses now; a local stand-in until the game installs its own.
    static KSTDFlow& Get();
    static void Set(KSTDFlow* flow);  // nullptr: back to the local stand-in
};

// The stand-in: the game's state machine rules (delays, frame settings, broadcasts, the death guard)
// without the rest of the game, so the world can be played on its own (tests, the benchmark). It plays
// the data store's part too: the run's score and coins.
class KSTDLocalFlow : public KSTDFlow {
public:
    KSGameState currGameState() const override { return state_; }
    KSGameState nextGameState() const override { return next_; }
    KSPlayMode playMode() const override { return mode; }
    float playJumpDir() const override { return jumpDir_; }
    void SetPlayJumpDir(float dir) override { jumpDir_ = dir; }
    int continueCount() const override { return continues_; }
    float difficultyScoreMultiply() const override;
    void StartPlayDeadBeginState() override;
    void StartPlayEndState() override;

    int GetDifficulty() const override { return difficulty; }
    std::int64_t GetCurrentScore() const override { return score_; }
    void SetCurrentScore(std::int64_t score) override { score_ = score; }
    void AddCoin(int value) override { coins_ += value; }
    int GetCoin() const override { return coins_; }
    bool GhostShown() const override { return ghostShown; }

    // Enter states the way the game's buttons and delays do.
    void StartHomeBeginState();
    void StartHomeEndState();
    void StartPlayBeginState();
    void StartPlayState();
    void StartResultBeginState();
    void StartResultState();
    void StartResultEndState();
    void Continue();  // a continue from the result screen
    void GoHome();    // the result screen's home button

    // Called every frame by the host to run the delayed state changes.
    void Tick();

    KSPlayMode mode = KSPlayMode::UpOneTap;
    int difficulty = 1;
    bool ghostShown = true;

private:
    // Enters `s` with the rules' chaining, frame settings and broadcast; false when already in it.
    bool Enter(KSGameState s);
    void Reserve(KSGameState next);
    KSGameState state_ = KSGameState::None;
    KSGameState next_ = KSGameState::None;
    float jumpDir_ = 1;
    int continues_ = 0;
    std::int64_t score_ = 0;
    int coins_ = 0;
    double chainAt_ = -1;
};

// Runs the stand-in's delayed state changes once a frame.
class KSTDLocalFlowHost : public hl::Component {
public:
    void Update() override;
};

}  // namespace game
