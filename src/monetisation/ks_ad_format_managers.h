#pragma once
// One manager per advert format. Each owns the ordered list of network adapters that serve its format,
// creates them one after another at start-up (EnuInit), picks the adapter for the next show by a
// rotation index, reports shows and clicks to analytics and, for full-screen formats, pauses the music
// and blocks touches while the advert is up. The rewarded-video manager pays its reward one frame after
// the close, and only when the network reported completion before it; nothing of a video is stored, so
// a crash between completion and close pays nothing.
//
// The ad manager adds the banner, medium-rectangle and interstitial managers at start-up unless
// remove-ads was bought; the rewarded-video manager is part of the scene whatever was bought. All
// managers and adapters live on that one scene object.
#include <vector>

#include "monetisation/ks_ad_types.h"
#include "platform/engine.h"

namespace game {

// The adapters of one format and the rotation over them.
struct KSADRotation {
    std::vector<KSADFrame*> lAdFrame;
    bool created = false;  // false: the start-up routine has not begun, the list is "absent"
    int showIndex = 0;

    // Moves showIndex to the first adapter (from showIndex on, wrapping) that has an advert of the
    // format; false after a full round of misses.
    template <typename Has>
    bool HasAd(Has&& has) {
        if (!created) return false;
        const int count = static_cast<int>(lAdFrame.size());
        for (int i = 0; i < count; ++i) {
            if (has(*lAdFrame[static_cast<std::size_t>(showIndex)])) return true;
            showIndex = (showIndex + 1) % count;
        }
        return false;
    }
    KSADFrame* Current() const {
        return lAdFrame.empty() ? nullptr : lAdFrame[static_cast<std::size_t>(showIndex)];
    }
    void Advance() {
        if (!lAdFrame.empty()) showIndex = (showIndex + 1) % static_cast<int>(lAdFrame.size());
    }
    bool Contains(const KSADFrame* frame) const;
    void Reset() {
        lAdFrame.clear();
        lAdFrame.reserve(3);
        created = true;
        showIndex = 0;
    }
};

// Which adapter serves network index i of a format, looked up on (or added to) the ad object.
KSADFrame* AdFrameForNetwork(hl::GameObject& adObject, int networkIndex);

class KSADBannerManager : public hl::SingletonComponent<KSADBannerManager> {
public:
    static constexpr float InitWait = 2.0f;
    static constexpr float RetryDelay = 3.0f;

    bool needShowNow = false;
    KSADRotation rotation;
    KSADFrame* shownADFrame = nullptr;
    KSAdPlacement adPlacement = KSAdPlacement::None;

    void Start() override;
    bool HasAd();
    void ShowAd(KSAdPlacement placement, float showDelay);
    void HideAd(bool hideAll);
    void OnAdLoaded(KSADFrame* frame);
    void OnAdFailedToLoad(KSADFrame* frame);
    void DidClick();
    // Start-up of the adapter list without waits (tests give their own adapters).
    void ShowBanner();

private:
    hl::Routine EnuInit();
    hl::Routine EnuShowAd(float showDelay);
};

// Size and top-left position of the medium rectangle in density-independent units.
struct KSADMRecGeometry {
    double AdScreenWidth = 300;
    double AdScreenHeight = 250;
    double AdPosX = 0;
    double AdPosY = 0;
};

class KSADMRecManager : public hl::SingletonComponent<KSADMRecManager> {
public:
    static constexpr double MaxAdScreenHeightRatio = 0.4;
    static constexpr float InitWait = 1.0f;

    bool needShowNow = false;
    double AdScreenWidth = 300;
    double AdScreenHeight = 250;
    double AdPosX = 0;
    double AdPosY = 0;
    KSADRotation rotation;
    KSADFrame* shownADFrame = nullptr;
    KSAdPlacement adPlacement = KSAdPlacement::None;

    static KSADMRecGeometry ComputeGeometry(int screenWidthPixels, int screenHeightPixels, float dpi);

    void Start() override;
    bool IsShown();
    bool HasAd();
    void ShowAd(KSAdPlacement placement, float showDelay);
    void HideAd(bool hideAll);
    void OnAdLoaded(KSADFrame* frame);
    void OnAdFailedToLoad(KSADFrame* frame);
    void DidClick();
    void ShowMRec();

private:
    hl::Routine EnuInit();
    hl::Routine EnuShowAd(float showDelay);
};

class KSADInterstitialManager : public hl::SingletonComponent<KSADInterstitialManager> {
public:
    static constexpr int MinShowRequestCount = 3;
    static constexpr float StandardFrequencyCap = 120.0f;
    static constexpr int NetworkCount = 3;

    KSADRotation rotation;
    KSADFrame* shownADFrame = nullptr;
    KSAdPlacement adPlacement = KSAdPlacement::None;
    int showRequestCount = 2;
    float lastAdShownTime = -30.0f;

    bool isShown() const { return isShown_; }
    int showCount() const { return showCount_; }

    // The frequency rule: false inside the cap after the last close or without an advert, else true
    // only once more than MinShowRequestCount requests came since the last show.
    static bool IsAvailable(float gameClock, float lastAdShownTime, bool hasAd, int showRequestCount);
    // Wait after creating the adapter of start-up round r.
    static float InitWaitAfterRound(int round) { return 30.0f + 120.0f * static_cast<float>(round); }

    void Start() override;
    bool HasAd();
    bool ShowIfAvailable(KSAdPlacement placement);
    bool IsAvailable();
    void ShowAd(KSAdPlacement placement);
    void DidShow() {}
    void DidClick();
    void DidClose();

private:
    hl::Routine EnuInit();
    hl::Routine EnuDidClose();
    bool isShown_ = false;
    int showCount_ = 0;
};

// Where the rewards that other screens own are paid. Each is set by the screen or store that owns the
// reward; an unset hook logs the payment it could not make.
struct KSAdRewardHooks {
    // Daily reward item `item` waits `reduceSeconds` less (save key "dailyRewardDate_<item>"); its
    // reminder moves to `reminderDelaySeconds`; the daily reward screen's item is told.
    hl::Function<void(int item, int reduceSeconds, int reminderDelaySeconds)> dailyRewardDelay;
};

class KSADRewardVideoManager : public hl::SingletonComponent<KSADRewardVideoManager> {
public:
    static constexpr int NetworkCount = 3;
    static constexpr float InitWait = 3.0f;
    static constexpr float BlockerSeconds = 3.0f;
    static inline KSAdRewardHooks hooks;

    KSADRotation rotation;
    KSADFrame* shownADFrame = nullptr;
    KSAdPlacement adPlacement = KSAdPlacement::None;
    KSAdRewardType rewardType = KSAdRewardType::None;
    bool isCompleted = false;

    bool isShown() const { return isShown_; }
    int showCount() const { return showCount_; }

    void Start() override;
    bool HasAd();
    void ShowAd(KSAdPlacement placement, KSAdRewardType type);
    void DidShow() {}
    void DidClick();
    void DidClose();
    void DidComplete(int amount);
    // What a completed video of this type pays (the coin rows draw with the game's random source).
    static void PayReward(KSAdRewardType type);

private:
    hl::Routine EnuInit();
    hl::Routine EnuDidClose();
    bool isShown_ = false;
    int showCount_ = 0;
};

// No network of this game serves app walls: the list stays empty, HasAd is false, ShowAd does nothing.
class KSADAppWallManager : public hl::SingletonComponent<KSADAppWallManager> {
public:
    KSADRotation rotation;
    KSADFrame* shownADFrame = nullptr;
    KSAdPlacement adPlacement = KSAdPlacement::None;
    bool isShown() const { return isShown_; }

    bool HasAd();
    void ShowAd(KSAdPlacement placement);
    void DidShow() {}
    void DidClick();
    void DidClose();

private:
    hl::Routine EnuDidClose();
    bool isShown_ = false;
};

}  // namespace game
