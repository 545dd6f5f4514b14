#pragma once
// One manager per advert format. The ad manager adds the banner, medium-rectangle and
// interstitial managers at start-up unless remove-ads was bought.
#include "platform/engine.h"

namespace game {

class KSADBannerManager : public hl::SingletonComponent<KSADBannerManager> {
public:
    bool needShowNow = false;
    void HideAd(bool destroy);
};

class KSADMRecManager : public hl::SingletonComponent<KSADMRecManager> {
public:
    bool needShowNow = false;
    void HideAd(bool destroy);
};

class KSADInterstitialManager : public hl::SingletonComponent<KSADInterstitialManager> {
public:
    bool isShown() const { return isShown_; }

private:
    bool isShown_ = false;
};

class KSADRewardVideoManager : public hl::SingletonComponent<KSADRewardVideoManager> {
public:
    bool isShown() const { return isShown_; }
    // True when a network has a rewarded video ready.
    bool HasAd();
    // The result screen's continue-by-video advert.
    void ShowContinueVideo();

private:
    bool isShown_ = false;
};

}  // namespace game
