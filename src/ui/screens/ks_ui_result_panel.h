#pragma once
// The result screen: lure, best score, the run's score counting up, the continue offers and the
// small share button, shown one after another; and the weekly top list of the leaderboard lure.
//
// A screen opened over it (settings, shop) deactivates it, which stops every routine below. Each
// part remembers how far it got and picks up from there when the panel is active again, so the
// screen comes back whole: the reveal goes on, a count-up continues from the number it showed, the
// new-best frames and the share pictures cycle again.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "services/ks_leaderboard_user_data.h"
#include "ui/ks_ui_common.h"

namespace game {

// Shared by the best-score and current-score boxes.
class KSUIResultScoreContainer : public hl::Component {
public:
    hl::CanvasGroup* canvasGroup = nullptr;
    hl::RectTransform* rectTrans = nullptr;
    hl::Text* scoreText = nullptr;
    std::int64_t writtenScore = 0;
    float stretchedAnchorMaxX = 0.95f;
    float reducedAnchorMaxX = 0.0f;
    hl::Vector2 vec2AnchorMax{0, 0};

    virtual void Create();
    void Show();
    virtual void Hide();
    void OnEnable() override;
    void SetStretchedWidth();
    void SetReducedWidth();
    // The written texts of the count-up, in order (tests and tools read it).
    std::vector<std::int64_t> writtenHistory;

protected:
    void SetScore(std::int64_t score);
    virtual std::int64_t Target() const = 0;
    virtual void OnCountStart() {}
    virtual void OnCountEnd() {}
    virtual void OnResumeCounted() {}
    hl::Routine EnuScore(float delay);

private:
    enum class CountPhase { Idle, Waiting, Counting, Counted };
    hl::Routine EnuCount();
    CountPhase countPhase_ = CountPhase::Idle;
    std::int64_t countStep_ = 1;
};

class KSUIResultBestScoreContainer : public KSUIResultScoreContainer {
public:
    std::int64_t bestScore = 0;

protected:
    std::int64_t Target() const override;
};

class KSUIResultCurrScoreContainer : public KSUIResultScoreContainer {
public:
    std::int64_t currScore = 0;
    hl::Shadow* scoreShadow = nullptr;
    hl::Image* emphasisImg = nullptr;
    std::vector<std::shared_ptr<hl::Sprite>> arrEmphasisSprite;

    void Bind(hl::FieldBinder& f) override;
    void Create() override;
    void Hide() override;

protected:
    std::int64_t Target() const override;
    void OnCountStart() override;
    void OnCountEnd() override;
    void OnResumeCounted() override;

private:
    hl::Routine EnuEmphasis();
    std::size_t emphasisFrame_ = 0;
};

class KSUIResultContinueCoinBtn : public hl::Component {
public:
    hl::CanvasGroup* canvasGroup = nullptr;
    hl::GameObject* fgGameObj = nullptr;
    hl::Text* coinAmountText = nullptr;
    void Create();
    void Show(float delay);
    void Hide();
    void OnClick();
};

class KSUIResultContinueVideoADBtn : public hl::Component {
public:
    hl::CanvasGroup* canvasGroup = nullptr;
    hl::GameObject* fgGameObj = nullptr;
    void Create();
    void Show(float delay);
    void Hide();
    void OnEnable() override;
    void OnClick();

private:
    hl::Routine EnuCheckHasVideo(float delay);
    bool checkingVideo_ = false;
};

class KSUIResultToHomeBtn : public hl::Component {
public:
    hl::CanvasGroup* canvasGroup = nullptr;
    void Create();
    void Show(float delay);
    void Hide();
    void OnClick();
};

class KSUIResultContinueContainer : public hl::Component {
public:
    hl::CanvasGroup* canvasGroup = nullptr;
    KSUIResultContinueCoinBtn* coinBtn = nullptr;
    KSUIResultContinueVideoADBtn* rewardVideoBtn = nullptr;
    KSUIResultToHomeBtn* closeBtn = nullptr;
    void Create();
    void Show();
    void Hide();
};

class KSUIResultShareBtn : public hl::Component {
public:
    hl::CanvasGroup* canvasGroup = nullptr;
    hl::RawImage* screenshotRawImg = nullptr;
    void Bind(hl::FieldBinder& f) override;
    void Create();
    void Show();
    void Hide();
    void OnEnable() override;
    void Update() override;  // refits the picture after a live resize
    void OnClick();

private:
    // The picture covers its frame with the screen's proportions.
    void FitScreenshot();
    int fittedWidth_ = 0, fittedHeight_ = 0;
    hl::Routine EnuShow();
    hl::Routine EnuCyclePictures();
    bool cyclingPictures_ = false;
    int pictureIndex_ = 0;
};

class KSUIResultLeaderboardItem : public hl::Component {
public:
    hl::Text* rankText = nullptr;
    hl::Text* nameText = nullptr;
    hl::Text* scoreText = nullptr;
    void Create();
    void SetUserData(const KSLeaderboardUserData& userData);
    void SetEmpty();
};

class KSUIResultLeaderboardContainer : public hl::Component {
public:
    std::vector<KSUIResultLeaderboardItem*> arrLeaderboardItem;
    void Create();
    void Show();
    void Hide();
    void UpdateItemData();
};

class KSUIResultLeaderboardTitleBar : public hl::Component {
public:
    hl::Text* dateText = nullptr;
    void Awake() override;
    // "start ~ end" of the week holding `today` (Sunday to the next Sunday).
    static std::string WeekRangeText(hl::DateTime today);
};

class KSUIResultLeaderboardBtn : public hl::Component {
public:
    void OnClick();
};

class KSUIResultLureContainer;  // ks_ui_result_lure.h

class KSUIResultPanel : public KSUISingletonPanel<KSUIResultPanel> {
public:
    static constexpr float ChildShowDuration = 0.3f;
    KSUIResultBestScoreContainer* bestScoreContainer = nullptr;
    KSUIResultCurrScoreContainer* currScoreContainer = nullptr;
    KSUIResultContinueContainer* continueContainer = nullptr;
    KSUIResultShareBtn* smallShareBtn = nullptr;
    KSUIResultLureContainer* lureContainer = nullptr;
    hl::Image* bgImg = nullptr;

    void Bind(hl::FieldBinder& f) override;
    void Create() override;
    void Show() override;
    void Hide(bool removeShownScenePanelStack) override;
    void OnEnable() override;
    void StartResultBeginState();
    void StartResultEndState();

private:
    // The children in their order of appearance.
    enum RevealStep { RevealLure, RevealBest, RevealScore, RevealContinue, RevealShare, RevealDone };
    void RevealChild(int step);
    hl::Routine EnuShowChildren();
    int revealStep_ = RevealDone;  // the next child to show; RevealDone when none is pending
};

}  // namespace game
