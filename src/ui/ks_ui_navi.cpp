/*
 * Drives the bar's rank, score, coins and buttons, and fits dialog windows beneath it.
 * KSUINaviContainer::Create looks up the child groups and creates them, so it must run before the
 * state calls, which then show or hide the groups; a missing child stays null and is skipped.
 * Fading groups go through their canvas group's alpha, buttons through their scale, and the rank,
 * score and shop button are switched off only when their hide animation ends. The settings and
 * shop buttons first cover the open panels through KSUIContainer, then show their own.
 * KSUIFitBelowBar reads the bar's offset, so windows follow when the bar moves.
 */
#include "ui/ks_ui_navi.h"

#include "ui/screens/ks_ui_settings_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "game/ks_const.h"
#include "game/ks_game_manager.h"
#include "game/ks_global_functions.h"
#include "ui/ks_ui_container.h"
#include "ui/screens/ks_ui_settings_panel.h"
#include "ui/screens/ks_ui_shop_panel.h"

namespace game {

// ---- rank ----

void KSUINaviRankContainer::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    currRankText = FindChildComponent<KSUIText>(*this, "Curr Rank");
    if (currRankText) currRankText->ignoreTimeScale = true;  // the bar animates while play is paused
    addRankText = FindChildComponent<hl::Text>(*this, "Add Rank Text");
    addRankArrow = FindChildComponent<hl::Image>(*this, "Add Rank Arrow");
    if (addRankArrow) {
        // SetRank writes the y scale itself to flip the arrow, and takes x and z from this stored
        // scale.
        vec3AddRankArrowScale = addRankArrow->transform().localScale();
        addRankArrow->SetEnabled(false);
    }
    if (addRankText) addRankText->SetEnabled(false);
    // Without a data manager the rank is -1, which SetRank displays as 999999.
    SetRank(KSDataManager::Instance ? KSDataManager::Instance->leaderboardLocalUserDataAllTime.rank : -1);
}

// Shows a rank and how far it moved since the last one. A smaller number is better: going from 50
// to 42 gives a change of 8 in the up colour with the arrow upright.
void KSUINaviRankContainer::SetRank(int newRank) {
    // Zero, negative and very large ranks share the display value 999999, so lastRank is at least
    // 1 after the first call.
    const int shown = (newRank > 0 && newRank < 999999) ? newRank : 999999;
    // An unchanged rank also leaves the previous arrow and change text standing.
    if (shown == lastRank) return;
    const int previous = lastRank;
    lastRank = shown;
    if (currRankText) currRankText->SetValue(static_cast<std::int64_t>(shown));
    // Only the INT_MIN that lastRank starts with is caught here.
    if (previous <= 0) return;  // the first rank since start shows no change
    if (newRank <= 0) {
        // No rank known: there is no honest change to show.
        if (addRankArrow) addRankArrow->SetEnabled(false);
        if (addRankText) addRankText->SetEnabled(false);
        return;
    }
    if (addRankArrow) addRankArrow->SetEnabled(true);
    if (addRankText) addRankText->SetEnabled(true);
    int change = std::abs(newRank - previous);
    const char* suffix = "";
    // A change of 999 is written as it is; 1200 becomes "999+", which keeps the text short.
    if (change >= 1000) {
        change = MaxAddRank;
        suffix = "+";
    }
    float arrowY = 1.0f;
    hl::Color c = rankUpColor;
    // A larger number is a worse place, so the negative y scale turns the arrow upside down.
    if (newRank > previous) {
        arrowY = -1.0f;
        c = rankDownColor;
    }
    if (currRankText) currRankText->AniColor(rankDefaultColor, c, rankDefaultColor, 1.0f, hl::Ease::Linear);
    if (addRankArrow) {
        addRankArrow->color = c;
        addRankArrow->transform().SetLocalScale({vec3AddRankArrowScale.x, arrowY, vec3AddRankArrowScale.z});
    }
    if (addRankText) {
        addRankText->color = c;
        addRankText->SetText(std::to_string(change) + suffix);
    }
}

void KSUINaviRankContainer::Show() {
    gameObject().SetActive(true);
    // Starts transparent, so the group is not seen at full strength before the first step of the
    // fade.
    if (canvasGroup) canvasGroup->alpha = 0;
    hl::Tween::Value(gameObject(), 0.0f, 1.0f, 0.3f).SetIgnoreTimeScale().OnUpdate([this](float v) {
        if (canvasGroup) canvasGroup->alpha = v;
    });
}

void KSUINaviRankContainer::Hide() {
    // An inactive group has nothing to fade. Otherwise it stays active until the fade is over, or
    // it would vanish at once.
    if (!gameObject().activeSelf()) return;
    hl::Tween::Value(gameObject(), 1.0f, 0.0f, 0.3f)
        .SetIgnoreTimeScale()
        .OnUpdate([this](float v) {
            if (canvasGroup) canvasGroup->alpha = v;
        })
        .OnComplete([this] { gameObject().SetActive(false); });
}

// ---- scores ----

void KSUINaviBestScoreContainer::Create() { scoreText = FindChildComponent<hl::Text>(*this, "Score"); }

// The best score is read here and not in UpdateCurrentScore, so the text stands still during a
// run.
void KSUINaviBestScoreContainer::Show() {
    if (scoreText && KSDataManager::Instance)
        scoreText->SetText(KSGlobalFunctions::GetModifiedNumberText(KSDataManager::Instance->GetBestScore()));
}

void KSUINaviScoreContainer::Bind(hl::FieldBinder& f) {
    f("bestScoreContainer", bestScoreContainer);
    f("currScoreText", currScoreText);
}

void KSUINaviScoreContainer::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    if (canvasGroup) canvasGroup->alpha = 0;
    if (bestScoreContainer) bestScoreContainer->Create();
    if (currScoreText) currScoreText->ignoreTimeScale = true;  // the bar animates while play is paused
    // The score stays off until the play state begins and calls Show.
    gameObject().SetActive(false);
}

void KSUINaviScoreContainer::Show() {
    gameObject().SetActive(true);
    if (canvasGroup) canvasGroup->alpha = 0;
    hl::Tween::Value(gameObject(), 0.0f, 1.0f, 0.3f).SetIgnoreTimeScale().OnUpdate([this](float v) {
        if (canvasGroup) canvasGroup->alpha = v;
    });
    if (bestScoreContainer) bestScoreContainer->Show();
    // Writes the number without the flash, since nothing has been scored at this moment.
    UpdateCurrentScore(false);
}

void KSUINaviScoreContainer::Hide() {
    if (!gameObject().activeSelf()) return;
    hl::Tween::Value(gameObject(), 1.0f, 0.0f, 0.3f)
        .SetIgnoreTimeScale()
        .OnUpdate([this](float v) {
            if (canvasGroup) canvasGroup->alpha = v;
        })
        .OnComplete([this] { gameObject().SetActive(false); });
}

void KSUINaviScoreContainer::UpdateCurrentScore(bool withAni) {
    // Without a data manager the last known scores stay in use.
    if (KSDataManager::Instance) {
        currScore = KSDataManager::Instance->GetCurrentScore();
        bestScore = KSDataManager::Instance->GetBestScore();
    }
    if (!currScoreText) return;
    currScoreText->SetValue(currScore);
    if (!withAni) return;
    // Only a score above the stored best gets the highlight colours; an equal one flashes like any
    // other.
    if (currScore > bestScore) {
        currScoreText->AniColor(ScoreBestFocusAniFromColor, ScoreBestFocusAniToColor, scoreDefaultColor, 0.3f,
                                hl::Ease::OutQuad);
    } else {
        currScoreText->AniColor(ScoreDefaultAniFromColor, scoreDefaultAniToColor, scoreDefaultColor, 0.3f,
                                hl::Ease::OutQuad);
    }
    // The number jumps to one and a half times its size and shrinks back to normal.
    currScoreText->AniScale(vec3CurrScoreFocusFromScale, vec3CurrScoreFocusToScale, {1, 1, 1}, 0.3f, hl::Ease::InBack);
}

// ---- shop button ----

void KSUINaviShopBtn::Show() {
    if (gameObject().activeSelf()) return;
    gameObject().SetActive(true);
    // Only a target is given, so the button grows from the zero scale that Hide left behind.
    hl::Tween::Scale(gameObject(), {1, 1, 1}, 0.3f).SetEase(hl::Ease::OutElastic).SetIgnoreTimeScale();
}

void KSUINaviShopBtn::Hide() {
    if (!gameObject().activeSelf()) return;
    // Stops a grow animation still running, which would otherwise work against the shrinking.
    hl::Tween::Cancel(gameObject());
    hl::Tween::Scale(gameObject(), {0, 0, 0}, 0.3f)
        .SetEase(hl::Ease::InBack)
        .SetIgnoreTimeScale()
        .OnComplete([this] { gameObject().SetActive(false); });
}

// Shakes the button to point the player to the shop when coins are lacking.
void KSUINaviShopBtn::FocusAniCurrentCoinLack() {
    hl::Tween::Cancel(uniqueIdFocusLackCoinShopBtn);
    // A shake stopped midway leaves the button tilted, so it is set upright before the next one
    // starts.
    transform().SetLocalEulerAngles({0, 0, 0});
    uniqueIdFocusLackCoinShopBtn = hl::Tween::RotateLocalZ(gameObject(), -10.0f, 0.3f)
                                       .SetFrom(-0.01f)
                                       .SetEase(hl::Ease::Shake)
                                       .SetIgnoreTimeScale()
                                       .SetLoopClamp(6)
                                       .OnComplete([this] { transform().SetLocalEulerAngles({0, 0, 0}); })
                                       .id();
}

void KSUINaviShopBtn::OnClick() {
    // Opening the shop twice would make it cover itself, so a second click only gives the warning.
    if (KSUIShopPanel::Instance && KSUIShopPanel::Instance->isShown()) {
        PlayClickWarning();
        return;
    }
    PlayClickNormal();
    // Must come before Show: it hides whatever is visible on the stack, and should find the old
    // panels there, not the shop.
    if (KSUIContainer::Instance) KSUIContainer::Instance->HideLastShownScenePanel(false);
    if (KSUIShopPanel::Instance) KSUIShopPanel::Instance->Show();
}

// ---- coins ----

void KSUINaviCoinAddContainer::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    if (canvasGroup) canvasGroup->alpha = 0;
    countText = FindChildComponent<hl::Text>(*this, "Count");
    coinIconRectTrans = FindChildComponent<hl::RectTransform>(*this, "Icon");
    // Only the y of this position is used later; AddCoin works out x from the length of the text.
    if (coinIconRectTrans) vec2CoinIconAnchoredPos = coinIconRectTrans->anchoredPosition;
    // Looked up directly, so a layout without a plate gives no warning, as FindChildComponent
    // would.
    if (hl::Transform* p = transform().Find("Plate")) plate_ = p->gameObject().GetComponent<hl::RectTransform>();
}

// The caller keeps margin and marginTaken between calls, one pair for each plate. The margin is
// read from the layout on the first call and added on both sides: left 150 and margin 12 give a
// width of 174.
void FitCoinPlate(hl::RectTransform* plate, float left, float& margin, bool& marginTaken) {
    if (!plate) return;
    if (!marginTaken) {
        margin = plate->anchoredPosition.x;
        marginTaken = true;
    }
    plate->anchoredPosition.x = margin;
    plate->sizeDelta.x = left + 2 * margin;
}

void KSUINaviCoinAddContainer::AddCoin(int addValue) {
    std::string t = std::to_string(addValue);
    // Negative numbers already bring their own sign.
    if (addValue > 0) t.insert(t.begin(), '+');
    if (countText) countText->SetText(t);
    if (coinIconRectTrans) {
        // The text's width is estimated from its character count, and the icon goes to its left.
        // "+25" has 3 characters, so x is -(3 * 33 + 10) = -109.
        float x = -(static_cast<float>(t.size()) * CurrCoinFontSize + SpaceCoinIconAndText);
        // The minus sign counts as half a character, so "-25" puts the icon at -92.5.
        if (addValue < 0) x += CurrCoinFontSize * 0.5f;
        coinIconRectTrans->anchoredPosition = {x, vec2CoinIconAnchoredPos.y};
        // The icon's width is added because the plate has to reach its far edge.
        FitCoinPlate(plate_, -x + coinIconRectTrans->sizeDelta.x, plateMargin_, plateMarginTaken_);
    }
    Show();
}

void KSUINaviCoinAddContainer::Show() {
    // Cancels an earlier fade in, and also a fade out that is still waiting, so a new change keeps
    // the display up.
    hl::Tween::Cancel(gameObject());
    const float a = canvasGroup ? canvasGroup->alpha : 0.0f;
    // Carries on from the current alpha with a matching share of the time: at 0.4 the rest takes
    // 0.6 * 0.3 = 0.18 seconds. Quick changes in a row therefore do not flicker.
    hl::Tween::Value(gameObject(), a, 1.0f, (1.0f - a) * FadeDuraion)
        .SetEase(hl::Ease::OutQuad)
        .OnUpdate([this](float v) {
            if (canvasGroup) canvasGroup->alpha = v;
        })
        .OnComplete([this] { Hide(); });
}

void KSUINaviCoinAddContainer::Hide() {
    // Holds the change for three seconds before fading. The object stays active and merely becomes
    // transparent, ready for the next AddCoin.
    hl::Tween::Value(gameObject(), 1.0f, 0.0f, FadeDuraion)
        .SetDelay(3.0f)
        .SetEase(hl::Ease::InQuad)
        .OnUpdate([this](float v) {
            if (canvasGroup) canvasGroup->alpha = v;
        });
}

void KSUINaviCoinContainer::Create() {
    const int coins = KSDataManager::Instance ? KSDataManager::Instance->GetCurrCoin() : 0;
    currCoinText = FindChildComponent<hl::Text>(*this, "Curr Coin Count");
    currCoinIconRectTrans = FindChildComponent<hl::RectTransform>(*this, "Curr Coin Icon");
    if (currCoinIconRectTrans) vec2CurrCoinIconAnchoredPos = currCoinIconRectTrans->anchoredPosition;
    if (hl::Transform* p = transform().Find("Curr Coin Plate"))
        plate_ = p->gameObject().GetComponent<hl::RectTransform>();
    // Comes after the icon and plate lookups, because it places both around the number.
    WriteCount(coins);
    addContainer = FindChildComponent<KSUINaviCoinAddContainer>(*this, "Add Container");
    if (addContainer) addContainer->Create();
    shopBtn_ = FindChildComponent<KSUINaviShopBtn>(*this, "Shop Btn");
}

// Writes the count and moves the icon and plate to suit its length.
void KSUINaviCoinContainer::WriteCount(int count) {
    if (!currCoinText) return;
    currCoinText->SetText(KSGlobalFunctions::GetModifiedNumberText(count));
    if (currCoinIconRectTrans) {
        // Counts the formatted text, including whatever the formatting adds. Four characters give
        // x = -(4 * 36 + 32) = -176.
        const float chars = static_cast<float>(currCoinText->text.size());
        const float x = -(chars * CurrCoinFontSize + SpaceCoinIconAndText);
        currCoinIconRectTrans->anchoredPosition = {x, vec2CurrCoinIconAnchoredPos.y};
        FitCoinPlate(plate_, -x + currCoinIconRectTrans->sizeDelta.x, plateMargin_, plateMarginTaken_);
    }
}

void KSUINaviCoinContainer::SetCoinCount(int currCoinCount) { WriteCount(currCoinCount); }

// currCoinCount is the total after the change, and addCoinCount is negative when coins are spent.
// A change of zero returns before anything is written.
void KSUINaviCoinContainer::SetCoinCount(int currCoinCount, int addCoinCount) {
    if (addCoinCount == 0) return;
    // Two counts running at once would overwrite each other's number.
    hl::Tween::Cancel(uniqueIdSetCurrCoin);
    uniqueIdSetCurrCoin = -1;
    if (addContainer) addContainer->AddCoin(addCoinCount);
    // Changes of up to three coins are too small to be worth counting through.
    if (std::abs(addCoinCount) <= 3) {
        WriteCount(currCoinCount);
        return;
    }
    // A tenth of a second for each coin, at most one second: 5 coins take 0.5 seconds, 10 or more
    // take 1.
    const float seconds = std::min(std::abs(addCoinCount) * 0.1f, 1.0f);
    // Counts from the old total to the new one: a total of 120 after gaining 20 runs from 100 up,
    // and 80 after spending 20 runs from 100 down. The steps are cut to whole numbers, so the end
    // writes the exact total.
    uniqueIdSetCurrCoin =
        hl::Tween::Value(gameObject(), static_cast<float>(currCoinCount - addCoinCount),
                         static_cast<float>(currCoinCount), seconds)
            .OnUpdate([this](float v) { WriteCount(static_cast<int>(v)); })
            .OnComplete([this, currCoinCount] { WriteCount(currCoinCount); })
            .id();
}

void KSUINaviCoinContainer::FocusAniCurrentCoinLack() {
    hl::Tween::Cancel(uniqueIdFocusLackCoinCount);
    if (currCoinText) {
        // A pulse stopped midway leaves the text enlarged, and the next one would start from that
        // size.
        currCoinText->transform().SetLocalScale({1, 1, 1});
        uniqueIdFocusLackCoinCount = hl::Tween::Scale(currCoinText->gameObject(), {1.3f, 1.3f, 1}, 0.3f)
                                         .SetEase(hl::Ease::OutCubic)
                                         .SetLoopPingPong(3)
                                         .id();
    }
    if (shopBtn_) shopBtn_->FocusAniCurrentCoinLack();
}

void KSUINaviCoinContainer::StartPlayBeginState() {
    if (shopBtn_) shopBtn_->Hide();
}

void KSUINaviCoinContainer::StartResultBeginState() {
    if (shopBtn_) shopBtn_->Show();
}

// ---- the bar ----

void KSUINaviContainer::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    settingBtnObj = FindChildObject(*this, "Settings Btn");
    backBtnObj = FindChildObject(*this, "Back Btn");
    // Starts at zero scale, so the back button is unseen until SwitchLeft grows it.
    if (backBtnObj) backBtnObj->transform().SetLocalScale({0, 0, 0});
    rankContainer_ = FindChildComponent<KSUINaviRankContainer>(*this, "Rank Container");
    if (rankContainer_) rankContainer_->Create();
    scoreContainer_ = FindChildComponent<KSUINaviScoreContainer>(*this, "Score Container");
    if (scoreContainer_) scoreContainer_->Create();
    if (KSUINaviCoinContainer::Instance) KSUINaviCoinContainer::Instance->Create();
    // Also records the screen size, which is what lets Update start watching for changes.
    FitScreenShape();
}

void KSUINaviContainer::Update() {
    // A width of 0 means the bar has not been fitted yet, so Update waits for Create.
    if (fittedWidth_ != 0 && (hl::Screen::width() != fittedWidth_ || hl::Screen::height() != fittedHeight_))
        FitScreenShape();
}

void KSUINaviContainer::FitScreenShape() {
    auto* rt = GetComponent<hl::RectTransform>();
    if (!rt) return;
    fittedWidth_ = hl::Screen::width();
    fittedHeight_ = hl::Screen::height();
    // On screens taller than 2:1 the bar comes down out of the rounded corners. The width is the
    // current one, so a resized window lays out as one launched at its size.
    float y = 0.0f;
    // A screen of exactly 2:1 keeps offset 0. Beyond that, a canvas 900 wide gives -60, which
    // moves the bar down by 60.
    if (fittedHeight_ > 2 * fittedWidth_) y = KSConst::CanvasWidthFor(fittedWidth_, fittedHeight_) - 960.0f;
    // Both offsets get the same y, so the bar moves as a whole and keeps its height.
    rt->SetOffsetMin({0, y});
    rt->SetOffsetMax({0, y});
    // Narrower than the bar was laid out for (960 wide): the rank and the coins shrink from their
    // corners so they keep apart.
    const float fit = std::min(1.0f, KSConst::CanvasWidthFor(fittedWidth_, fittedHeight_) / 960.0f);
    // A canvas 900 wide scales both groups to 0.9375; wider than 960 they stay at full size.
    for (const char* group : {"Rank Container", "Coin Container"})
        if (hl::Transform* t = transform().Find(group)) t->SetLocalScale({fit, fit, 1.0f});
    HL_TRACE("bar_offset", {{"width", fittedWidth_}, {"height", fittedHeight_}, {"offset", y}});
}

// Swaps the button at the bar's left. Asking for the one already chosen does nothing, so repeated
// calls do not restart the animation.
void KSUINaviContainer::SwitchLeft(ButtonShowTargetType target, hl::GameObject* show, hl::GameObject* hide) {
    if (leftBtnShowTargetType == target) return;
    leftBtnShowTargetType = target;
    if (show) {
        show->SetActive(true);
        // Stops a shrink still running on this button after a quick switch back, which would
        // otherwise turn it off at its end.
        hl::Tween::Cancel(*show);
        // The delay equals the other button's shrinking time, so the two do not overlap.
        hl::Tween::Scale(*show, {1, 1, 1}, 0.3f).SetEase(hl::Ease::OutElastic).SetIgnoreTimeScale().SetDelay(0.3f);
    }
    if (hide) {
        hl::Tween::Cancel(*hide);
        hl::Tween::Scale(*hide, {0, 0, 0}, 0.3f)
            .SetEase(hl::Ease::InBack)
            .SetIgnoreTimeScale()
            .OnComplete([hide] { hide->SetActive(false); });
    }
}

void KSUINaviContainer::ShowSettingsBtn() { SwitchLeft(ButtonShowTargetType::Setting, settingBtnObj, backBtnObj); }
void KSUINaviContainer::ShowBackBtn() { SwitchLeft(ButtonShowTargetType::Back, backBtnObj, settingBtnObj); }

void KSUINaviContainer::StartPlayBeginState() {
    if (KSUINaviCoinContainer::Instance) KSUINaviCoinContainer::Instance->StartPlayBeginState();
    if (scoreContainer_) scoreContainer_->Show();
}

void KSUINaviContainer::StartPlayEndState() {
    if (scoreContainer_) scoreContainer_->Hide();
}

void KSUINaviContainer::StartHomeEndState() {
    if (rankContainer_) rankContainer_->Hide();
}

void KSUINaviContainer::StartResultBeginState() {
    if (KSUINaviCoinContainer::Instance) KSUINaviCoinContainer::Instance->StartResultBeginState();
    if (rankContainer_) rankContainer_->Show();
}

// Unless the run continues, the rank stays up; KSUIContainer::StartHomeEndState hides it later.
void KSUINaviContainer::StartResultEndState() {
    if (KSGameManager::Instance && KSGameManager::Instance->IsContinue() && rankContainer_) rankContainer_->Hide();
}

// ---- windows below the bar ----

void KSUIFitBelowBar::Bind(hl::FieldBinder& f) {
    f("barHeight", barHeight);
    f("sideMargin", sideMargin);
    f("bottomMargin", bottomMargin);
}

void KSUIFitBelowBar::Awake() { Fit(); }

// Runs each frame because the canvas, the bar's offset or the window's own size may change at any
// time.
void KSUIFitBelowBar::Update() { Fit(); }

// Expects a window anchored and pivoted at its centre: position.y counts from the middle of the
// canvas, while top counts from its bottom edge.
void KSUIFitBelowBar::Fit() {
    auto* rt = GetComponent<hl::RectTransform>();
    if (!rt) return;
    // The laid-out position is taken once, before Fit first writes over it. Reading it again later
    // would make the lowered place the new starting point.
    if (!taken_) {
        designPosition_ = rt->anchoredPosition;
        taken_ = true;
    }
    const hl::Vector2 canvas = hl::Canvas::size();
    const hl::Vector2 size = rt->sizeDelta;
    // A size of zero would be divided by below, so the fit waits for a real layout.
    if (size.x <= 0 || size.y <= 0 || canvas.x <= 0) return;
    float barOffset = 0.0f;  // how far the bar has come down (screens taller than 2:1)
    // The bar's top offset is negative when it has come down: -60 gives a barOffset of 60. Without
    // a bar it stays 0.
    if (KSUINaviContainer::Instance)
        if (auto* bar = KSUINaviContainer::Instance->GetComponent<hl::RectTransform>())
            barOffset = std::max(0.0f, -bar->offsetMax().y);
    const float top = canvas.y - barHeight - barOffset;  // the highest a window may reach
    const float room = top - bottomMargin;
    // The tighter side decides, and windows are never enlarged. On a 960 by 1600 canvas with
    // default margins, a window of 900 by 1500 has room 1410: width allows 1.02, height 0.94, so
    // the scale is 0.94.
    const float scale = std::clamp(std::min((canvas.x - 2 * sideMargin) / size.x, room / size.y), 0.1f, 1.0f);
    // Centred on the screen as designed, lowered only as far as the bar asks.
    hl::Vector2 position = designPosition_;
    const float halfHeight = size.y * scale * 0.5f;
    const float centre = canvas.y * 0.5f + position.y;
    // In that example the half height is 705 and the centre 800, so the window would reach 1505,
    // above the top of 1430. It moves to y = -75, and its lower edge lands at 20, exactly the
    // bottom margin.
    if (centre + halfHeight > top) position.y = top - halfHeight - canvas.y * 0.5f;
    const hl::Vector3 wanted{scale, scale, 1.0f};
    // Scale and position are written only when they differ, so a frame without changes leaves the
    // layout alone.
    if (transform().localScale() != wanted) transform().SetLocalScale(wanted);
    if (rt->anchoredPosition != position) rt->anchoredPosition = position;
}

void KSUINaviBackBtn::OnClick() {
    PlayClickNormal();
    const bool moved = KSGameManager::Instance && KSGameManager::Instance->BackNavigation();
    // If the game did not go back, the stack is logged to show which panels were open.
    if (!moved && KSUIContainer::Instance) KSUIContainer::Instance->LogShownScenePanelStacks();
}

void KSUISettingsBtn::OnClick() {
    KSUISettingsPanel* settings = KSUISettingsPanel::Instance;
    // A missing settings panel is treated like an open one: only the warning plays, and the
    // current screen stays.
    if (!settings || settings->isShown()) {
        PlayClickWarning();
        return;
    }
    PlayClickNormal();
    // As with the shop, the open panels are covered first, so that settings is not hidden along
    // with them.
    if (KSUIContainer::Instance) KSUIContainer::Instance->HideLastShownScenePanel(false);
    settings->Show();
}

HL_REGISTER_COMPONENT(KSUINaviRankContainer);
HL_REGISTER_COMPONENT(KSUINaviBestScoreContainer);
HL_REGISTER_COMPONENT(KSUINaviScoreContainer);
HL_REGISTER_COMPONENT(KSUINaviShopBtn);
HL_REGISTER_COMPONENT(KSUINaviCoinAddContainer);
HL_REGISTER_COMPONENT(KSUINaviCoinContainer);
HL_REGISTER_COMPONENT(KSUINaviContainer);
HL_REGISTER_COMPONENT(KSUINaviBackBtn);
HL_REGISTER_COMPONENT(KSUIFitBelowBar);
HL_REGISTER_COMPONENT(KSUISettingsBtn);
// The click handlers are registered by name, as no code here calls them.
HL_REGISTER_UI_METHOD(KSUINaviShopBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUINaviBackBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUISettingsBtn, OnClick);

}  // namespace game
