#pragma once
// The three network adapters: each wraps one network's SDK (platform/ad_networks.h) so the format
// managers treat the networks alike. One adapter per network, on the ad scene object, shared by every
// format that uses it. Adapters load and reload adverts and report loads, failures, clicks (leaving the
// app, main network only), completions and closes back to the managers; completion always reaches the
// rewarded-video manager before that show's close. Identifiers come from the build settings
// ("Settings/Ads").
#include <memory>
#include <string>

#include "monetisation/ks_ad_types.h"
#include "platform/ad_networks.h"
#include "platform/engine.h"

namespace game {

// Identifiers of the three networks, read once from "Settings/Ads"; a missing or mistyped entry keeps
// its placeholder with one warning.
struct KSAdSettings {
    std::string mainAppId;
    std::string mainBannerPhoneId;
    std::string mainBannerTabletId;
    std::string mainMRecId;
    std::string mainInterstitialId;
    std::string mainRewardVideoId;
    std::string mainTestDeviceId;
    std::string altSdkKey;
    std::string videoGameId;

    static const KSAdSettings& Get();
    static KSAdSettings Parse(const std::string& text);
    static void Reload();
};

class KSADMainNetwork : public hl::SingletonComponent<KSADMainNetwork>, public KSADFrame {
public:
    static constexpr float RefetchDelay = 60.0f;

    std::unique_ptr<hl::BannerView> bannerView;
    hl::AdPosition BannerPosition = hl::AdPosition::Bottom;
    KSADStatus bannerStatus = KSADStatus::None;
    std::unique_ptr<hl::BannerView> mrecView;
    KSADStatus mrecStatus = KSADStatus::None;
    std::unique_ptr<hl::InterstitialAd> interstitial;
    hl::RewardBasedVideoAd* rewardBasedVideo = nullptr;
    std::string appId, bannerPhoneId, bannerTabletId, mrecId, interstitialId, rewardVideoId, testDeviceId;
    std::string bannerId;
    std::string strNPA = "1";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    std::string_view networkName() const override { return "main"; }

    void EnablePersonalizedAds() { strNPA = "0"; }
    void DisablePersonalizedAds() { strNPA = "1"; }
    // Keywords "game", "casual", "arcade", "puzzle", the extra "npa" and the test device; unbuilt.
    hl::AdRequestBuilder CreateAdBuilder() const;

    void CreateBanner() override;
    void FetchBanner() override;
    bool HasBanner() override { return bannerStatus == KSADStatus::LoadSuccess; }
    void ShowBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    void CreateMRec() override;
    void FetchMRec() override;
    bool HasMRec() override { return mrecStatus == KSADStatus::LoadSuccess; }
    void ShowMRec() override;
    void HideMRec() override;
    void DestroyMRec() override;
    void CreateInterstitial() override;
    void FetchInterstitial() override;
    bool HasInterstitial() override { return interstitial && interstitial->IsLoaded(); }
    void ShowInterstitial() override;
    void CreateRewardVideo() override;
    void FetchRewardVideo() override;
    bool HasRewardVideo() override { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }
    void ShowRewardVideo() override;

private:
    void Init();
    void ReleaseInterstitial();
    hl::Routine EnuFetchInterstitial(float delay);
    hl::Routine EnuFetchRewardVideo(float delay);
    bool initialised_ = false;
};

class KSADAltNetwork : public hl::SingletonComponent<KSADAltNetwork>, public KSADFrame, public hl::AltAdNetworkListener {
public:
    static constexpr const char* EventInterstitialHidden = "HIDDENINTER";
    static constexpr const char* EventRewardVideoClosed = "OnRewardVideoClosed";
    static constexpr const char* EventRewardApproved = "REWARDAPPROVED";

    void Start() override;
    std::string_view networkName() const override { return "alt"; }

    void EnablePersonalizedAds();
    void DisablePersonalizedAds();
    void OnAltAdNetworkEvent(std::string_view eventName) override;

    void CreateInterstitial() override { FetchInterstitial(); }
    void FetchInterstitial() override;
    bool HasInterstitial() override;
    void ShowInterstitial() override;
    void CreateRewardVideo() override { FetchRewardVideo(); }
    void FetchRewardVideo() override;
    bool HasRewardVideo() override;
    void ShowRewardVideo() override;

private:
    void Init();
    void OnInterstitialClosed();
    void OnRewardVideoClosed();
    bool initialised_ = false;
};

class KSADVideoNetwork : public hl::SingletonComponent<KSADVideoNetwork>, public KSADFrame {
public:
    std::string rewardZoneID = "rewardedVideo";
    std::string videoZoneID = "video";
    std::string gameId;

    void Awake() override;
    void Start() override;
    std::string_view networkName() const override { return "video"; }
    void EnablePersonalizedAds() {}
    void DisablePersonalizedAds() {}

    bool HasInterstitial() override;
    void ShowInterstitial() override;
    bool HasRewardVideo() override;
    void ShowRewardVideo() override;

private:
    void Init();
    bool initialised_ = false;
};

}  // namespace game
