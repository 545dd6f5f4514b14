/*
 * Connects three advert SDKs to the game's format managers: the adapters create, load and show
 * adverts when asked, and report closes, clicks and completed videos back to the manager of the
 * format. Identifiers come from the Settings/Ads text asset, which is parsed on first use and
 * cached, and each adapter sets its SDK up in an Init whose body runs once. Banner and rectangle
 * views carry a status that decides whether a show request displays, loads or waits. The main and
 * alternative networks load the next full-screen advert after a close, once the manager has been
 * told. Completion of a rewarded video only sets the manager's isCompleted flag; DidClose is a
 * separate call.
 */
#include "monetisation/ks_ad_networks.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "data/ks_data_manager.h"
#include "game/ks_const.h"
#include "monetisation/ks_ad_format_managers.h"

namespace game {

// ---- identifiers ----

namespace {

// The function-local static is built on the first call, so it does not depend on the order in
// which globals are initialised. An empty optional means the settings have not been read yet.
std::optional<KSAdSettings>& CachedAdSettings() {
    static std::optional<KSAdSettings> settings;
    return settings;
}

// Writes `out` only for a non-empty string, so the default the caller put there survives
// everything else. A bare number such as "gameId": 1234567 counts as missing. The contains test
// must come before the lookups: operator[] on a const json object needs an existing key.
void ReadId(const nlohmann::json& section, const char* sectionName, const char* key, std::string& out) {
    if (section.is_object() && section.contains(key) && section[key].is_string() && !section[key].get<std::string>().empty()) {
        out = section[key].get<std::string>();
        return;
    }
    hl::LogWarning("Settings/Ads: \"{}.{}\" is missing or not a string; using a placeholder.", sectionName, key);
}

// While there is no data manager the answer is false, so an early caller gets the non-personalised
// setting.
bool GDPRAccepted() { return KSDataManager::Instance && KSDataManager::Instance->IsGDPRAccepted(); }

}  // namespace

// Fills in every default first and then lets ReadId replace them one by one, so bad text or a
// partly filled file still gives a complete set.
KSAdSettings KSAdSettings::Parse(const std::string& text) {
    KSAdSettings s;
    s.mainAppId = s.mainBannerPhoneId = s.mainBannerTabletId = s.mainMRecId = s.mainInterstitialId =
        s.mainRewardVideoId = std::string(38, '0');
    s.mainTestDeviceId = std::string(36, '0');
    s.altSdkKey = std::string(86, '0');
    s.videoGameId = "0000000";
    // With exceptions switched off, malformed text gives a discarded value instead of a throw; the
    // next check catches it.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        hl::LogError("Settings/Ads is not a JSON object; the advert networks use placeholder identifiers.");
        return s;
    }
    // A named null value rather than a temporary: the reference `main` may bind to it and needs it
    // alive until the last read. A missing "main" section thus goes through ReadId as a non-object
    // and logs one warning for each of its seven keys.
    const nlohmann::json none;
    const nlohmann::json& main = j.contains("main") ? j["main"] : none;
    ReadId(main, "main", "appId", s.mainAppId);
    ReadId(main, "main", "bannerPhoneId", s.mainBannerPhoneId);
    ReadId(main, "main", "bannerTabletId", s.mainBannerTabletId);
    ReadId(main, "main", "mrecId", s.mainMRecId);
    ReadId(main, "main", "interstitialId", s.mainInterstitialId);
    ReadId(main, "main", "rewardVideoId", s.mainRewardVideoId);
    ReadId(main, "main", "testDeviceId", s.mainTestDeviceId);
    ReadId(j.contains("alt") ? j["alt"] : none, "alt", "sdkKey", s.altSdkKey);
    ReadId(j.contains("video") ? j["video"] : none, "video", "gameId", s.videoGameId);
    return s;
}

// A failed read is cached too: "{}" parses as an empty object, gives the defaults with nine
// warnings, and is not tried again until Reload.
const KSAdSettings& KSAdSettings::Get() {
    auto& cached = CachedAdSettings();
    if (!cached) {
        auto asset = hl::Resources::Load<hl::TextAsset>("Settings/Ads");
        if (!asset) hl::LogError("Settings/Ads could not be read; the advert networks use placeholder identifiers.");
        cached = Parse(asset ? asset->text : std::string("{}"));
    }
    return *cached;
}

// Destroys the cached object, so a reference obtained from Get must not be kept across this call.
// Identifiers that adapters copied in Awake stay as they were.
void KSAdSettings::Reload() { CachedAdSettings().reset(); }

// ---- main network ----

void KSADMainNetwork::Awake() {
    const KSAdSettings& ids = KSAdSettings::Get();
    appId = ids.mainAppId;
    bannerPhoneId = ids.mainBannerPhoneId;
    bannerTabletId = ids.mainBannerTabletId;
    mrecId = ids.mainMRecId;
    interstitialId = ids.mainInterstitialId;
    rewardVideoId = ids.mainRewardVideoId;
    testDeviceId = ids.mainTestDeviceId;
}

void KSADMainNetwork::Start() { Init(); }

// The managers create formats in the frame the adapter is added, before Start: set up on first use.
void KSADMainNetwork::Init() {
    if (initialised_) return;
    initialised_ = true;
    hl::AdNetworks::Main().Initialize(appId);
    // "1" asks for non-personalised adverts. CreateAdBuilder copies the value into each request,
    // so Init has to run before the first request is built.
    strNPA = GDPRAccepted() ? "0" : "1";
}

// The callbacks capture `this`, so they are detached before the adapter goes away. The rewarded
// video is only unhooked, not destroyed, because it belongs to the SDK and is merely pointed to
// here.
void KSADMainNetwork::OnDestroy() {
    DestroyBanner();
    DestroyMRec();
    ReleaseInterstitial();
    if (rewardBasedVideo) {
        rewardBasedVideo->onAdFailedToLoad = nullptr;
        rewardBasedVideo->onAdStarted = nullptr;
        rewardBasedVideo->onAdRewarded = nullptr;
        rewardBasedVideo->onAdClosed = nullptr;
        rewardBasedVideo->onAdLeavingApplication = nullptr;
        rewardBasedVideo = nullptr;
    }
}

hl::AdRequestBuilder KSADMainNetwork::CreateAdBuilder() const {
    hl::AdRequestBuilder builder;
    builder.AddKeyword("game").AddKeyword("casual").AddKeyword("arcade").AddKeyword("puzzle");
    builder.AddExtra("npa", strNPA);
    builder.AddTestDevice(testDeviceId);
    return builder;
}

void KSADMainNetwork::CreateBanner() {
    Init();
    // Identifier and size are chosen by the same test and must stay paired: tablets get the
    // leaderboard, other devices the standard banner.
    const bool tablet = KSConst::GetDeviceType() == KSDeviceType::Tablet;
    bannerId = tablet ? bannerTabletId : bannerPhoneId;
    const hl::AdSize size = tablet ? hl::AdSize::Leaderboard() : hl::AdSize::Banner();
    bannerView = hl::AdNetworks::Main().CreateBannerView(bannerId, size, BannerPosition);
    bannerView->onAdLoaded = [this] {
        bannerStatus = KSADStatus::LoadSuccess;  // first: the manager may show the view it reports
        if (KSADBannerManager::Instance) KSADBannerManager::Instance->OnAdLoaded(this);
    };
    bannerView->onAdFailedToLoad = [this] {
        bannerStatus = KSADStatus::LoadFail;  // first: the manager may show the view it reports
        if (KSADBannerManager::Instance) KSADBannerManager::Instance->OnAdFailedToLoad(this);
    };
    // Leaving the application is what counts as a click on the banner.
    bannerView->onAdLeavingApplication = [] {
        if (KSADBannerManager::Instance) KSADBannerManager::Instance->DidClick();
    };
}

// Does nothing without a view or while a request is running, so repeated calls do not stack up
// loads.
void KSADMainNetwork::FetchBanner() {
    if (!bannerView || bannerStatus == KSADStatus::Loading) return;
    bannerView->LoadAd(CreateAdBuilder().Build());
    bannerStatus = KSADStatus::Loading;
}

// The first call creates the view and starts a load but displays nothing; a call during loading
// changes nothing; a call after success displays the view. After a failure the call starts a new
// load instead.
void KSADMainNetwork::ShowBanner() {
    if (!bannerView) {
        CreateBanner();
        FetchBanner();
        return;
    }
    switch (bannerStatus) {
        case KSADStatus::Loading: break;
        case KSADStatus::LoadSuccess: bannerView->Show(); break;
        default: FetchBanner(); break;
    }
}

// Keeps the view and its status, so a later ShowBanner can display the loaded advert without a new
// request.
void KSADMainNetwork::HideBanner() {
    if (bannerView) bannerView->Hide();
}

// Detaches the callbacks before Destroy so that none can reach the adapter from a dying view. The
// status returns to None with the view, and the next ShowBanner starts from creation.
void KSADMainNetwork::DestroyBanner() {
    if (!bannerView) return;
    bannerView->onAdLoaded = nullptr;
    bannerView->onAdFailedToLoad = nullptr;
    bannerView->onAdLeavingApplication = nullptr;
    bannerView->Destroy();
    bannerView.reset();
    bannerStatus = KSADStatus::None;
}

// Takes size and position from the manager, so without one no view is made.
void KSADMainNetwork::CreateMRec() {
    Init();
    KSADMRecManager* mrec = KSADMRecManager::Instance;
    if (!mrec) return;
    // The casts cut off fractions: a height of 250.9 becomes 250. The geometry is fixed at
    // creation; later changes in the manager take effect only after DestroyMRec and a new
    // creation.
    const hl::AdSize size{static_cast<int>(mrec->AdScreenWidth), static_cast<int>(mrec->AdScreenHeight)};
    mrecView = hl::AdNetworks::Main().CreateBannerView(mrecId, size, static_cast<int>(mrec->AdPosX),
                                                       static_cast<int>(mrec->AdPosY));
    mrecView->onAdLoaded = [this] {
        mrecStatus = KSADStatus::LoadSuccess;  // first: the manager may show the view it reports
        if (KSADMRecManager::Instance) KSADMRecManager::Instance->OnAdLoaded(this);
    };
    mrecView->onAdFailedToLoad = [this] {
        mrecStatus = KSADStatus::LoadFail;  // first: the manager may show the view it reports
        if (KSADMRecManager::Instance) KSADMRecManager::Instance->OnAdFailedToLoad(this);
    };
    mrecView->onAdLeavingApplication = [] {
        if (KSADMRecManager::Instance) KSADMRecManager::Instance->DidClick();
    };
}

void KSADMainNetwork::FetchMRec() {
    if (!mrecView || mrecStatus == KSADStatus::Loading) return;
    mrecView->LoadAd(CreateAdBuilder().Build());
    mrecStatus = KSADStatus::Loading;
}

// Follows the same steps as ShowBanner. If CreateMRec made no view, FetchMRec returns at once and
// the next call tries again.
void KSADMainNetwork::ShowMRec() {
    if (!mrecView) {
        CreateMRec();
        FetchMRec();
        return;
    }
    switch (mrecStatus) {
        case KSADStatus::Loading: break;
        case KSADStatus::LoadSuccess: mrecView->Show(); break;
        default: FetchMRec(); break;
    }
}

void KSADMainNetwork::HideMRec() {
    if (mrecView) mrecView->Hide();
}

void KSADMainNetwork::DestroyMRec() {
    if (!mrecView) return;
    mrecView->onAdLoaded = nullptr;
    mrecView->onAdFailedToLoad = nullptr;
    mrecView->onAdLeavingApplication = nullptr;
    mrecView->Destroy();
    mrecView.reset();
    mrecStatus = KSADStatus::None;
}

void KSADMainNetwork::ReleaseInterstitial() {
    if (!interstitial) return;
    interstitial->onAdFailedToLoad = nullptr;
    interstitial->onAdClosed = nullptr;
    interstitial->onAdLeavingApplication = nullptr;
    interstitial->Destroy();
    interstitial.reset();
}

// Replaces any earlier interstitial, so calling this discards one that is already loaded.
void KSADMainNetwork::CreateInterstitial() {
    Init();
    ReleaseInterstitial();
    interstitial = hl::AdNetworks::Main().CreateInterstitial(interstitialId);
    interstitial->onAdFailedToLoad = [this] {
        // Stopping the routine by name first keeps a single retry pending, counted from the latest
        // failure.
        StopRoutine("EnuFetchInterstitial");
        StartRoutine(EnuFetchInterstitial(RefetchDelay), "EnuFetchInterstitial");
    };
    interstitial->onAdClosed = [this] {
        if (KSADInterstitialManager::Instance) KSADInterstitialManager::Instance->DidClose();
        FetchInterstitial();  // single use: a fresh one after every show
    };
    interstitial->onAdLeavingApplication = [] {
        if (KSADInterstitialManager::Instance) KSADInterstitialManager::Instance->DidClick();
    };
    // Loading starts only after the handlers are attached, so an early failure still schedules a
    // retry.
    interstitial->LoadAd(CreateAdBuilder().Build());
}

void KSADMainNetwork::FetchInterstitial() {
    // Cancels a waiting retry; otherwise its timer could fire later and throw away the
    // interstitial created here.
    StopRoutine("EnuFetchInterstitial");
    CreateInterstitial();
}

void KSADMainNetwork::ShowInterstitial() {
    if (interstitial) interstitial->Show();
}

hl::Routine KSADMainNetwork::EnuFetchInterstitial(float delay) {
    co_await hl::WaitForSeconds(delay);
    FetchInterstitial();
}

// Unlike the interstitial, the rewarded video is one object reused for every load, so the handlers
// are attached once here and FetchRewardVideo only issues a request.
void KSADMainNetwork::CreateRewardVideo() {
    Init();
    rewardBasedVideo = &hl::AdNetworks::Main().RewardBasedVideo();
    rewardBasedVideo->onAdFailedToLoad = [this] {
        StopRoutine("EnuFetchRewardVideo");
        StartRoutine(EnuFetchRewardVideo(RefetchDelay), "EnuFetchRewardVideo");
    };
    rewardBasedVideo->onAdStarted = [] {};
    // Records completion and ignores the reported amount; the manager acts on the flag when the
    // video closes.
    rewardBasedVideo->onAdRewarded = [](int) {
        if (KSADRewardVideoManager::Instance) KSADRewardVideoManager::Instance->isCompleted = true;
    };
    rewardBasedVideo->onAdClosed = [this] {
        if (KSADRewardVideoManager::Instance) KSADRewardVideoManager::Instance->DidClose();
        FetchRewardVideo();
    };
    rewardBasedVideo->onAdLeavingApplication = [] {
        if (KSADRewardVideoManager::Instance) KSADRewardVideoManager::Instance->DidClick();
    };
    FetchRewardVideo();
}

// Also ends a waiting retry, so that it does not request a second load.
void KSADMainNetwork::FetchRewardVideo() {
    StopRoutine("EnuFetchRewardVideo");
    if (rewardBasedVideo) rewardBasedVideo->LoadAd(CreateAdBuilder().Build(), rewardVideoId);
}

void KSADMainNetwork::ShowRewardVideo() {
    if (rewardBasedVideo) rewardBasedVideo->Show();
}

hl::Routine KSADMainNetwork::EnuFetchRewardVideo(float delay) {
    co_await hl::WaitForSeconds(delay);
    FetchRewardVideo();
}

// ---- alternative network ----

void KSADAltNetwork::Start() { Init(); }

// Called from Start and from both fetch methods, because a manager may fetch before Start has run.
void KSADAltNetwork::Init() {
    if (initialised_) return;
    initialised_ = true;
    hl::AltAdNetworkSdk& sdk = hl::AdNetworks::Alt();
    sdk.SetSdkKey(KSAdSettings::Get().altSdkKey);
    sdk.Initialize();
    sdk.SetListener(gameObject().name());
    // Consent is sent explicitly either way and read only this once; a later change has to go
    // through EnablePersonalizedAds or DisablePersonalizedAds.
    if (GDPRAccepted()) EnablePersonalizedAds();
    else DisablePersonalizedAds();
}

void KSADAltNetwork::EnablePersonalizedAds() { hl::AdNetworks::Alt().SetUserConsent("true"); }
void KSADAltNetwork::DisablePersonalizedAds() { hl::AdNetworks::Alt().SetUserConsent("false"); }

// Approval and close arrive as separate events, so approval only sets the flag and the close event
// alone calls DidClose. Other event names are ignored.
void KSADAltNetwork::OnAltAdNetworkEvent(std::string_view eventName) {
    if (eventName == EventInterstitialHidden) {
        OnInterstitialClosed();
    } else if (eventName == EventRewardVideoClosed) {
        OnRewardVideoClosed();
    } else if (eventName == EventRewardApproved) {
        if (KSADRewardVideoManager::Instance) KSADRewardVideoManager::Instance->isCompleted = true;
    }
}

void KSADAltNetwork::FetchInterstitial() {
    Init();
    hl::AdNetworks::Alt().PreloadInterstitial();
}
bool KSADAltNetwork::HasInterstitial() { return hl::AdNetworks::Alt().HasPreloadedInterstitial(); }
void KSADAltNetwork::ShowInterstitial() { hl::AdNetworks::Alt().ShowInterstitial(); }

// Tells the manager first, then preloads the advert for the next show.
void KSADAltNetwork::OnInterstitialClosed() {
    if (KSADInterstitialManager::Instance) KSADInterstitialManager::Instance->DidClose();
    FetchInterstitial();
}

void KSADAltNetwork::FetchRewardVideo() {
    Init();
    hl::AdNetworks::Alt().LoadRewardedInterstitial();
}
bool KSADAltNetwork::HasRewardVideo() { return hl::AdNetworks::Alt().IsRewardedInterstitialReady(); }
void KSADAltNetwork::ShowRewardVideo() { hl::AdNetworks::Alt().ShowRewardedInterstitial(); }

void KSADAltNetwork::OnRewardVideoClosed() {
    if (KSADRewardVideoManager::Instance) KSADRewardVideoManager::Instance->DidClose();
    FetchRewardVideo();
}

// ---- video network ----

void KSADVideoNetwork::Awake() {
    gameId = KSAdSettings::Get().videoGameId;
}

void KSADVideoNetwork::Start() { Init(); }

// On an unsupported platform the SDK is left uninitialised, and the flag set above prevents
// another attempt.
void KSADVideoNetwork::Init() {
    if (initialised_) return;
    initialised_ = true;
    if (hl::AdNetworks::Video().IsSupported()) hl::AdNetworks::Video().InitializeGame(gameId);
}

// This adapter requests no loads itself; it only asks whether the zone is ready. Init runs here
// because the question can come before Start.
bool KSADVideoNetwork::HasInterstitial() {
    Init();
    return hl::AdNetworks::Video().IsReady(videoZoneID);
}

void KSADVideoNetwork::ShowInterstitial() {
    // The result is ignored: a finished, skipped or failed advert each ends in DidClose.
    hl::AdNetworks::Video().Show(videoZoneID, [](hl::VideoAdResult) {
        if (KSADInterstitialManager::Instance) KSADInterstitialManager::Instance->DidClose();
    });
}

bool KSADVideoNetwork::HasRewardVideo() {
    Init();
    return hl::AdNetworks::Video().IsReady(rewardZoneID);
}

// One callback carries both completion and close, so the order of the two has to be made here.
void KSADVideoNetwork::ShowRewardVideo() {
    hl::AdNetworks::Video().Show(rewardZoneID, [](hl::VideoAdResult result) {
        KSADRewardVideoManager* manager = KSADRewardVideoManager::Instance;
        if (!manager) return;
        switch (result) {
            case hl::VideoAdResult::Finished:
                // Must precede DidClose, since the reward depends on completion being known at the
                // close.
                manager->isCompleted = true;
                manager->DidClose();
                break;
            // Closes without touching isCompleted, so a skipped or failed video does not report
            // completion.
            case hl::VideoAdResult::Skipped:
            case hl::VideoAdResult::Failed: manager->DidClose(); break;
        }
    });
}

HL_REGISTER_COMPONENT(KSADMainNetwork);
HL_REGISTER_COMPONENT(KSADAltNetwork);
HL_REGISTER_COMPONENT(KSADVideoNetwork);

}  // namespace game
