#pragma once
// The three advertising networks' SDKs as the game's adapters call them.
//
// Contract:
// - Every call and every event runs on the main thread. Loads never block: they complete later, in the
//   frame loop (before the frame renders), through the events below.
// - Events are plain callables the adapter sets ("subscribe") and clears ("unsubscribe"); an unset
//   event is not delivered. A reward event (main network's onAdRewarded, the alternative network's
//   "REWARDAPPROVED", the video network's Finished result) always comes before that show's close.
// - AdNetworks::Main()/Alt()/Video() are the desktop advert service unless a test set doubles.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/function.h"

namespace hl {

// ---- main network ----

struct AdRequest {
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> extras;
    std::vector<std::string> testDevices;

    // The value of an extra, empty when absent.
    std::string Extra(std::string_view key) const {
        for (const auto& [k, v] : extras)
            if (k == key) return v;
        return {};
    }
};

class AdRequestBuilder {
public:
    AdRequestBuilder& AddKeyword(std::string keyword) {
        request_.keywords.push_back(std::move(keyword));
        return *this;
    }
    AdRequestBuilder& AddExtra(std::string key, std::string value) {
        request_.extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    AdRequestBuilder& AddTestDevice(std::string id) {
        request_.testDevices.push_back(std::move(id));
        return *this;
    }
    AdRequest Build() const { return request_; }

private:
    AdRequest request_;
};

// Sizes in density-independent units.
struct AdSize {
    int width = 0;
    int height = 0;
    static constexpr AdSize Banner() { return {320, 50}; }
    static constexpr AdSize Leaderboard() { return {728, 90}; }
};

enum class AdPosition { Bottom, Top };

using AdEvent = Function<void()>;

// A banner or medium-rectangle view. Visible once loaded, until hidden.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    AdEvent onAdLoaded;
    AdEvent onAdFailedToLoad;
    AdEvent onAdLeavingApplication;
};

// A single-use interstitial.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    AdEvent onAdFailedToLoad;
    AdEvent onAdClosed;
    AdEvent onAdLeavingApplication;
};

// The network's one shared rewarded-video object.
class RewardBasedVideoAd {
public:
    virtual ~RewardBasedVideoAd() = default;
    virtual void LoadAd(const AdRequest& request, std::string_view adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    AdEvent onAdFailedToLoad;
    AdEvent onAdStarted;
    Function<void(int amount)> onAdRewarded;
    AdEvent onAdClosed;
    AdEvent onAdLeavingApplication;
};

class MainAdNetworkSdk {
public:
    virtual ~MainAdNetworkSdk() = default;
    virtual void Initialize(std::string_view appId) = 0;
    virtual std::unique_ptr<BannerView> CreateBannerView(std::string_view adUnitId, AdSize size, AdPosition position) = 0;
    // At (x, y) from the screen's top-left, in density-independent units.
    virtual std::unique_ptr<BannerView> CreateBannerView(std::string_view adUnitId, AdSize size, int x, int y) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(std::string_view adUnitId) = 0;
    virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
};

// ---- alternative network ----

// The alternative network sends events by name to the scene object registered as its listener; the
// component of that object that implements this receives them.
class AltAdNetworkListener {
public:
    virtual ~AltAdNetworkListener() = default;
    virtual void OnAltAdNetworkEvent(std::string_view eventName) = 0;
};

class AltAdNetworkSdk {
public:
    virtual ~AltAdNetworkSdk() = default;
    virtual void SetSdkKey(std::string_view key) = 0;
    virtual void Initialize() = 0;
    virtual void SetListener(std::string_view sceneObjectName) = 0;
    virtual void SetUserConsent(std::string_view consent) = 0;  // "true" / "false"
    virtual void PreloadInterstitial() = 0;
    virtual bool HasPreloadedInterstitial() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual void LoadRewardedInterstitial() = 0;
    virtual bool IsRewardedInterstitialReady() const = 0;
    virtual void ShowRewardedInterstitial() = 0;
};

// ---- video network ----

enum class VideoAdResult { Failed, Skipped, Finished };

class VideoAdNetworkSdk {
public:
    virtual ~VideoAdNetworkSdk() = default;
    virtual bool IsSupported() const = 0;
    virtual void InitializeGame(std::string_view gameId) = 0;
    virtual bool IsReady(std::string_view placement) const = 0;
    virtual void Show(std::string_view placement, Function<void(VideoAdResult)> onResult) = 0;
};

// ---- the networks in use ----

struct AdNetworks {
    static MainAdNetworkSdk& Main();
    static AltAdNetworkSdk& Alt();
    static VideoAdNetworkSdk& Video();
    // Test doubles; nullptr goes back to the desktop service. The caller keeps them alive while set.
    static void SetCurrent(MainAdNetworkSdk* main, AltAdNetworkSdk* alt, VideoAdNetworkSdk* video);
    // A fresh desktop service for a new run in the current engine: adverts dropped, settings re-read,
    // its own random stream seeded (never the game's).
    static void Restart(std::uint64_t seed);
    // True while a full-screen advert covers the game (it then takes every click and key).
    static bool FullScreenShown();
    // Screen point (pixels, origin bottom-left) of an advert control by path ("Ads/Close Btn",
    // "Ads/Countdown" while a rewarded video has yet to pay ...); false when no such control is on screen.
    static bool ControlScreenPoint(std::string_view path, float& x, float& y);
};

}  // namespace hl
