/*
 * Shows banners, medium rectangles, interstitials, rewarded videos and the app wall by taking the
 * current network adapter from a manager's rotation, showing it and advancing for the next
 * request. Banners and rectangles stay wanted through needShowNow, so a request made before the
 * adapter exists is completed by EnuInit. The other three formats pause the music and raise the
 * screen blocker before showing; DidClose undoes both one frame later. A rewarded video then also
 * pays its reward if DidComplete was called. The callbacks check shownADFrame or isShown_ first,
 * so late or repeated ones change nothing they should not.
 */
#include "monetisation/ks_ad_format_managers.h"

#include <algorithm>
#include <cmath>

#include "audio/ks_bgm_manager.h"
#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "game/ks_game_manager.h"
#include "monetisation/ks_ad_networks.h"
#include "services/ks_analytics_manager.h"
#include "ui/ks_ui_navi.h"
#include "ui/ks_ui_screen_block_btn.h"

namespace game {

namespace {

// Reuses a component already on the object, so asking twice for the same network gives the same
// pointer. KSADRotation::Contains relies on that when it compares addresses.
template <typename T>
T* FindOrAdd(hl::GameObject& object) {
    if (T* found = object.GetComponent<T>()) return found;
    return object.AddComponent<T>();
}

void PauseMusic() {
    if (KSBGMManager::Instance) KSBGMManager::Instance->Pause();
}
void ResumeMusic() {
    if (KSBGMManager::Instance) KSBGMManager::Instance->Play();
}
// Null when the manager is not in the scene, so callers test it before logging.
KSAnalyticsManager* Analytics() { return KSAnalyticsManager::Instance; }

// Round 0 adds the adapter at once; each manager waits its own time between rounds.
template <typename Create>
void CreateAdFrame(hl::GameObject& adObject, KSADRotation& rotation, int networkIndex, Create&& create) {
    // An unknown network index gives null and a repeated one gives an adapter already listed; both
    // leave the rotation unchanged. The adapter joins the list only after `create` has run on it.
    KSADFrame* frame = AdFrameForNetwork(adObject, networkIndex);
    if (!frame || rotation.Contains(frame)) return;
    create(*frame);
    rotation.lAdFrame.push_back(frame);
}

}  // namespace

bool KSADRotation::Contains(const KSADFrame* frame) const {
    return std::find(lAdFrame.begin(), lAdFrame.end(), frame) != lAdFrame.end();
}

// The index is a fixed network number, not a position in a rotation: the banner and the medium
// rectangle pass 2 for the main network, while the interstitial and the rewarded video step
// through the numbers. Managers on the same object share one adapter per network.
KSADFrame* AdFrameForNetwork(hl::GameObject& adObject, int networkIndex) {
    switch (networkIndex) {
        case 0: return FindOrAdd<KSADVideoNetwork>(adObject);
        case 1: return FindOrAdd<KSADAltNetwork>(adObject);
        case 2: return FindOrAdd<KSADMainNetwork>(adObject);
        default: return nullptr;
    }
}

// ---- banner ----

void KSADBannerManager::Start() { StartRoutine(EnuInit(), "EnuInit"); }

hl::Routine KSADBannerManager::EnuInit() {
    rotation.Reset();
    // One network: the main one.
    CreateAdFrame(gameObject(), rotation, 2, [](KSADFrame& f) { f.CreateBanner(); });
    // ShowAd may have come before any adapter was in the rotation, in which case ShowBanner
    // returned with needShowNow still set. The wish is honoured here at once, even if its delay is
    // still running; stopping that routine keeps it from showing again and advancing the rotation
    // twice.
    if (needShowNow && !shownADFrame) {
        StopRoutine("EnuShowAd");
        ShowBanner();
    }
    co_await hl::WaitForSeconds(InitWait);
}

bool KSADBannerManager::HasAd() {
    return rotation.HasAd([](KSADFrame& f) { return f.HasBanner(); });
}

// While a banner is up a new request is ignored, so the placement logged for clicks stays that of
// the request that brought it up. Before that, a newer request replaces the pending one and its
// delay.
void KSADBannerManager::ShowAd(KSAdPlacement placement, float showDelay) {
    if (shownADFrame) return;
    needShowNow = true;
    adPlacement = placement;
    StopRoutine("EnuShowAd");
    StartRoutine(EnuShowAd(showDelay), "EnuShowAd");
}

hl::Routine KSADBannerManager::EnuShowAd(float showDelay) {
    if (showDelay > 0) co_await hl::WaitForSeconds(showDelay);
    ShowBanner();
}

// Advancing after the pick makes the next show start from the following adapter; shownADFrame
// remembers this one for hiding and for the callbacks.
void KSADBannerManager::ShowBanner() {
    if (!rotation.created || rotation.lAdFrame.empty()) return;
    shownADFrame = rotation.Current();
    shownADFrame->ShowBanner();
    rotation.Advance();
}

// The pending routine is stopped first, or a delayed show would bring the banner back after it was
// hidden. With hideAll the banners of every adapter in the rotation are destroyed; otherwise the
// shown one is only hidden.
void KSADBannerManager::HideAd(bool hideAll) {
    StopRoutine("EnuShowAd");
    needShowNow = false;
    if (hideAll) {
        for (KSADFrame* f : rotation.lAdFrame) f->DestroyBanner();
    } else if (shownADFrame) {
        shownADFrame->HideBanner();
    }
    shownADFrame = nullptr;
}

// A load can finish long after the request, so needShowNow decides: still wanted, the shown
// adapter is displayed again; no longer wanted, whatever just loaded is hidden.
void KSADBannerManager::OnAdLoaded(KSADFrame* frame) {
    if (needShowNow) {
        // A view hidden after a failed load stays hidden when its retry loads: show it while wanted.
        if (frame && frame == shownADFrame) frame->ShowBanner();
        return;
    }
    // Nobody wants this banner any more.
    if (frame && frame != shownADFrame) frame->HideBanner();
    HideAd(false);
}

// A failure matters only while a banner is wanted. The retry goes through ShowBanner after
// RetryDelay, so it uses the adapter the rotation has since moved on to, which with a single
// network is the same one.
void KSADBannerManager::OnAdFailedToLoad(KSADFrame* frame) {
    if (!needShowNow) return;
    if (frame && frame != shownADFrame) frame->HideBanner();
    HideAd(false);
    // HideAd cleared the wish; the retry keeps the banner wanted.
    needShowNow = true;
    StopRoutine("EnuShowAd");
    StartRoutine(EnuShowAd(RetryDelay), "EnuShowAd");
}

// shownADFrame is kept, since HideAd still needs it; repeated clicks on one banner are therefore
// each logged.
void KSADBannerManager::DidClick() {
    if (!shownADFrame) return;
    if (auto* a = Analytics()) a->AdBannerClick(ToString(adPlacement));
}

// ---- medium rectangle ----

KSADMRecGeometry KSADMRecManager::ComputeGeometry(int screenWidthPixels, int screenHeightPixels, float dpi) {
    KSADMRecGeometry g;
    // nearbyint rounds halves to the even neighbour under the default rounding mode.
    double scale = std::nearbyint(static_cast<double>(dpi) / 160.0);
    if (scale < 1.0) scale = 1.0;  // a screen that reports no density is taken at one pixel per unit
    const double deviceWidth = screenWidthPixels / scale;
    const double deviceHeight = screenHeightPixels / scale;
    const double maxAdScreenHeight = deviceHeight * MaxAdScreenHeightRatio;
    // The advert's height cancels out of AdPosY, leaving deviceHeight * (1 -
    // MaxAdScreenHeightRatio): the top edge sits at a fixed share of the screen. An advert taller
    // than its allowed share makes the padding negative and reaches past the bottom edge.
    const double paddingBottom = maxAdScreenHeight - g.AdScreenHeight;
    g.AdPosY = deviceHeight - g.AdScreenHeight - paddingBottom;
    g.AdPosX = (deviceWidth - g.AdScreenWidth) * 0.5;
    return g;
}

void KSADMRecManager::Start() { StartRoutine(EnuInit(), "EnuInit"); }

hl::Routine KSADMRecManager::EnuInit() {
    // The geometry is stored before CreateMRec runs, so the position fields are already set when
    // the adapter is created. It is worked out once here and does not follow a later change of
    // screen size.
    const KSADMRecGeometry g = ComputeGeometry(hl::Screen::width(), hl::Screen::height(), hl::Screen::dpi());
    AdScreenWidth = g.AdScreenWidth;
    AdScreenHeight = g.AdScreenHeight;
    AdPosX = g.AdPosX;
    AdPosY = g.AdPosY;
    rotation.Reset();
    CreateAdFrame(gameObject(), rotation, 2, [](KSADFrame& f) { f.CreateMRec(); });
    if (needShowNow && !shownADFrame) {
        StopRoutine("EnuShowAd");
        ShowMRec();
    }
    co_await hl::WaitForSeconds(InitWait);
}

// A chosen adapter is not enough: its rectangle must also be loaded and still wanted.
bool KSADMRecManager::IsShown() { return shownADFrame && shownADFrame->HasMRec() && needShowNow; }

bool KSADMRecManager::HasAd() {
    return rotation.HasAd([](KSADFrame& f) { return f.HasMRec(); });
}

// Unlike the banner's, this does not return when one is already up: the placement is updated and
// the rotation's current adapter is shown again after the delay.
void KSADMRecManager::ShowAd(KSAdPlacement placement, float showDelay) {
    needShowNow = true;
    adPlacement = placement;
    StopRoutine("EnuShowAd");
    StartRoutine(EnuShowAd(showDelay), "EnuShowAd");
}

hl::Routine KSADMRecManager::EnuShowAd(float showDelay) {
    if (showDelay > 0) co_await hl::WaitForSeconds(showDelay);
    ShowMRec();
}

void KSADMRecManager::ShowMRec() {
    if (!rotation.created || rotation.lAdFrame.empty()) return;
    shownADFrame = rotation.Current();
    shownADFrame->ShowMRec();
    rotation.Advance();
}

void KSADMRecManager::HideAd(bool hideAll) {
    StopRoutine("EnuShowAd");
    needShowNow = false;
    if (hideAll) {
        for (KSADFrame* f : rotation.lAdFrame) f->DestroyMRec();
    } else if (shownADFrame) {
        shownADFrame->HideMRec();
    }
    shownADFrame = nullptr;
}

void KSADMRecManager::OnAdLoaded(KSADFrame* frame) {
    if (needShowNow) {
        if (frame && frame == shownADFrame) frame->ShowMRec();  // as the banner's
        return;
    }
    if (frame && frame != shownADFrame) frame->HideMRec();
    HideAd(false);
}

// HideAd clears needShowNow, so if the same adapter loads later, OnAdLoaded treats it as unwanted
// and hides it.
void KSADMRecManager::OnAdFailedToLoad(KSADFrame* frame) {
    if (!needShowNow) return;
    if (frame && frame != shownADFrame) frame->HideMRec();
    HideAd(false);  // no retry until the next ShowAd
}

void KSADMRecManager::DidClick() {
    if (!shownADFrame) return;
    if (auto* a = Analytics()) a->AdMRecClick(ToString(adPlacement));
}

// ---- interstitial ----

bool KSADInterstitialManager::IsAvailable(float gameClock, float lastShown, bool hasAd, int requestCount) {
    // Exactly StandardFrequencyCap seconds after the last advert is already allowed. The request
    // count must be above MinShowRequestCount, so the request that only reaches it is still
    // refused.
    if (gameClock - lastShown < StandardFrequencyCap) return false;
    if (!hasAd) return false;
    return requestCount > MinShowRequestCount;
}

void KSADInterstitialManager::Start() {
    isShown_ = false;
    showCount_ = 0;
    StartRoutine(EnuInit(), "EnuInit");
}

hl::Routine KSADInterstitialManager::EnuInit() {
    rotation.Reset();
    // A random start spreads first place among the networks, and the wrap visits each index once.
    // With three networks and a start of 2 the order is 2, 0, 1.
    int randIndex = hl::Random::Range(0, NetworkCount);
    for (int round = 0; round < NetworkCount; ++round) {
        CreateAdFrame(gameObject(), rotation, randIndex, [](KSADFrame& f) { f.CreateInterstitial(); });
        randIndex = (randIndex + 1) % NetworkCount;
        co_await hl::WaitForSeconds(InitWaitAfterRound(round));
    }
}

bool KSADInterstitialManager::HasAd() {
    return rotation.HasAd([](KSADFrame& f) { return f.HasInterstitial(); });
}

bool KSADInterstitialManager::ShowIfAvailable(KSAdPlacement placement) {
    // Counted before the test, so the present request is included and refused ones still bring the
    // next advert closer.
    ++showRequestCount;
    if (!IsAvailable()) return false;
    ShowAd(placement);
    return true;
}

bool KSADInterstitialManager::IsAvailable() {
    // The cap is tested before HasAd, so a capped request leaves the rotation where it was.
    if (hl::Time::time() - lastAdShownTime < StandardFrequencyCap) return false;
    return IsAvailable(hl::Time::time(), lastAdShownTime, HasAd(), showRequestCount);
}

void KSADInterstitialManager::ShowAd(KSAdPlacement placement) {
    if (!rotation.created || rotation.lAdFrame.empty()) return;
    PauseMusic();
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->ShowTransparent();
    shownADFrame = rotation.Current();
    shownADFrame->ShowInterstitial();
    isShown_ = true;
    adPlacement = placement;
    ++showCount_;
    // The count starts over with each advert shown, so the next one again needs more than
    // MinShowRequestCount requests.
    showRequestCount = 0;
    if (auto* a = Analytics()) a->AdInterstitialShow(ToString(placement));
    rotation.Advance();
}

void KSADInterstitialManager::DidClick() {
    if (!shownADFrame) return;
    // Cleared so that one show logs one click. DidClose goes by isShown_ instead, so a clicked
    // advert still closes normally.
    shownADFrame = nullptr;
    if (auto* a = Analytics()) a->AdInterstitialClick(ToString(adPlacement));
}

void KSADInterstitialManager::DidClose() {
    if (!isShown_) return;
    isShown_ = false;
    // The cap runs from the close, not from the show, so time spent watching does not count
    // towards it.
    lastAdShownTime = hl::Time::time();
    StartRoutine(EnuDidClose(), "EnuDidClose");
}

hl::Routine KSADInterstitialManager::EnuDidClose() {
    co_await hl::NextFrame();
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->Hide();
    ResumeMusic();
}

// ---- rewarded video ----

void KSADRewardVideoManager::Start() {
    isShown_ = false;
    showCount_ = 0;
    isCompleted = false;
    StartRoutine(EnuInit(), "EnuInit");
}

hl::Routine KSADRewardVideoManager::EnuInit() {
    rotation.Reset();
    int randIndex = hl::Random::Range(0, NetworkCount);
    for (int round = 0; round < NetworkCount; ++round) {
        CreateAdFrame(gameObject(), rotation, randIndex, [](KSADFrame& f) { f.CreateRewardVideo(); });
        randIndex = (randIndex + 1) % NetworkCount;
        co_await hl::WaitForSeconds(InitWait);
    }
}

bool KSADRewardVideoManager::HasAd() {
    return rotation.HasAd([](KSADFrame& f) { return f.HasRewardVideo(); });
}

void KSADRewardVideoManager::ShowAd(KSAdPlacement placement, KSAdRewardType type) {
    if (!rotation.created || rotation.lAdFrame.empty()) return;
    // Reclaiming memory before the video is the runtime's job on phones; nothing to do here.
    PauseMusic();
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->ShowForDuration(hl::Color(0, 0, 0, 0), BlockerSeconds);
    // The state of this show is set before ShowRewardVideo, so a callback arriving inside that
    // call already finds the right placement and reward type, and no completion left from an
    // earlier video.
    isCompleted = false;
    isShown_ = true;
    ++showCount_;
    adPlacement = placement;
    rewardType = type;
    shownADFrame = rotation.Current();
    if (auto* a = Analytics()) a->AdRewardVideoShow(ToString(placement), ToString(type));
    shownADFrame->ShowRewardVideo();
    rotation.Advance();
}

void KSADRewardVideoManager::DidComplete(int) { isCompleted = true; }

void KSADRewardVideoManager::DidClick() {
    if (!shownADFrame) return;
    if (auto* a = Analytics()) a->AdRewardVideoClick(ToString(adPlacement), ToString(rewardType));
    shownADFrame = nullptr;  // one click per show is logged
}

void KSADRewardVideoManager::DidClose() {
    if (!isShown_) return;
    isShown_ = false;
    // A rewarded video holds back interstitials too: their cap starts again when it closes.
    if (KSADInterstitialManager::Instance) KSADInterstitialManager::Instance->lastAdShownTime = hl::Time::time();
    StartRoutine(EnuDidClose(), "EnuDidClose");
}

// isCompleted is read only after the next frame begins, so a completion reported just after the
// close in the same frame still pays. A video left early restores the music and the screen but
// pays nothing.
hl::Routine KSADRewardVideoManager::EnuDidClose() {
    co_await hl::NextFrame();
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->Hide();
    ResumeMusic();
    if (!isCompleted) co_return;
    // Paid once: a second close finds isShown false and never gets here.
    isCompleted = false;
    PayReward(rewardType);
}

void KSADRewardVideoManager::PayReward(KSAdRewardType type) {
    HL_TRACE("ad", {{"what", "rewarded"}, {"format", "rewarded"}, {"reward", std::string(ToString(type))}});
    int coins = 0;
    switch (type) {
        case KSAdRewardType::Continue:
            // The video stands in for the price, so the continue costs 0 coins.
            if (KSGameManager::Instance) KSGameManager::Instance->ContinuePlayState(0);
            return;
        case KSAdRewardType::ShopCoin:
            // The upper bound of the integer draw is exclusive; the + 1 lets the maximum itself
            // come up.
            coins = hl::Random::Range(KSDataManager::MinRewardADShopCoinCount, KSDataManager::MaxRewardADShopCoinCount + 1);
            break;
        case KSAdRewardType::DailyRewardDelay_0:
        case KSAdRewardType::DailyRewardDelay_1:
        case KSAdRewardType::DailyRewardDelay_2: {
            static constexpr int reduce[] = {KSDataManager::DailyRewardAdReduceTime_0, KSDataManager::DailyRewardAdReduceTime_1,
                                             KSDataManager::DailyRewardAdReduceTime_2};
            static constexpr int delay[] = {KSDataManager::DailyRewardDelay_0, KSDataManager::DailyRewardDelay_1,
                                            KSDataManager::DailyRewardDelay_2};
            // Turns the reward type into an index from 0 to 2, so DailyRewardDelay_1 uses
            // reduce[1] and delay[1]. The three enumerators must stay consecutive and in the order
            // of both tables.
            const int item = static_cast<int>(type) - static_cast<int>(KSAdRewardType::DailyRewardDelay_0);
            if (hooks.dailyRewardDelay) hooks.dailyRewardDelay(item, reduce[item], delay[item]);
            else hl::LogWarning("No daily reward to shorten for item {}; the video's reward is lost.", item);
            return;
        }
        case KSAdRewardType::SuddenReward:
            coins = KSDataManager::Instance ? KSDataManager::Instance->currSuddenRewardADCoinCount : 0;
            break;
        default: return;
    }
    KSDataManager* data = KSDataManager::Instance;
    if (!data) return;
    // Only the shop and sudden rewards get this far. With zero coins the sound and the payment are
    // skipped, but the navigation bar is still refreshed.
    if (coins > 0) {
        if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundBuyCoin();
        data->AddCoin(coins, type == KSAdRewardType::ShopCoin ? "ad_shop" : "ad_sudden_reward");
    }
    // Read after AddCoin, so the total shown already includes the coins passed as the amount
    // added.
    if (KSUINaviCoinContainer::Instance) KSUINaviCoinContainer::Instance->SetCoinCount(data->GetCurrCoin(), coins);
}

// ---- app wall ----

bool KSADAppWallManager::HasAd() {
    return rotation.HasAd([](KSADFrame& f) { return f.HasAppWall(); });
}

// Follows the interstitial's sequence, but without a frequency cap, a request count or an
// analytics event for the show; only a click is logged.
void KSADAppWallManager::ShowAd(KSAdPlacement placement) {
    if (!rotation.created || rotation.lAdFrame.empty()) return;
    PauseMusic();
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->ShowTransparent();
    shownADFrame = rotation.Current();
    shownADFrame->ShowAppWall();
    isShown_ = true;
    adPlacement = placement;
    rotation.Advance();
}

void KSADAppWallManager::DidClick() {
    if (!shownADFrame) return;
    shownADFrame = nullptr;
    if (auto* a = Analytics()) a->AdAppWallClick(ToString(adPlacement));
}

// A repeated close stops at isShown_, so the blocker is not lowered and the music not restarted a
// second time.
void KSADAppWallManager::DidClose() {
    if (!isShown_) return;
    isShown_ = false;
    StartRoutine(EnuDidClose(), "EnuDidClose");
}

hl::Routine KSADAppWallManager::EnuDidClose() {
    co_await hl::NextFrame();
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->Hide();
    ResumeMusic();
}

HL_REGISTER_COMPONENT(KSADBannerManager);
HL_REGISTER_COMPONENT(KSADMRecManager);
HL_REGISTER_COMPONENT(KSADInterstitialManager);
HL_REGISTER_COMPONENT(KSADRewardVideoManager);
HL_REGISTER_COMPONENT(KSADAppWallManager);

}  // namespace game
