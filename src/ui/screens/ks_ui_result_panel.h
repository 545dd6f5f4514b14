#pragma once
// The result screen: lure, best score, the run's score counting up, the continue offers and the
// small share button, shown one after another; and the weekly top list of the leaderboard lure.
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
    void SetStretchedWidth();
    void SetReducedWidth();
    // The written texts of the count-up, in order (tests and tools read it).
    std::vector<std::int64_t> writtenHistory;

protected:
    void SetScore(std::int64_t score);
    virtual std::int64_t Target() const = 0;
    virtual void OnCountStart() {}
    virtual void OnCountEnd() {}
    hl::Routine EnuScore(float delay);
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

private:
    hl::Routine EnuEmphasis();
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
    void OnClick();

private:
    hl::Routine EnuCheckHasVideo(float delay);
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
    void OnClick();

private:
    hl::Routine EnuShow();
};

// The lure area; what each lure shows comes with the lures' own screens.
class KSUIResultLureContainer : public hl::Component {
public:
    hl::CanvasGroup* canvasGroup = nullptr;
    void Create();
    void StartResultBeginState();
    void Show();
    void Hide();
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
    void StartResultBeginState();
    void StartResultEndState();

private:
    hl::Routine EnuShowChildren();
};

}  // namespace game
