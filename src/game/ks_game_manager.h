#pragma once
// The spine: start-up order, the game state machine and its broadcasts, pause, continues, the
// back key, the lure choice and the share screenshots.
#include <array>
#include <cstdint>
#include <memory>

#include "game/ks_enums.h"
#include "platform/engine.h"

namespace game {

// What the lure choice looks at, gathered from the managers at PlayEnd.
struct KSLureInputs {
    std::int64_t score = 0;      // s
    std::int64_t bestScore = 0;  // b
    int playCountAllTime = 0;    // n, counting this run
    int playCountThisSession = 0;  // m
    int lastRequestLureRatePlayCountAllTime = 0;
    bool needShowWeeklyRanking = false;
    bool weeklyTopHasEntry = false;
    bool hasBuyNoAds = false;
    bool hasMRecManager = false;
    bool hasBannerManager = false;
};

class KSGameManager : public hl::SingletonComponent<KSGameManager> {
public:
    static constexpr int MaxContinueCount = 1;
    static constexpr int MaxRewardVideoContinueCount = 1;
    static constexpr int ScreenShotSlotCount = 5;
    static constexpr int MaxGifScreenShotHeight = 400;
    static constexpr int MaxShareScreenShotHeight = 1200;

    KSGameState currGameState = KSGameState::None;
    KSGameState nextGameState = KSGameState::None;
    KSResultLureType lureType = KSResultLureType::None;
    bool needShowWeeklyRanking = false;
    KSPlayMode playMode = KSPlayMode::None;
    float playJumpDir = 1.0f;
    int continueCount = 0;
    int rewardVideoContinueCount = 0;
    std::unique_ptr<hl::RenderTexture> shareRenderTexture;
    std::unique_ptr<hl::RenderTexture> gifRenderTexture;
    std::array<std::shared_ptr<hl::Texture2D>, ScreenShotSlotCount> arrGifScreenShotTexture2D;
    std::shared_ptr<hl::Texture2D> shareScreenShotTexture2D;
    int screenShotCount = 0;
    float difficultyScoreMultiply() const { return difficultyScoreMultiply_; }

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // Start-up: called by the splash once the main scene has loaded.
    void Create();
    void FinishStartSplashPanel();

    void StartHomeBeginState();
    void StartHomeEndState();
    void StartPlayBeginState();
    void StartPlayState();
    void StartPlayDeadBeginState();
    void StartPlayEndState();
    void StartResultBeginState();
    void StartResultEndState();

    void SetNextGameState(KSGameState state);
    static float GetGameStateFinishDuration(KSGameState state);

    void ContinuePlayState(int continuePrice);
    bool IsContinue() const { return continueCount != 0; }
    void PausePlayState(bool showPauseUI);
    void ResumePlayState();
    bool BackNavigation();
    void OnClickBack();
    // The pause key: toggles pause in a run with no panel over it, like the back key there; else nothing.
    void OnClickPause();
    // A run being played with nothing over it: the arrows and Return are play's, not the screens' focus.
    bool PlayTakesKeys() const;

    static float GetDifficultyScoreMultiply(int selectedDifficulty);
    void SetDifficultyScoreMultiply(int selectedDifficulty);

    // The lure rules; `draw` gives a fresh integer from 0 to 99 each call. Clears needShowWeeklyRanking
    // in `inputs` when the Leaderboard lure is chosen.
    static KSResultLureType ChooseLure(KSLureInputs& inputs, hl::Function<int()> draw);

    // True once start-up work has reached the first home state (benchmarks and tests).
    bool hasFinishedCreate() const { return hasFinishedCreate_; }

    // Renders the main camera into target and reads it into dst; false (logged once) without a renderer.
    bool CaptureMainCamera(hl::RenderTexture& target, hl::Texture2D& dst);

private:
    void StartHomeState();
    void StartResultState();
    bool SetCurrentGameState(KSGameState state);
    void ReserveNextGameState(KSGameState next);
    void StartNextGameState();
    void ChooseLureType();
    void UnloadUnusedResources();
    void CreateScreenShotTextures();

    hl::Routine EnuCreate();
    hl::Routine EnuTakePlayScreenshot();
    hl::Routine EnuTakeDeadScreenshot();

    float difficultyScoreMultiply_ = 0.0f;
    bool hasFinishedCreate_ = false;
    bool noRendererLogged_ = false;
};

}  // namespace game
