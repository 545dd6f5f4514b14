#pragma once
// The desktop advert service: one simulated back-end behind the three network SDKs. It serves the
// game's own house adverts with the latency, fill and failure of "Settings/AdsService", on the engine's
// unscaled frame time (a video still ends while the time scale is 0), with its own random stream so
// advert draws never shift the game's. Every answer is delivered in the frame loop, just before the
// frame renders. It draws what is on screen into the overlay draw list, above the game, and while a
// full-screen advert is up it takes every click and key (Escape, or Return and a pad's A, close it as its close
// button does).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ad_networks.h"
#include "platform/engine.h"
#include "platform/engine/draw2d.h"
#include "platform/local/ads/ad_service_settings.h"

namespace hl {

class DesktopAdService final : public MainAdNetworkSdk,
                               public AltAdNetworkSdk,
                               public VideoAdNetworkSdk,
                               public FramePhaseListener,
                               public InputEventFilter {
public:
    DesktopAdService();
    ~DesktopAdService() override;

    // Drops every advert, re-reads the settings, seeds the stream and attaches to the current engine.
    void Restart(std::uint64_t seed);
    void Restart(std::uint64_t seed, const AdServiceSettings& settings);
    void Detach();
    // Settings every later Restart(seed) uses in place of the file (tests); nullptr reads the file again.
    static void OverrideSettings(const AdServiceSettings* settings);

    // Main network.
    void Initialize(std::string_view appId) override;
    std::unique_ptr<BannerView> CreateBannerView(std::string_view adUnitId, AdSize size, AdPosition position) override;
    std::unique_ptr<BannerView> CreateBannerView(std::string_view adUnitId, AdSize size, int x, int y) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(std::string_view adUnitId) override;
    RewardBasedVideoAd& RewardBasedVideo() override;

    // Alternative network.
    void SetSdkKey(std::string_view key) override;
    void Initialize() override;
    void SetListener(std::string_view sceneObjectName) override;
    void SetUserConsent(std::string_view consent) override;
    void PreloadInterstitial() override;
    bool HasPreloadedInterstitial() const override;
    void ShowInterstitial() override;
    void LoadRewardedInterstitial() override;
    bool IsRewardedInterstitialReady() const override;
    void ShowRewardedInterstitial() override;

    // Video network.
    bool IsSupported() const override { return true; }
    void InitializeGame(std::string_view gameId) override;
    bool IsReady(std::string_view placement) const override;
    void Show(std::string_view placement, Function<void(VideoAdResult)> onResult) override;

    // Frame loop and input.
    void OnBeforeRender() override;
    void FilterInputEvents(std::vector<InputEvent>& events) override;
    // One service step of `dt` unscaled seconds, and the overlay drawn for it (tests and benchmarks).
    void Tick(double dt);

    bool fullScreenShown() const { return full_.active; }
    bool ControlScreenPoint(std::string_view path, float& x, float& y) const;
    const AdServiceSettings& settings() const { return settings_; }
    std::string_view altConsent() const { return altConsent_; }

    struct Impl;
    struct View;
    struct Inter;
    struct MainVideo;

private:
    enum class FullKind { Interstitial, Rewarded };
    // A load in flight or answered, for one advert object.
    struct Load {
        bool pending = false;
        bool loaded = false;
        double dueAt = 0;
        bool willFill = false;
        int promo = 0;
    };
    struct FullScreen {
        bool active = false;
        AdNetworkId network = AdNetworkId::Main;
        FullKind kind = FullKind::Interstitial;
        Inter* mainInterstitial = nullptr;  // the main network's object being shown
        int promo = 0;
        double elapsed = 0;
        bool completed = false;
        bool closeRequested = false;
        bool clickRequested = false;
        bool failedShow = false;  // the video network could not show: answers Failed at once
        Function<void(VideoAdResult)> videoResult;
    };

    double NextUnit();  // [0, 1)
    void Request(Load& load, AdNetworkId network, AdFormatId format, const AdRequest* request);
    bool Due(const Load& load) const { return load.pending && now_ + 1e-9 >= load.dueAt; }
    void DeliverDueLoads();
    void StepFullScreen(double dt);
    void BeginFullScreen(AdNetworkId network, FullKind kind, int promo);
    void CloseFullScreen();
    void DrawOverlay();
    void Click(AdNetworkId network, AdFormatId format, int promo, AdEvent* leavingApplication);
    void SendAltEvent(const char* name);
    double CloseAfter() const;
    bool CloseAllowed() const { return full_.active && full_.elapsed + 1e-9 >= CloseAfter(); }
    // Canvas rectangles of what is on screen.
    Rect ViewRect(const View& v) const;
    Rect FullArtRect() const;
    Rect CloseButtonRect() const;
    Rect CountdownRect() const;
    const Texture2D* Art(int promo, AdFormatId format) const;

    AdServiceSettings settings_;
    std::uint64_t state_ = 0;
    double now_ = 0;
    Engine* engine_ = nullptr;
    std::vector<View*> views_;
    std::vector<Inter*> interstitials_;
    std::unique_ptr<MainVideo> mainVideo_;
    Load mainVideoLoad_;
    Load altInterstitial_, altRewarded_;
    std::string altListener_ = "";
    std::string altConsent_ = "false";
    bool videoReady_[2] = {false, false};  // "video", "rewardedVideo"
    FullScreen full_;
    bool pointerPressedOnAd_ = false;
    std::array<bool, static_cast<std::size_t>(KeyCode::Count)> swallowKeyUp_{};
    std::vector<std::shared_ptr<Texture2D>> art_;  // per promotion: banner, mrec, full
    std::shared_ptr<Font> font_;
    char countdown_[16] = {};
};

// The service behind AdNetworks when no doubles are set.
DesktopAdService& DesktopAds();

}  // namespace hl
