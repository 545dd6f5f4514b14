/*
 * One object plays three network SDKs, so a fixture can install the same instance for each and
 * read a single set of counters. Calls from the adapters are at most recorded, never answered;
 * readiness comes from flags that the test sets beforehand. Banner views and interstitials are
 * handed to the adapters as unique_ptr while raw pointers stay here, so that the test can fire
 * their callbacks. Those pointers dangle once an adapter drops its ad, which is why the totals
 * live in the network object.
 */
#pragma once
// Advert network doubles the tests drive by hand: every request is recorded, every event is fired by
// the test.
#include <memory>
#include <string>
#include <vector>

#include "platform/ad_networks.h"

namespace game::test {

struct FakeView : hl::BannerView {
    std::vector<hl::AdRequest> requests;
    bool shown = false, destroyed = false;
    int* requestCount = nullptr;  // counters that outlive the view, which its adapter owns
    int* destroyCount = nullptr;
    void LoadAd(const hl::AdRequest& r) override {
        requests.push_back(r);
        ++*requestCount;
    }
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    void Destroy() override {
        destroyed = true;
        ++*destroyCount;
    }
};

// LoadAd does not set loaded and Show does not clear it: both flags stay as they are until the
// test changes them, so a finished load has to be played by hand.
struct FakeInterstitial : hl::InterstitialAd {
    int loads = 0;
    bool loaded = false, shown = false;
    void LoadAd(const hl::AdRequest&) override { ++loads; }
    bool IsLoaded() const override { return loaded; }
    void Show() override { shown = true; }
    void Destroy() override {}
};

struct FakeRewardVideo : hl::RewardBasedVideoAd {
    int loads = 0;
    bool loaded = false, shown = false;
    void LoadAd(const hl::AdRequest&, std::string_view) override { ++loads; }
    bool IsLoaded() const override { return loaded; }
    void Show() override { shown = true; }
};

class FakeAdNetworks : public hl::MainAdNetworkSdk, public hl::AltAdNetworkSdk, public hl::VideoAdNetworkSdk {
public:
    // Main.
    std::vector<FakeView*> views;  // owned by the adapters: only while they keep them
    int viewRequests = 0, viewsDestroyed = 0;
    std::vector<FakeInterstitial*> interstitials;
    int interstitialsCreated = 0;
    FakeRewardVideo video;
    void Initialize(std::string_view) override {}
    std::unique_ptr<hl::BannerView> CreateBannerView(std::string_view, hl::AdSize, hl::AdPosition) override { return NewView(); }
    std::unique_ptr<hl::BannerView> CreateBannerView(std::string_view, hl::AdSize, int, int) override { return NewView(); }
    std::unique_ptr<hl::InterstitialAd> CreateInterstitial(std::string_view) override {
        auto i = std::make_unique<FakeInterstitial>();
        interstitials.push_back(i.get());
        ++interstitialsCreated;
        return i;
    }
    hl::RewardBasedVideoAd& RewardBasedVideo() override { return video; }

    // Alternative.
    std::string consent, listener;
    int altInterstitialLoads = 0, altRewardLoads = 0;
    bool altInterstitialReady = false, altRewardReady = false, altRewardShown = false;
    void SetSdkKey(std::string_view) override {}
    void Initialize() override {}
    void SetListener(std::string_view name) override { listener = std::string(name); }
    void SetUserConsent(std::string_view c) override { consent = std::string(c); }
    void PreloadInterstitial() override { ++altInterstitialLoads; }
    bool HasPreloadedInterstitial() const override { return altInterstitialReady; }
    void ShowInterstitial() override {}
    void LoadRewardedInterstitial() override { ++altRewardLoads; }
    bool IsRewardedInterstitialReady() const override { return altRewardReady; }
    void ShowRewardedInterstitial() override { altRewardShown = true; }

    // Video.
    bool videoReady = false;
    hl::Function<void(hl::VideoAdResult)> pendingResult;
    bool IsSupported() const override { return true; }
    void InitializeGame(std::string_view) override {}
    bool IsReady(std::string_view) const override { return videoReady; }
    // The result callback is stored instead of called, which leaves the moment and the outcome to
    // the test. A second Show replaces a callback that was not taken out.
    void Show(std::string_view, hl::Function<void(hl::VideoAdResult)> onResult) override { pendingResult = std::move(onResult); }

private:
    // Both counters have to be wired before the view is handed out, because LoadAd and Destroy
    // write through them without a null check.
    std::unique_ptr<hl::BannerView> NewView() {
        auto v = std::make_unique<FakeView>();
        v->requestCount = &viewRequests;
        v->destroyCount = &viewsDestroyed;
        views.push_back(v.get());
        return v;
    }
};

}  // namespace game::test
