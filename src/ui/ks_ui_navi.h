#pragma once
// The navigation bar: the settings or back button, the leaderboard rank with its last change, the
// run's score and best score, the coin count with its change indicator, and the shop button.
#include <climits>
#include <cstdint>

#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "platform/tween.h"
#include "ui/ks_ui_common.h"

namespace game {

class KSUINaviRankContainer : public hl::Component {
public:
    static constexpr int MaxAddRank = 999;
    hl::CanvasGroup* canvasGroup = nullptr;
    KSUIText* currRankText = nullptr;
    hl::Text* addRankText = nullptr;
    hl::Image* addRankArrow = nullptr;
    hl::Color rankDefaultColor{1, 1, 1, 1};
    hl::Color rankUpColor{0, 1, 0, 0.5f};
    hl::Color rankDownColor{0.8f, 0, 0.1f, 0.5f};
    hl::Vector3 vec3AddRankArrowScale{1, 1, 1};
    // INT_MIN lies outside any plausible rank, so the state before the first rank can be told
    // apart from a real rank such as 0 or 1.
    int lastRank = INT_MIN;

    void Create();
    void SetRank(int newRank);
    void Show();
    void Hide();
};

class KSUINaviBestScoreContainer : public hl::Component {
public:
    hl::Text* scoreText = nullptr;
    void Create();
    void Show();
};

class KSUINaviScoreContainer : public hl::Component {
public:
    hl::CanvasGroup* canvasGroup = nullptr;
    KSUINaviBestScoreContainer* bestScoreContainer = nullptr;
    KSUIText* currScoreText = nullptr;
    // Both scores are 64-bit, unlike the int coin counts below; narrowing one to int would break
    // it above 2147483647.
    std::int64_t currScore = 0;
    std::int64_t bestScore = 0;
    hl::Color scoreDefaultColor{0, 0, 0, 1};
    hl::Color ScoreDefaultAniFromColor{1, 1, 1, 0};
    hl::Color scoreDefaultAniToColor{0, 0, 0, 0.5f};
    hl::Color ScoreBestFocusAniFromColor{1, 0.75f, 0, 0};
    hl::Color ScoreBestFocusAniToColor{1, 0.25f, 0, 0.5f};
    hl::Vector3 vec3CurrScoreFocusFromScale{1.5f, 1.5f, 1};
    hl::Vector3 vec3CurrScoreFocusToScale{1, 1, 1};

    void Bind(hl::FieldBinder& f) override;
    void Create();
    void Show();
    void Hide();
    void UpdateCurrentScore(bool withAni);
};

class KSUINaviShopBtn : public hl::Component {
public:
    int uniqueIdFocusLackCoinShopBtn = -1;
    void Show();
    void Hide();
    void FocusAniCurrentCoinLack();
    void OnClick();
};

// Sizes a backing plate (anchored and pivoted at its right edge, its x position the margin beyond the
// digits) to run from `left` (the coin icon's left edge, from the right) to the digits' right edge.
void FitCoinPlate(hl::RectTransform* plate, float left, float& margin, bool& marginTaken);

class KSUINaviCoinAddContainer : public hl::Component {
public:
    static constexpr float FadeDuraion = 0.3f;
    static constexpr float CurrCoinFontSize = 33.0f;
    static constexpr float SpaceCoinIconAndText = 10.0f;
    hl::CanvasGroup* canvasGroup = nullptr;
    hl::Text* countText = nullptr;
    hl::RectTransform* coinIconRectTrans = nullptr;
    hl::Vector2 vec2CoinIconAnchoredPos{0, 0};

    void Create();
    void AddCoin(int addValue);

private:
    void Show();
    void Hide();
    hl::RectTransform* plate_ = nullptr;  // the dark backing that keeps the change readable on white screens
    float plateMargin_ = 0;
    bool plateMarginTaken_ = false;
};

class KSUINaviCoinContainer : public hl::SingletonComponent<KSUINaviCoinContainer> {
public:
    static constexpr float CurrCoinFontSize = 36.0f;
    static constexpr float SpaceCoinIconAndText = 32.0f;
    hl::Text* currCoinText = nullptr;
    hl::RectTransform* currCoinIconRectTrans = nullptr;
    hl::Vector2 vec2CurrCoinIconAnchoredPos{0, 0};
    KSUINaviCoinAddContainer* addContainer = nullptr;
    int uniqueIdSetCurrCoin = -1;
    int uniqueIdFocusLackCoinCount = -1;
    // Null until the button has been found, so callers test it before use, as the purchase
    // confirmation does before it calls OnClick.
    KSUINaviShopBtn* shopBtn() const { return shopBtn_; }

    void Create();
    void SetCoinCount(int currCoinCount);
    // Takes the balance after the change first, then the signed change: a purchase for 200 that
    // leaves 300 coins passes 300 and -200.
    void SetCoinCount(int currCoinCount, int addCoinCount);
    void FocusAniCurrentCoinLack();
    void StartPlayBeginState();
    void StartResultBeginState();

private:
    void WriteCount(int count);
    KSUINaviShopBtn* shopBtn_ = nullptr;
    hl::RectTransform* plate_ = nullptr;  // the dark backing that keeps the count readable on white screens
    float plateMargin_ = 0;
    bool plateMarginTaken_ = false;

};

class KSUINaviContainer : public hl::SingletonComponent<KSUINaviContainer> {
public:
    // None sits at -1 so that the real targets count from 0, and End equals their number, 2; a new
    // target belongs before End.
    enum class ButtonShowTargetType { None = -1, Setting = 0, Back = 1, End = 2 };

    hl::CanvasGroup* canvasGroup = nullptr;
    hl::GameObject* settingBtnObj = nullptr;
    hl::GameObject* backBtnObj = nullptr;
    ButtonShowTargetType leftBtnShowTargetType = ButtonShowTargetType::None;
    KSUINaviRankContainer* rankContainer() const { return rankContainer_; }
    KSUINaviScoreContainer* scoreContainer() const { return scoreContainer_; }

    void Create();
    void ShowSettingsBtn();
    void ShowBackBtn();
    void StartPlayBeginState();
    void StartPlayEndState();
    void StartHomeEndState();
    void StartResultBeginState();
    void StartResultEndState();
    // Follows a live resize of the window.
    void Update() override;

private:
    // The object to show comes before the one to hide; both have the same type, so swapped
    // arguments still compile.
    void SwitchLeft(ButtonShowTargetType target, hl::GameObject* show, hl::GameObject* hide);
    // Places the bar for the current screen shape: lower on screens taller than 2:1.
    void FitScreenShape();
    KSUINaviRankContainer* rankContainer_ = nullptr;
    KSUINaviScoreContainer* scoreContainer_ = nullptr;
    int fittedWidth_ = 0, fittedHeight_ = 0;
};

// Keeps a centred window (a panel's dialog box) below the bar and inside the screen's sides: it
// moves down with the bar on tall screens and shrinks as a whole where the screen is too narrow or
// too short for it. Margins in canvas units, from the layout.
class KSUIFitBelowBar : public hl::Component {
public:
    float barHeight = 170.0f;  // the bar's depth from the screen's top at its usual place
    float sideMargin = 20.0f;
    float bottomMargin = 20.0f;
    void Bind(hl::FieldBinder& f) override;
    void Awake() override;
    void Update() override;
    // Applies the fit for the current canvas and bar at once.
    void Fit();

private:
    hl::Vector2 designPosition_{0, 0};
    bool taken_ = false;
};

class KSUINaviBackBtn : public hl::Component {
public:
    void OnClick();
};

class KSUISettingsBtn : public hl::Component {
public:
    void OnClick();
};

}  // namespace game
