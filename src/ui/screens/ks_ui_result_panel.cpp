/*
 * Runs the result screen, bringing its parts on one after another and taking them down together.
 * KSUIResultPanel steps through lure, best score, current score, continue offers and share button,
 * and calls Show on each; the parts then run their own fades, score counts, advert checks and
 * picture cycles. A cover that disables the screen stops such routines, so their progress is kept
 * in members such as revealStep_, countPhase_, checkingVideo_ and pictureIndex_, and OnEnable
 * picks them up from there. Create must run before the first Show, and Hide resets the progress so
 * that nothing resumes on a closed screen.
 */
#include "ui/screens/ks_ui_result_panel.h"

#include <algorithm>

#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "game/ks_game_manager.h"
#include "game/ks_global_functions.h"
#include "monetisation/ks_ad_format_managers.h"
#include "platform/localization.h"
#include "platform/tween.h"
#include "services/ks_analytics_manager.h"
#include "services/ks_social_share.h"
#include "services/ks_game_service_manager.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_navi.h"
#include "ui/screens/ks_ui_result_lure.h"

namespace game {

namespace {
// Asked anew at each use, since an advert can come or go; a missing manager counts as no advert. A
// true result also proves that Instance is not null.
bool RewardVideoReady() { return KSADRewardVideoManager::Instance && KSADRewardVideoManager::Instance->HasAd(); }
// Alpha drops to 0 at once and not after the delay, so a delayed part does not flash up first. The
// tween belongs to go, so cancelling the tweens of that object also stops the fade.
void FadeIn(hl::GameObject& go, hl::CanvasGroup* group, float delay) {
    if (group) group->alpha = 0;
    hl::Tween::Value(go, 0.0f, 1.0f, 0.3f).SetDelay(delay).OnUpdate([group](float v) {
        if (group) group->alpha = v;
    });
}
// Without a game manager the lure is None, which gives the reduced score boxes and the small share
// button.
KSResultLureType CurrentLure() {
    return KSGameManager::Instance ? KSGameManager::Instance->lureType : KSResultLureType::None;
}
}  // namespace

// ---- score boxes ----

void KSUIResultScoreContainer::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    if (canvasGroup) canvasGroup->alpha = 0;
    rectTrans = GetComponent<hl::RectTransform>();
    if (rectTrans) {
        // The anchor set in the scene is the reduced width. It has to be saved before
        // SetStretchedWidth overwrites it, or SetReducedWidth would have nothing to return to.
        reducedAnchorMaxX = rectTrans->anchorMax.x;
        vec2AnchorMax = rectTrans->anchorMax;
    }
    scoreText = FindChildComponent<hl::Text>(*this, "Score");
}

void KSUIResultScoreContainer::SetStretchedWidth() {
    if (!rectTrans) return;
    rectTrans->anchorMax.x = stretchedAnchorMaxX;
    vec2AnchorMax = rectTrans->anchorMax;
}

void KSUIResultScoreContainer::SetReducedWidth() {
    if (!rectTrans) return;
    rectTrans->anchorMax.x = reducedAnchorMaxX;
    vec2AnchorMax = rectTrans->anchorMax;
}

// Fade and shrink take 0.3 s, and the count waits 0.6 s, so the numbers start to run after the box
// has come to rest.
void KSUIResultScoreContainer::Show() {
    FadeIn(gameObject(), canvasGroup, 0.0f);
    transform().SetLocalScale({1.5f, 2.0f, 1.0f});
    hl::Tween::Scale(gameObject(), {1, 1, 1}, 0.3f);
    StartRoutine(EnuScore(0.6f), "EnuScore");
}

void KSUIResultScoreContainer::Hide() {
    hl::Tween::Cancel(gameObject());
    // The score text carries its own endless pulse after a best score, and cancelling the box's
    // tweens does not reach it.
    if (scoreText) hl::Tween::Cancel(scoreText->gameObject());
    StopRoutine("EnuScore");
    // Idle tells OnEnable that there is no count to pick up when the object is enabled later.
    countPhase_ = CountPhase::Idle;
    if (canvasGroup) canvasGroup->alpha = 0;
}

// Picks up the count after a cover. A count still in its delay starts over with the full 0.6 s, a
// running one goes on from writtenScore and countStep_, and a finished one leaves the rest to the
// subclass.
void KSUIResultScoreContainer::OnEnable() {
    switch (countPhase_) {
        case CountPhase::Idle: break;
        case CountPhase::Waiting: StartRoutine(EnuScore(0.6f), "EnuScore"); break;
        case CountPhase::Counting: StartRoutine(EnuCount(), "EnuScore"); break;
        case CountPhase::Counted: OnResumeCounted(); break;
    }
}

// The value is recorded even when there is no text to show it. Scores up to 999 are written
// plainly, from 1000 on with the language's digit grouping.
void KSUIResultScoreContainer::SetScore(std::int64_t score) {
    writtenHistory.push_back(score);
    if (!scoreText) return;
    scoreText->SetText(score < 1000 ? std::to_string(score) : hl::Localization::FormatGrouped(score));
}

// The phase is set before the first wait, so a cover during the delay finds Waiting and not the
// state of an earlier count.
hl::Routine KSUIResultScoreContainer::EnuScore(float delay) {
    countPhase_ = CountPhase::Waiting;
    writtenHistory.clear();
    SetScore(0);
    // A pulse cancelled by Hide can leave the text enlarged, so its size is put back here.
    if (scoreText) scoreText->transform().SetLocalScale({1, 1, 1});
    OnCountStart();
    co_await hl::WaitForSeconds(delay);
    writtenScore = 0;
    // The first step is 5 percent of the target, but at least 1, so that small scores move too.
    // For 1000 the steps are 50, 51, 52 and so on: 17 of them reach 986, and the 18th passes the
    // target and ends the count after about 0.85 s.
    countStep_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(Target()) * 0.05));
    // Set only after writtenScore and countStep_ are ready, because OnEnable goes straight into
    // EnuCount in this phase.
    countPhase_ = CountPhase::Counting;
    co_await EnuCount();
}

// The steps of the count from `writtenScore` on; a count stopped by a cover resumes here.
hl::Routine KSUIResultScoreContainer::EnuCount() {
    const std::int64_t target = Target();
    while (true) {
        // Growing steps keep high scores from taking long. With a target of 5 the sums are 1, 3
        // and 6, and the box shows 1, 3 and 5.
        writtenScore += countStep_;
        countStep_ += 1;
        if (writtenScore < target) {
            SetScore(writtenScore);
            co_await hl::WaitForSeconds(0.05f);
        } else {
            // Writes the target and not the sum, which may have gone past it. A target of 0 also
            // ends here on the first pass.
            SetScore(target);
            // Changed before the end effects start, so a later cover resumes those effects and
            // does not count again.
            countPhase_ = CountPhase::Counted;
            OnCountEnd();
            break;
        }
    }
}

std::int64_t KSUIResultBestScoreContainer::Target() const {
    return KSDataManager::Instance ? KSDataManager::Instance->GetBestScore() : 0;
}

void KSUIResultCurrScoreContainer::Bind(hl::FieldBinder& f) {
    f("emphasisImg", emphasisImg);
    std::vector<std::string> paths;
    f("arrEmphasisSprite", paths);
    // Binding again replaces the sprites instead of adding to them. A path that fails to load is
    // left out, so the list can be shorter than the paths or empty.
    arrEmphasisSprite.clear();
    for (const auto& p : paths)
        if (auto s = hl::Resources::Load<hl::Sprite>(p)) arrEmphasisSprite.push_back(s);
}

void KSUIResultCurrScoreContainer::Create() {
    // The base version finds scoreText, which the shadow lookup below needs.
    KSUIResultScoreContainer::Create();
    if (scoreText) scoreShadow = scoreText->GetComponent<hl::Shadow>();
    if (scoreShadow) scoreShadow->SetEnabled(false);
    if (emphasisImg) emphasisImg->gameObject().SetActive(false);
}

void KSUIResultCurrScoreContainer::Hide() {
    KSUIResultScoreContainer::Hide();
    StopRoutine("EnuEmphasis");
    // Besides hiding the effect, this clears the mark that OnResumeCounted goes by.
    if (emphasisImg) emphasisImg->gameObject().SetActive(false);
}

// The image is active only after a best score was counted, so its state tells whether the
// animation has to resume. emphasisFrame_ is left alone, and the animation goes on with the next
// picture.
void KSUIResultCurrScoreContainer::OnResumeCounted() {
    if (emphasisImg && emphasisImg->gameObject().activeSelf()) StartRoutine(EnuEmphasis(), "EnuEmphasis");
}

std::int64_t KSUIResultCurrScoreContainer::Target() const {
    return KSDataManager::Instance ? KSDataManager::Instance->GetCurrentScore() : 0;
}

// The shadow marks a best score from the first zero on, while the pulse and the emphasis pictures
// wait for the end of the count.
void KSUIResultCurrScoreContainer::OnCountStart() {
    const bool best = KSDataManager::Instance && KSDataManager::Instance->isLastPlayScoreBest();
    if (scoreShadow) scoreShadow->SetEnabled(best);
}

void KSUIResultCurrScoreContainer::OnCountEnd() {
    if (!KSDataManager::Instance || !KSDataManager::Instance->isLastPlayScoreBest()) return;
    // This pulse repeats without end; the base class's Hide is what cancels it.
    if (scoreText)
        hl::Tween::Scale(scoreText->gameObject(), {1.1f, 1.05f, 1.0f}, 0.5f)
            .SetEase(hl::Ease::InBack)
            .SetDelay(0.05f)
            .SetLoopPingPong(-1);
    if (emphasisImg) {
        emphasisImg->gameObject().SetActive(true);
        emphasisFrame_ = 0;
        StartRoutine(EnuEmphasis(), "EnuEmphasis");
    }
}

hl::Routine KSUIResultCurrScoreContainer::EnuEmphasis() {
    // Without sprites the loop ends at once, which also keeps the modulo below from dividing by
    // zero.
    while (!arrEmphasisSprite.empty()) {
        // The wrap comes before the access, so the index is valid after a resume as well. With
        // three sprites the frames run 0, 1, 2, and the stored 3 becomes 0 on the next pass.
        emphasisFrame_ %= arrEmphasisSprite.size();
        if (emphasisImg) emphasisImg->sprite = arrEmphasisSprite[emphasisFrame_];
        emphasisFrame_ += 1;
        co_await hl::WaitForSeconds(0.1f);
    }
}

// ---- continue offers ----

void KSUIResultContinueCoinBtn::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    if (canvasGroup) canvasGroup->alpha = 0;
    coinAmountText = FindChildComponent<hl::Text>(*this, "Coin Amount");
    fgGameObj = FindChildObject(*this, "Fg");
}

void KSUIResultContinueCoinBtn::Show(float delay) {
    if (coinAmountText && KSDataManager::Instance)
        coinAmountText->SetText(std::to_string(KSDataManager::Instance->GetContinueCoinCount()));
    // An earlier fade must end first, or two of them would write the same alpha.
    hl::Tween::Cancel(gameObject());
    FadeIn(gameObject(), canvasGroup, delay);
    // The cover shows that the run's continue is used up, and OnClick reads it as a lock.
    if (fgGameObj) fgGameObj->SetActive(KSGameManager::Instance && KSGameManager::Instance->continueCount > 0);
}

// Ends just the fade; the button goes out of sight through the alpha of the surrounding continue
// container.
void KSUIResultContinueCoinBtn::Hide() { hl::Tween::Cancel(gameObject()); }

// Pays for a continue with coins, or leads to the shop when the payment is refused. The cover and
// the continue count are both checked, so the lock holds even where the cover object is missing.
void KSUIResultContinueCoinBtn::OnClick() {
    if (fgGameObj && fgGameObj->activeSelf()) {
        PlayClickWarning();
        return;
    }
    KSDataManager* data = KSDataManager::Instance;
    KSGameManager* gm = KSGameManager::Instance;
    if (!data || !gm) return;
    // Read before the payment, so the game manager and the coin counter are given the same price.
    const int price = data->GetContinueCoinCount();
    if (gm->continueCount > 0) {  // paid already: the run is continuing
        PlayClickWarning();
        return;
    }
    if (data->ContinueByUsingCoin()) {
        if (fgGameObj) fgGameObj->SetActive(true);  // one continue per run
        if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundBuyCoin();
        gm->ContinuePlayState(price);
        // The balance is read after the payment, and the negative amount tells the counter that
        // coins were spent.
        if (KSUINaviCoinContainer::Instance) KSUINaviCoinContainer::Instance->SetCoinCount(data->GetCurrCoin(), -price);
        return;
    }
    // Reached when ContinueByUsingCoin returns false: the shop opens, and the coin counter draws
    // attention to the lack of coins.
    if (KSUINaviCoinContainer::Instance) {
        if (KSUINaviShopBtn* shop = KSUINaviCoinContainer::Instance->shopBtn()) shop->OnClick();
        KSUINaviCoinContainer::Instance->FocusAniCurrentCoinLack();
    }
}

void KSUIResultContinueVideoADBtn::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    if (canvasGroup) canvasGroup->alpha = 0;
    fgGameObj = FindChildObject(*this, "Fg");
}

void KSUIResultContinueVideoADBtn::Show(float delay) {
    // The button starts out locked, and EnuCheckHasVideo takes the cover off once an advert is
    // ready.
    if (fgGameObj) fgGameObj->SetActive(true);
    hl::Tween::Cancel(gameObject());
    FadeIn(gameObject(), canvasGroup, delay);
    KSGameManager* gm = KSGameManager::Instance;
    StopRoutine("EnuCheckHasVideo");
    checkingVideo_ = false;
    // A continue by coins or by video rules out this offer, so then no check starts and the cover
    // stays on.
    if (gm && gm->rewardVideoContinueCount <= 0 && gm->continueCount <= 0) {
        checkingVideo_ = true;
        StartRoutine(EnuCheckHasVideo(0), "EnuCheckHasVideo");
    }
}

// With a delay of 0 the first look comes without a wait, then one each second. The routine ends
// with the first hit and does not notice an advert that is lost later, which is why OnClick asks
// again.
hl::Routine KSUIResultContinueVideoADBtn::EnuCheckHasVideo(float delay) {
    if (delay > 0) co_await hl::WaitForSeconds(delay);
    while (true) {
        if (RewardVideoReady()) {
            if (fgGameObj) fgGameObj->SetActive(false);
            checkingVideo_ = false;
            co_return;
        }
        co_await hl::WaitForSeconds(1.0f);
    }
}

void KSUIResultContinueVideoADBtn::Hide() {
    StopRoutine("EnuCheckHasVideo");
    checkingVideo_ = false;
}

// The flag is true just while the search is unfinished, so an unlocked or hidden button does not
// start it again.
void KSUIResultContinueVideoADBtn::OnEnable() {
    if (checkingVideo_) StartRoutine(EnuCheckHasVideo(0), "EnuCheckHasVideo");
}

void KSUIResultContinueVideoADBtn::OnClick() {
    KSGameManager* gm = KSGameManager::Instance;
    // RewardVideoReady also guards the unchecked use of the manager's Instance at the end of this
    // method.
    if (!gm || gm->rewardVideoContinueCount > 0 || !RewardVideoReady() ||
        (fgGameObj && fgGameObj->activeSelf())) {
        PlayClickWarning();
        return;
    }
    // Locks the button before the advert opens, so a second tap cannot ask for another one.
    if (fgGameObj) fgGameObj->SetActive(true);
    PlayClickNormal();
    KSADRewardVideoManager::Instance->ShowAd(KSAdPlacement::Continue, KSAdRewardType::Continue);
}

void KSUIResultToHomeBtn::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    if (canvasGroup) canvasGroup->alpha = 0;
}

void KSUIResultToHomeBtn::Show(float delay) {
    hl::Tween::Cancel(gameObject());
    FadeIn(gameObject(), canvasGroup, delay);
}

void KSUIResultToHomeBtn::Hide() { hl::Tween::Cancel(gameObject()); }

void KSUIResultToHomeBtn::OnClick() {
    PlayClickNormal();
    if (!KSGameManager::Instance) return;
    // The target state is set first, so it is in place when the end of the result state begins.
    KSGameManager::Instance->SetNextGameState(KSGameState::HomeBegin);
    KSGameManager::Instance->StartResultEndState();
}

void KSUIResultContinueContainer::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    if (canvasGroup) canvasGroup->alpha = 0;
    // These parts are found by child name and not through Bind, so renaming a child in the scene
    // leaves its pointer null and its offer out.
    coinBtn = FindChildComponent<KSUIResultContinueCoinBtn>(*this, "Coin Btn");
    rewardVideoBtn = FindChildComponent<KSUIResultContinueVideoADBtn>(*this, "Reward Video Btn");
    closeBtn = FindChildComponent<KSUIResultToHomeBtn>(*this, "Close Btn");
    if (coinBtn) coinBtn->Create();
    if (rewardVideoBtn) rewardVideoBtn->Create();
    if (closeBtn) closeBtn->Create();
}

// Each fade takes 0.3 s and the delays are 0.3, 0.6 and 0.9 s, so one button starts as the one
// before it is done and the last is full at 1.2 s. The close button comes last.
void KSUIResultContinueContainer::Show() {
    if (coinBtn) coinBtn->Show(0.3f);
    if (rewardVideoBtn) rewardVideoBtn->Show(0.6f);
    if (closeBtn) closeBtn->Show(0.9f);
    FadeIn(gameObject(), canvasGroup, 0.0f);
    transform().SetLocalScale({1.1f, 2.0f, 1.0f});
    hl::Tween::Scale(gameObject(), {1, 1, 1}, 0.3f).SetEase(hl::Ease::OutBack);
}

// The buttons' own Hide calls stop their fades and the advert check, while the container's alpha
// takes them all out of sight.
void KSUIResultContinueContainer::Hide() {
    hl::Tween::Cancel(gameObject());
    if (coinBtn) coinBtn->Hide();
    if (rewardVideoBtn) rewardVideoBtn->Hide();
    if (closeBtn) closeBtn->Hide();
    if (canvasGroup) canvasGroup->alpha = 0;
}

// ---- share ----

void KSUIResultShareBtn::Bind(hl::FieldBinder& f) { f("screenshotRawImg", screenshotRawImg); }

void KSUIResultShareBtn::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    if (canvasGroup) {
        canvasGroup->alpha = 0;
        // An invisible button must not take taps, so interactable is switched together with alpha
        // in Create, EnuShow and Hide.
        canvasGroup->interactable = false;
    }
    FitScreenshot();
}

void KSUIResultShareBtn::Update() {
    // Fits again only when the screen size differs from the last one used, as after a rotation,
    // because a fit forces a full layout pass.
    if (hl::Screen::width() != fittedWidth_ || hl::Screen::height() != fittedHeight_) FitScreenshot();
}

void KSUIResultShareBtn::FitScreenshot() {
    // Stored before the early returns, so a fit that cannot be done is not tried again in each
    // frame.
    fittedWidth_ = hl::Screen::width();
    fittedHeight_ = hl::Screen::height();
    if (!screenshotRawImg) return;
    hl::Transform* frame = screenshotRawImg->transform().parent();
    auto* frameRt = frame ? frame->gameObject().GetComponent<hl::RectTransform>() : nullptr;
    auto* rawRt = screenshotRawImg->GetComponent<hl::RectTransform>();
    if (!frameRt || !rawRt || hl::Screen::width() <= 0) return;
    hl::EventSystem::LayoutAll();
    const float a = static_cast<float>(hl::Screen::height()) / static_cast<float>(hl::Screen::width());
    const float w = frameRt->size().x, h = frameRt->size().y;
    // With both anchors on the centre, sizeDelta is the picture's full size and does not depend on
    // the frame.
    rawRt->anchorMin = rawRt->anchorMax = {0.5f, 0.5f};
    // Covers the frame while keeping the screen's proportions. For a 1000 by 2000 screen a is 2: a
    // frame of 300 by 400 gives 300 by 600, and one of 200 by 500 gives 250 by 500. The test of w
    // comes first, so a frame without width causes no division by zero.
    rawRt->sizeDelta = (w > 0 && a > h / w) ? hl::Vector2(w, a * w) : hl::Vector2(h / a, h);
}

// OnEnable starts the picture cycle under this same name, so one StopRoutine in Hide ends either
// of them.
void KSUIResultShareBtn::Show() { StartRoutine(EnuShow(), "EnuShow"); }

hl::Routine KSUIResultShareBtn::EnuShow() {
    if (canvasGroup) canvasGroup->interactable = true;
    FadeIn(gameObject(), canvasGroup, 0.0f);
    transform().SetLocalScale({2, 2, 1});
    hl::Tween::Scale(gameObject(), {1, 1, 1}, 0.3f).SetEase(hl::Ease::OutBack);
    pictureIndex_ = 0;
    // Set before the endless cycle begins, so a cover at any later moment finds it and the cycle
    // can resume without the entry animation.
    cyclingPictures_ = true;
    co_await EnuCyclePictures();
}

// One picture a second from `pictureIndex_` on: the play pictures, then the death picture (-1).
hl::Routine KSUIResultShareBtn::EnuCyclePictures() {
    while (true) {
        KSGameManager* gm = KSGameManager::Instance;
        if (gm && screenshotRawImg) {
            // The count may exceed the number of slots, and the limit keeps the index inside the
            // array.
            const int count = std::min(gm->screenShotCount, KSGameManager::ScreenShotSlotCount);
            // A run without preview frames cycles the death picture alone.
            if (pictureIndex_ >= count) pictureIndex_ = -1;
            screenshotRawImg->texture = pictureIndex_ < 0
                                            ? gm->shareScreenShotTexture2D
                                            : gm->arrGifScreenShotTexture2D[static_cast<std::size_t>(pictureIndex_)];
            // From -1 this leads back to 0. With two play pictures the order is 0, 1, -1, 0; with
            // none, 0 is already past the end and the index returns to -1.
            pictureIndex_ += 1;
            if (pictureIndex_ >= count) pictureIndex_ = -1;
        }
        // Stands outside the null check, so the loop also yields when there is nothing to show.
        co_await hl::WaitForSeconds(1.0f);
    }
}

void KSUIResultShareBtn::OnEnable() {
    if (cyclingPictures_) StartRoutine(EnuCyclePictures(), "EnuShow");
}

void KSUIResultShareBtn::Hide() {
    // Cleared so that a later OnEnable does not bring the cycle back.
    cyclingPictures_ = false;
    StopRoutine("EnuShow");
    hl::Tween::Cancel(gameObject());
    // Lets go of the button's hold on the last picture; the game manager keeps its own.
    if (screenshotRawImg) screenshotRawImg->texture.reset();
    if (canvasGroup) {
        canvasGroup->alpha = 0;
        canvasGroup->interactable = false;
    }
}

void KSUIResultShareBtn::OnClick() {
    PlayClickNormal();
    const std::int64_t score = KSDataManager::Instance ? KSDataManager::Instance->GetCurrentScore() : 0;
    // The picture is the one taken when the character died.
    ShareThrough("Result", hl::ShareView::Sheet, ResultShareText(score),
                 KSGameManager::Instance ? KSGameManager::Instance->shareScreenShotTexture2D : nullptr, ShareTypeResult);
}

// ---- weekly top list ----

void KSUIResultLeaderboardItem::Create() {
    rankText = FindChildComponent<hl::Text>(*this, "Rank");
    nameText = FindChildComponent<hl::Text>(*this, "Name");
    scoreText = FindChildComponent<hl::Text>(*this, "Score");
}

void KSUIResultLeaderboardItem::SetUserData(const KSLeaderboardUserData& d) {
    if (rankText) rankText->SetText(KSGlobalFunctions::GetModifiedNumberText(d.rank));
    if (nameText) nameText->SetText(d.userName);
    if (scoreText) scoreText->SetText(KSGlobalFunctions::GetModifiedNumberText(d.score) + " points");
}

// Placeholder for a row that has no entry in the list, so old data does not stay visible.
void KSUIResultLeaderboardItem::SetEmpty() {
    if (rankText) rankText->SetText("-");
    if (nameText) nameText->SetText("Unknown");
    if (scoreText) scoreText->SetText("??? points");
}

void KSUIResultLeaderboardContainer::Create() {
    // All four slots exist before the lookup, so a missing row stays null at its index and the
    // others keep their rank.
    arrLeaderboardItem.assign(4, nullptr);
    for (int i = 0; i < 4; ++i) {
        auto* item = FindChildComponent<KSUIResultLeaderboardItem>(*this, "Item " + std::to_string(i));
        if (item) item->Create();
        arrLeaderboardItem[static_cast<std::size_t>(i)] = item;
    }
    gameObject().SetActive(false);
}

void KSUIResultLeaderboardContainer::Show() {
    gameObject().SetActive(true);
    UpdateItemData();
    transform().SetLocalScale({2, 2, 1});
    hl::Tween::Scale(gameObject(), {1, 1, 1}, 0.3f).SetEase(hl::Ease::OutBack);
}

// Copies the list as it is now into the rows; with two entries, rows 0 and 1 are filled and rows 2
// and 3 get the placeholder. The static empty list gives the reference something lasting to bind
// to when there is no data manager.
void KSUIResultLeaderboardContainer::UpdateItemData() {
    static const std::vector<KSLeaderboardUserData> none;
    const auto& list = KSDataManager::Instance ? KSDataManager::Instance->lLeaderboardGlobalTopUserDataWeekly : none;
    for (std::size_t i = 0; i < arrLeaderboardItem.size(); ++i) {
        if (!arrLeaderboardItem[i]) continue;
        if (i < list.size()) arrLeaderboardItem[i]->SetUserData(list[i]);
        else arrLeaderboardItem[i]->SetEmpty();
    }
}

void KSUIResultLeaderboardContainer::Hide() {
    hl::Tween::Cancel(gameObject());
    gameObject().SetActive(false);
}

std::string KSUIResultLeaderboardTitleBar::WeekRangeText(hl::DateTime today) {
    // Goes back by the number of the weekday to the day numbered 0. If today is the 18th with
    // number 3, the range runs from the 15th to the 22nd, so the end is the first day of the next
    // week.
    const hl::DateTime start = today.date().AddDays(-static_cast<int>(today.dayOfWeek()));
    const hl::DateTime end = start.AddDays(7);
    return hl::Localization::FormatMonthDay(start.year(), start.month(), start.day()) + " ~ " +
           hl::Localization::FormatMonthDay(end.year(), end.month(), end.day());
}

void KSUIResultLeaderboardTitleBar::Awake() {
    dateText = FindChildComponent<hl::Text>(*this, "Date");
    if (dateText) dateText->SetText(WeekRangeText(hl::Clock::Now()));
}

void KSUIResultLeaderboardBtn::OnClick() {
    PlayClickNormal();
    if (KSGameServiceManager::Instance) KSGameServiceManager::Instance->ShowLeaderboardScore();
}

// ---- the panel ----

void KSUIResultPanel::Bind(hl::FieldBinder& f) {
    f("bestScoreContainer", bestScoreContainer);
    f("currScoreContainer", currScoreContainer);
    f("continueContainer", continueContainer);
    f("smallShareBtn", smallShareBtn);
    f("lureContainer", lureContainer);
}

void KSUIResultPanel::Create() {
    KSUIScenePanel::Create();
    // The parts are given their start state here, invisible or switched off, before RevealChild
    // can show any of them.
    if (bestScoreContainer) bestScoreContainer->Create();
    if (currScoreContainer) currScoreContainer->Create();
    if (continueContainer) continueContainer->Create();
    if (lureContainer) lureContainer->Create();
    if (smallShareBtn) smallShareBtn->Create();
    if (hl::Transform* bg = transform().Find("Bg")) bgImg = bg->gameObject().GetComponent<hl::Image>();
    if (bgImg && KSUIContainer::Instance) bgImg->color = KSUIContainer::Instance->GetPanelBgColor();
}

void KSUIResultPanel::StartResultBeginState() {
    Show();
    if (lureContainer) lureContainer->StartResultBeginState();
    // Any earlier reveal stops before the step goes back to the start, or two routines would
    // advance the same revealStep_ and skip parts.
    StopRoutine("EnuShowChildren");
    revealStep_ = RevealLure;
    StartRoutine(EnuShowChildren(), "EnuShowChildren");
}

void KSUIResultPanel::OnEnable() {
    // Back from under a cover: the children not shown yet come on.
    if (revealStep_ != RevealDone) StartRoutine(EnuShowChildren(), "EnuShowChildren");
}

// Hides all parts, including those the reveal had not reached, so their Hide methods must cope
// with not having been shown.
void KSUIResultPanel::StartResultEndState() {
    Hide(true);
    StopRoutine("EnuShowChildren");
    // Without this, the next OnEnable would go on revealing parts of a screen that is closing.
    revealStep_ = RevealDone;
    if (bestScoreContainer) bestScoreContainer->Hide();
    if (currScoreContainer) currScoreContainer->Hide();
    if (continueContainer) continueContainer->Hide();
    if (smallShareBtn) smallShareBtn->Hide();
    if (lureContainer) lureContainer->Hide();
}

void KSUIResultPanel::Show() {
    KSUIScenePanel::Show();
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowSettingsBtn();
}

void KSUIResultPanel::Hide(bool removeShownScenePanelStack) {
    KSUIScenePanel::Hide(removeShownScenePanelStack);
    // The MRec advert has no widget in the lure area, so hiding the lure would not remove it.
    if (KSADMRecManager::Instance) KSADMRecManager::Instance->HideAd(false);
}

// Brings on one part. The score boxes get their width before their Show, stretched with the share
// lure and reduced otherwise, so they do not change size in view.
void KSUIResultPanel::RevealChild(int step) {
    const bool share = CurrentLure() == KSResultLureType::Share;
    auto width = [share](KSUIResultScoreContainer* box) {
        if (share) box->SetStretchedWidth();
        else box->SetReducedWidth();
        box->Show();
    };
    switch (step) {
        case RevealLure:
            if (lureContainer) lureContainer->Show();
            HL_TRACE("result_child", {{"child", "lure"}});
            break;
        case RevealBest:
            if (bestScoreContainer) width(bestScoreContainer);
            HL_TRACE("result_child", {{"child", "best"}});
            break;
        case RevealScore:
            if (currScoreContainer) width(currScoreContainer);
            HL_TRACE("result_child", {{"child", "score"}});
            break;
        case RevealContinue:
            if (continueContainer) continueContainer->Show();
            HL_TRACE("result_child", {{"child", "continue"}});
            break;
        case RevealShare:
            // With the share lure the big share button in the lure area takes its place.
            if (!share && smallShareBtn) {
                smallShareBtn->Show();
                HL_TRACE("result_child", {{"child", "share"}});
            }
            break;
        default: break;
    }
}

// Needs the Reveal steps to be consecutive numbers with RevealDone last. The one-frame wait
// belongs to a fresh start; after a cover the next part comes on at once.
hl::Routine KSUIResultPanel::EnuShowChildren() {
    if (revealStep_ == RevealLure) co_await hl::NextFrame();
    while (revealStep_ < RevealDone) {
        RevealChild(revealStep_);
        // Moves on before the wait, so a cover during the pause resumes with the next part and
        // does not repeat this one.
        revealStep_ += 1;
        if (revealStep_ < RevealDone) co_await hl::WaitForSeconds(ChildShowDuration);
    }
}

// The shared base KSUIResultScoreContainer has no entry; its two subclasses, which supply the
// target score, are registered instead. The share button and the top list also serve as lures.
HL_REGISTER_COMPONENT(KSUIResultBestScoreContainer);
HL_REGISTER_COMPONENT(KSUIResultCurrScoreContainer);
HL_REGISTER_COMPONENT(KSUIResultContinueCoinBtn);
HL_REGISTER_COMPONENT(KSUIResultContinueVideoADBtn);
HL_REGISTER_COMPONENT(KSUIResultToHomeBtn);
HL_REGISTER_COMPONENT(KSUIResultContinueContainer);
HL_REGISTER_COMPONENT(KSUIResultShareBtn);
HL_REGISTER_COMPONENT(KSUIResultLeaderboardItem);
HL_REGISTER_COMPONENT(KSUIResultLeaderboardContainer);
HL_REGISTER_COMPONENT(KSUIResultLeaderboardTitleBar);
HL_REGISTER_COMPONENT(KSUIResultLeaderboardBtn);
HL_REGISTER_COMPONENT(KSUIResultPanel);
HL_REGISTER_UI_METHOD(KSUIResultContinueCoinBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIResultContinueVideoADBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIResultToHomeBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIResultShareBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIResultLeaderboardBtn, OnClick);

}  // namespace game
