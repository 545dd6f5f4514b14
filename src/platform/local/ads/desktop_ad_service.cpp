/*
 * Plays three advert networks (main, alternative and video) inside the game, with seeded chance in
 * place of real servers. A request draws its outcome at once but only answers when the service
 * clock reaches its due time. Each frame Tick moves that clock, delivers due answers, steps the
 * full-screen advert and draws the overlay. All networks share the single full-screen slot
 * `full_`, so a show is refused while another is up. For that slot the input filter only notes
 * clicks and closes, and the next step acts on them. Restart has to run first: it loads the
 * settings and art and hooks the service into the engine.
 */
#include "platform/local/ads/desktop_ad_service.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

namespace hl {

namespace {

// The stride of `art_`: Restart pushes this many textures per promotion, in the order of
// kArtSuffix, and Art() indexes by it. A new format needs a suffix, a slot in ArtSlot and a new
// count together.
constexpr int kPromoFormats = 3;  // banner, medium rectangle, full screen
constexpr const char* kArtSuffix[kPromoFormats] = {"_Banner", "_MRec", "_Full"};
// Canvas units, not pixels, so the button keeps its share of the screen height at every
// resolution.
constexpr float kCloseButtonSize = 132.0f;
constexpr float kCloseButtonMargin = 36.0f;

// Interstitial and rewarded adverts share slot 2, which is why full-screen code can ask for the
// interstitial art whichever kind is showing.
int ArtSlot(AdFormatId format) {
    switch (format) {
        case AdFormatId::Banner: return 0;
        case AdFormatId::MRec: return 1;
        default: return 2;
    }
}

bool Inside(const Rect& r, Vector2 p) { return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height; }

// Canvas units covered by one pixel. The floor of 1 keeps a screen height of 0 from dividing by
// zero.
float CanvasPerPixel() { return kCanvasReferenceHeight / static_cast<float>(std::max(1, Screen::height())); }

// Density-independent units to pixels, as phones count them.
double PixelsPerUnit() { return std::max(1.0, std::nearbyint(static_cast<double>(Screen::dpi()) / 160.0)); }

}  // namespace

// ---- advert objects ----

struct DesktopAdService::View final : BannerView {
    // Not owned. The service's destructor sets it to null, so a banner that outlives the service
    // ignores loads and skips unregistering.
    DesktopAdService* service = nullptr;
    AdSize size;
    bool anchored = true;
    AdPosition position = AdPosition::Bottom;
    int x = 0, y = 0;
    bool isMRec = false;
    Load load;
    // Affects drawing and hit tests only: a hidden banner still loads and still gets its load
    // events.
    bool visible = true;
    bool destroyed = false;

    // The caller owns the banner and the service keeps a bare pointer to it, so the banner has to
    // take itself off the list before its memory goes.
    ~View() override {
        if (service) service->views_.erase(std::remove(service->views_.begin(), service->views_.end(), this), service->views_.end());
    }
    AdFormatId format() const { return isMRec ? AdFormatId::MRec : AdFormatId::Banner; }
    void LoadAd(const AdRequest& request) override {
        // A banner that already shows an advert may ask again. Request clears `loaded`, so the
        // banner disappears until the new answer arrives.
        if (!destroyed && service) service->Request(load, AdNetworkId::Main, format(), &request);
    }
    void Show() override { visible = true; }
    void Hide() override { visible = false; }
    // The object stays in `views_` until its destructor runs, so each loop over that list has to
    // test `destroyed`. Resetting the load drops a request in flight, and no event follows.
    void Destroy() override {
        destroyed = true;
        visible = false;
        load = {};
    }
};

struct DesktopAdService::Inter final : InterstitialAd {
    DesktopAdService* service = nullptr;
    Load load;
    bool destroyed = false;

    ~Inter() override {
        if (!service) return;
        service->interstitials_.erase(std::remove(service->interstitials_.begin(), service->interstitials_.end(), this),
                                      service->interstitials_.end());
        // The full-screen state points at the interstitial it came from in order to raise its
        // events. Clearing the pointer lets the advert run on and close without touching a dead
        // object.
        if (service->full_.mainInterstitial == this) service->full_.mainInterstitial = nullptr;
    }
    void LoadAd(const AdRequest& request) override {
        // An advert that is ready is kept: asking again before it is shown changes nothing, unlike
        // a banner, which reloads.
        if (destroyed || !service || load.loaded) return;
        service->Request(load, AdNetworkId::Main, AdFormatId::Interstitial, &request);
    }
    bool IsLoaded() const override { return !destroyed && load.loaded; }
    void Show() override {
        if (!IsLoaded() || !service || service->full_.active) return;
        load.loaded = false;  // single use
        service->BeginFullScreen(AdNetworkId::Main, FullKind::Interstitial, load.promo);
        // Set after BeginFullScreen, which resets the whole of `full_` and would wipe the pointer.
        service->full_.mainInterstitial = this;
    }
    // Destroying an interstitial while it is on screen does not take it down. The player still
    // closes it, but onAdClosed is no longer raised.
    void Destroy() override {
        destroyed = true;
        load = {};
        if (service && service->full_.mainInterstitial == this) service->full_.mainInterstitial = nullptr;
    }
};

// The network has one rewarded video object, so its load state lives in the service. The service
// owns this object, so `service` is used without a null test.
struct DesktopAdService::MainVideo final : RewardBasedVideoAd {
    DesktopAdService* service = nullptr;
    void LoadAd(const AdRequest& request, std::string_view) override {
        if (!service->mainVideoLoad_.loaded) service->Request(service->mainVideoLoad_, AdNetworkId::Main, AdFormatId::Rewarded, &request);
    }
    bool IsLoaded() const override { return service->mainVideoLoad_.loaded; }
    void Show() override {
        if (!IsLoaded() || service->full_.active) return;
        service->mainVideoLoad_.loaded = false;
        service->BeginFullScreen(AdNetworkId::Main, FullKind::Rewarded, service->mainVideoLoad_.promo);
    }
};

// ---- life ----

DesktopAdService::DesktopAdService() : settings_(AdServiceSettings::Defaults()), mainVideo_(std::make_unique<MainVideo>()) {
    mainVideo_->service = this;
    views_.reserve(8);
    interstitials_.reserve(8);
}

// Adverts still held by callers are cut loose here, otherwise their destructors would reach into
// lists that no longer exist.
DesktopAdService::~DesktopAdService() {
    for (View* v : views_) v->service = nullptr;
    for (Inter* i : interstitials_) i->service = nullptr;
}

void DesktopAdService::Detach() {
    // Unhooks only when the remembered engine is still the current one. A pointer to an engine
    // that has been replaced may be stale and is just forgotten.
    if (engine_ && Engine::HasCurrent() && &Engine::Current() == engine_) {
        engine_->RemovePhaseListener(this);
        Input::SetEventFilter(nullptr);
    }
    engine_ = nullptr;
}

namespace {
// Holds a copy of the settings, so the caller's object need not outlive the call to
// OverrideSettings.
std::optional<AdServiceSettings>& SettingsOverride() {
    static std::optional<AdServiceSettings> settings;
    return settings;
}
}  // namespace

// Takes effect at the next Restart that is given only a seed. Null goes back to the settings read
// from the resources.
void DesktopAdService::OverrideSettings(const AdServiceSettings* settings) {
    if (settings) SettingsOverride() = *settings;
    else SettingsOverride().reset();
}

void DesktopAdService::Restart(std::uint64_t seed) {
    Restart(seed, SettingsOverride() ? *SettingsOverride() : AdServiceSettings::Load());
}

// Puts clock, random stream, loads, handlers and screen state back to the start, so the same seed,
// settings and sequence of calls and frame times gives the same adverts again.
void DesktopAdService::Restart(std::uint64_t seed, const AdServiceSettings& settings) {
    Detach();
    settings_ = settings;
    state_ = seed ^ 0x6a09e667f3bcc908ULL;  // a stream apart from the game's, even for the same seed
    now_ = 0;
    // The callers own these objects, so they are made inert rather than deleted. They stay listed
    // but never load or draw again; the game has to create new ones.
    for (View* v : views_) v->Destroy();
    for (Inter* i : interstitials_) i->Destroy();
    mainVideoLoad_ = altInterstitial_ = altRewarded_ = {};
    // Handlers set before the restart are dropped, so events of the new run do not reach whoever
    // registered in the old one.
    mainVideo_->onAdFailedToLoad = nullptr;
    mainVideo_->onAdStarted = nullptr;
    mainVideo_->onAdRewarded = nullptr;
    mainVideo_->onAdClosed = nullptr;
    mainVideo_->onAdLeavingApplication = nullptr;
    altListener_.clear();
    altConsent_ = "false";
    // Neither video placement is ready again until the game calls InitializeGame.
    videoReady_[0] = videoReady_[1] = false;
    // Also drops the result callback of a video that was showing; it is not called.
    full_ = {};
    pointerPressedOnAd_ = false;
    swallowKeyUp_.fill(false);
    art_.clear();
    // Every texture gets an entry, even one that came back null, because Art() finds them by
    // position.
    for (const AdPromotion& p : settings_.promotions)
        for (const char* suffix : kArtSuffix) art_.push_back(Resources::Load<Texture2D>("Textures/Ads/" + p.art + suffix));
    if (!font_) font_ = Font::Default();
    CanvasDrawList::Overlay().Clear();
    // Without a current engine the service stays unhooked, and `engine_` keeps the null that
    // Detach left.
    if (Engine::HasCurrent()) {
        engine_ = &Engine::Current();
        engine_->AddPhaseListener(this);
        Input::SetEventFilter(this);
    }
}

double DesktopAdService::NextUnit() {
    // splitmix64: small, fast and the same on every platform.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

// Decides the whole outcome now and stores it in `load`; DeliverDueLoads publishes it later. The
// number of draws depends on the outcome, so adding or reordering a draw changes every later
// result for a given seed.
void DesktopAdService::Request(Load& load, AdNetworkId network, AdFormatId format, const AdRequest* request) {
    if (load.pending) return;  // one request in flight per advert object
    const AdLoadBehaviour& b = settings_.For(network, format);
    // With latencies of 0.5 to 1.5 seconds, a draw of 0.25 gives 0.75 seconds.
    const double latency = b.latencyMin + (b.latencyMax - b.latencyMin) * NextUnit();
    const bool failed = NextUnit() < b.failureRate;
    // Fill is drawn only for requests that did not fail. With a failure rate of 0.1 and a fill
    // rate of 0.8, about 72 in 100 requests (0.9 x 0.8) carry an advert.
    const bool filled = !failed && NextUnit() < b.fillRate;
    load.pending = true;
    // An advert that was ready stops being so at once, not when the new answer comes.
    load.loaded = false;
    load.willFill = filled;
    load.dueAt = now_ + latency;
    // With no promotions the index is 0. Art() then finds nothing and a plain colour is drawn, and
    // Click opens no page.
    load.promo = settings_.promotions.empty() ? 0 : static_cast<int>(NextUnit() * static_cast<double>(settings_.promotions.size()));
    if (Trace::enabled()) {
        nlohmann::json fields{{"what", "request"}, {"network", NameOf(network)}, {"format", NameOf(format)}};
        // The alternative network passes null here, as its calls carry no request data.
        if (request) {
            nlohmann::json extras = nlohmann::json::object();
            for (const auto& [k, v] : request->extras) extras[k] = v;
            fields["extras"] = std::move(extras);
            fields["keywords"] = request->keywords;
        }
        Trace::Write("ad", std::move(fields));
    }
}

// ---- main network ----

void DesktopAdService::Initialize(std::string_view) {}

std::unique_ptr<BannerView> DesktopAdService::CreateBannerView(std::string_view, AdSize size, AdPosition position) {
    auto v = std::make_unique<View>();
    v->service = this;
    v->size = size;
    v->anchored = true;
    v->position = position;
    // The list only borrows the banner, and its destructor removes it again. Ownership goes to the
    // caller with the return.
    views_.push_back(v.get());
    return v;
}

// Placed by its top-left corner, in density-independent units from the top left of the screen.
// Banners made this way count as medium rectangles, whatever their size, for load settings and
// art.
std::unique_ptr<BannerView> DesktopAdService::CreateBannerView(std::string_view, AdSize size, int x, int y) {
    auto v = std::make_unique<View>();
    v->service = this;
    v->size = size;
    v->anchored = false;
    v->x = x;
    v->y = y;
    v->isMRec = true;
    views_.push_back(v.get());
    return v;
}

std::unique_ptr<InterstitialAd> DesktopAdService::CreateInterstitial(std::string_view) {
    auto i = std::make_unique<Inter>();
    i->service = this;
    interstitials_.push_back(i.get());
    return i;
}

RewardBasedVideoAd& DesktopAdService::RewardBasedVideo() { return *mainVideo_; }

// ---- alternative network ----

void DesktopAdService::SetSdkKey(std::string_view) {}
void DesktopAdService::Initialize() {}
// The name of the game object that gets this network's events. It is looked up at every event, so
// the object may be created later or replaced.
void DesktopAdService::SetListener(std::string_view name) { altListener_ = std::string(name); }
void DesktopAdService::SetUserConsent(std::string_view consent) {
    altConsent_ = std::string(consent);
    HL_TRACE("ad", {{"what", "consent"}, {"network", "alt"}, {"consent", altConsent_}});
}
void DesktopAdService::PreloadInterstitial() {
    // A preload already under way is left alone by Request, so calling this repeatedly is
    // harmless.
    if (!altInterstitial_.loaded) Request(altInterstitial_, AdNetworkId::Alt, AdFormatId::Interstitial, nullptr);
}
bool DesktopAdService::HasPreloadedInterstitial() const { return altInterstitial_.loaded; }
void DesktopAdService::ShowInterstitial() {
    if (!altInterstitial_.loaded || full_.active) return;
    altInterstitial_.loaded = false;
    BeginFullScreen(AdNetworkId::Alt, FullKind::Interstitial, altInterstitial_.promo);
}
void DesktopAdService::LoadRewardedInterstitial() {
    if (!altRewarded_.loaded) Request(altRewarded_, AdNetworkId::Alt, AdFormatId::Rewarded, nullptr);
}
bool DesktopAdService::IsRewardedInterstitialReady() const { return altRewarded_.loaded; }
void DesktopAdService::ShowRewardedInterstitial() {
    if (!altRewarded_.loaded || full_.active) return;
    altRewarded_.loaded = false;
    BeginFullScreen(AdNetworkId::Alt, FullKind::Rewarded, altRewarded_.promo);
}

// Finds the first object with the listener's name that carries a listener component. If there is
// none, the event is traced and then dropped.
void DesktopAdService::SendAltEvent(const char* name) {
    HL_TRACE("ad", {{"what", "event"}, {"network", "alt"}, {"name", name}});
    AltAdNetworkListener* target = nullptr;
    for (GameObject* root : Scene::rootObjects()) {
        root->ForEachInHierarchy([&](GameObject& go) {
            // The walk has no early exit, so once a target is found the remaining objects are
            // skipped here.
            if (target || go.name() != altListener_) return;
            for (const auto& c : go.components())
                if (auto* l = dynamic_cast<AltAdNetworkListener*>(c.get())) target = l;
        });
        if (target) break;
    }
    // Called after the walk is over, so the listener may add or remove objects without disturbing
    // it.
    if (target) target->OnAltAdNetworkEvent(name);
}

// ---- video network ----

void DesktopAdService::InitializeGame(std::string_view) {
    // The video network has no load call: both placements are ready from initialisation on.
    videoReady_[0] = videoReady_[1] = true;
}

bool DesktopAdService::IsReady(std::string_view placement) const {
    if (placement == "video") return videoReady_[0];
    if (placement == "rewardedVideo") return videoReady_[1];
    return false;
}

void DesktopAdService::Show(std::string_view placement, Function<void(VideoAdResult)> onResult) {
    const bool rewarded = placement == "rewardedVideo";
    // An unknown placement, or a show while another advert is up, answers Failed at once, inside
    // this call.
    if ((!rewarded && placement != "video") || full_.active) {
        if (onResult) onResult(VideoAdResult::Failed);
        return;
    }
    // With no load step on this network, the promotion is picked at show time.
    const int promo = settings_.promotions.empty() ? 0 : static_cast<int>(NextUnit() * static_cast<double>(settings_.promotions.size()));
    BeginFullScreen(AdNetworkId::Video, rewarded ? FullKind::Rewarded : FullKind::Interstitial, promo);
    // Stored after BeginFullScreen, which would otherwise clear it.
    full_.videoResult = std::move(onResult);
    // A failed show answers in the next service step, never inside the caller's show.
    if (NextUnit() < settings_.videoShowFailureRate) {
        // The slot stays taken until the next step, but nothing is drawn and no time counts. The
        // close request makes that step report the failure.
        full_.failedShow = true;
        full_.closeRequested = true;
    }
}

// ---- full screen ----

void DesktopAdService::BeginFullScreen(AdNetworkId network, FullKind kind, int promo) {
    // Wipes everything left from the previous advert, so callers test `full_.active` first and set
    // their own extras (interstitial, result callback) afterwards.
    full_ = {};
    full_.active = true;
    full_.network = network;
    full_.kind = kind;
    full_.promo = promo;
    // A press made before the advert appeared must not count: the release of the tap that opened
    // it would otherwise click it.
    pointerPressedOnAd_ = false;
    HL_TRACE("ad", {{"what", "shown"}, {"network", NameOf(network)},
                    {"format", kind == FullKind::Rewarded ? "rewarded" : "interstitial"}});
}

double DesktopAdService::CloseAfter() const {
    // A video shorter than the skip delay can be closed at its end: a length of 3 with a delay of
    // 5 gives 3.
    if (full_.kind == FullKind::Rewarded) return std::min(settings_.videoSkipAfter, settings_.videoLength);
    return settings_.interstitialCloseAfter;
}

// The order is reward, click, close. When the video ends and the player closes it in the same
// frame, the game hears of the reward first.
void DesktopAdService::StepFullScreen(double dt) {
    if (!full_.active) return;
    if (!full_.failedShow) full_.elapsed += dt;
    // The tiny margin absorbs rounding in the summed frame times, so a total that lands a hair
    // under the length still pays in that frame.
    if (full_.kind == FullKind::Rewarded && !full_.completed && !full_.failedShow && full_.elapsed + 1e-9 >= settings_.videoLength) {
        // Set before any handler runs, so one advert pays once.
        full_.completed = true;
        HL_TRACE("ad", {{"what", "completed"}, {"network", NameOf(full_.network)}, {"format", "rewarded"}});
        // The reward always reaches the game before the close.
        if (full_.network == AdNetworkId::Main) {
            // Runs a copy, since the handler may replace or clear the stored one while it runs.
            Function<void(int)> rewarded = mainVideo_->onAdRewarded;
            if (rewarded) rewarded(1);
        } else if (full_.network == AdNetworkId::Alt) {
            SendAltEvent("REWARDAPPROVED");
        }
    }
    if (full_.clickRequested) {
        full_.clickRequested = false;
        // Stays null for the other networks, and for an interstitial destroyed while it was
        // showing; Click then raises no event.
        AdEvent* leaving = nullptr;
        if (full_.network == AdNetworkId::Main)
            leaving = full_.kind == FullKind::Rewarded ? &mainVideo_->onAdLeavingApplication
                                                       : (full_.mainInterstitial ? &full_.mainInterstitial->onAdLeavingApplication : nullptr);
        Click(full_.network, full_.kind == FullKind::Rewarded ? AdFormatId::Rewarded : AdFormatId::Interstitial, full_.promo, leaving);
    }
    // The handlers above run game code that may have restarted the service, so `active` is tested
    // again.
    if (full_.active && full_.closeRequested) CloseFullScreen();
}

// Copies out what the callbacks need and frees the slot before calling them. A game that shows its
// next advert from the close event finds the slot empty, and that new advert is not wiped on
// return.
void DesktopAdService::CloseFullScreen() {
    const AdNetworkId network = full_.network;
    const FullKind kind = full_.kind;
    const bool completed = full_.completed;
    const bool failedShow = full_.failedShow;
    Inter* inter = full_.mainInterstitial;
    Function<void(VideoAdResult)> result = std::move(full_.videoResult);
    full_ = {};
    HL_TRACE("ad", {{"what", failedShow ? "failed" : "closed"}, {"network", NameOf(network)},
                    {"format", kind == FullKind::Rewarded ? "rewarded" : "interstitial"}, {"completed", completed}});
    switch (network) {
        case AdNetworkId::Main: {
            // A copy again: the handler may destroy the interstitial that holds the original.
            AdEvent closed = kind == FullKind::Rewarded ? mainVideo_->onAdClosed : (inter ? inter->onAdClosed : AdEvent{});
            if (closed) closed();
            break;
        }
        case AdNetworkId::Alt: SendAltEvent(kind == FullKind::Rewarded ? "OnRewardVideoClosed" : "HIDDENINTER"); break;
        case AdNetworkId::Video:
            if (result) result(failedShow ? VideoAdResult::Failed : completed ? VideoAdResult::Finished : VideoAdResult::Skipped);
            break;
        default: break;
    }
}

// Banner clicks arrive straight from the input filter, full-screen clicks from StepFullScreen. The
// promotion index is checked before use, because it is 0 even when the list is empty.
void DesktopAdService::Click(AdNetworkId network, AdFormatId format, int promo, AdEvent* leavingApplication) {
    HL_TRACE("ad", {{"what", "clicked"}, {"network", NameOf(network)}, {"format", NameOf(format)}});
    if (promo >= 0 && promo < static_cast<int>(settings_.promotions.size()))
        Application::OpenURL(settings_.promotions[static_cast<std::size_t>(promo)].url);
    // Only the main network tells the game that the player left for the advert.
    if (network == AdNetworkId::Main && leavingApplication && *leavingApplication) {
        AdEvent leaving = *leavingApplication;
        leaving();
    }
}

// ---- frame loop ----

void DesktopAdService::OnBeforeRender() { Tick(Time::unscaledDeltaTime()); }

// Loads come before drawing, so a banner answered in this frame is also drawn in it. The time
// passed in is unscaled, so adverts keep running while the game's own time stands still.
void DesktopAdService::Tick(double dt) {
    now_ += dt;
    DeliverDueLoads();
    StepFullScreen(dt);
    DrawOverlay();
}

// Banners are served first, then interstitials, the main video and the alternative network. The
// search starts afresh after each answer because a handler may have changed the lists. At most 64
// answers go out per frame, so a handler that reloads with no latency cannot hold the frame for
// ever; the rest wait for the next one.
void DesktopAdService::DeliverDueLoads() {
    // Each answer may create, destroy or reload advert objects: find one due load at a time.
    for (int guard = 0; guard < 64; ++guard) {
        Load* load = nullptr;
        AdNetworkId network = AdNetworkId::Main;
        AdFormatId format = AdFormatId::Banner;
        View* view = nullptr;
        Inter* inter = nullptr;
        for (View* v : views_)
            if (!v->destroyed && Due(v->load)) {
                view = v;
                load = &v->load;
                format = v->format();
                break;
            }
        if (!load)
            for (Inter* i : interstitials_)
                if (!i->destroyed && Due(i->load)) {
                    inter = i;
                    load = &i->load;
                    format = AdFormatId::Interstitial;
                    break;
                }
        if (!load && Due(mainVideoLoad_)) load = &mainVideoLoad_, format = AdFormatId::Rewarded;
        if (!load && Due(altInterstitial_)) load = &altInterstitial_, network = AdNetworkId::Alt, format = AdFormatId::Interstitial;
        if (!load && Due(altRewarded_)) load = &altRewarded_, network = AdNetworkId::Alt, format = AdFormatId::Rewarded;
        if (!load) return;

        // Cleared before any event, since Request ignores a load that is pending: neither a
        // handler's reload nor the retry below would start otherwise.
        load->pending = false;
        load->loaded = load->willFill;
        HL_TRACE("ad", {{"what", load->loaded ? "loaded" : "failed"}, {"network", NameOf(network)}, {"format", NameOf(format)}});
        if (network == AdNetworkId::Alt) {
            // The alternative SDK retries a failed preload by itself after a while.
            if (!load->loaded) {
                Request(*load, network, format, nullptr);
                // Added to the normal latency: a draw of 0.75 seconds means the retry answers
                // 30.75 seconds from now.
                load->dueAt += 30.0;
            }
            continue;
        }
        // Held as a copy, so the handler may destroy the advert it belongs to. Only banners hear
        // of success; for interstitials and videos the game asks IsLoaded.
        AdEvent event;
        if (view) event = load->loaded ? view->onAdLoaded : view->onAdFailedToLoad;
        else if (inter) event = load->loaded ? AdEvent{} : inter->onAdFailedToLoad;
        else if (!load->loaded) event = mainVideo_->onAdFailedToLoad;
        if (event) event();
    }
}

// ---- drawing ----

Rect DesktopAdService::ViewRect(const View& v) const {
    const Vector2 canvas = CanvasSize();
    // Density-independent units to canvas units, by way of whole pixels per unit: 320 dpi gives 2,
    // and anything below 160 dpi still gives 1.
    const float k = static_cast<float>(PixelsPerUnit()) * CanvasPerPixel();
    const float w = static_cast<float>(v.size.width) * k, h = static_cast<float>(v.size.height) * k;
    if (v.anchored) {
        const float y = v.position == AdPosition::Bottom ? 0.0f : canvas.y - h;
        return {(canvas.x - w) * 0.5f, y, w, h};
    }
    // The canvas counts up from the bottom while `y` counts down from the top. On a canvas 1000
    // high with k = 2, y = 100 and a height of 250 give 1000 - 200 - 500 = 300 for the lower edge.
    return {static_cast<float>(v.x) * k, canvas.y - static_cast<float>(v.y) * k - h, w, h};
}

// The largest centred rectangle with the art's proportions. A 9:16 picture on a 1600 by 900 canvas
// would be about 2844 high at full width, so the height becomes 900 and the width 506.25. Without
// art, 9:16 is assumed.
Rect DesktopAdService::FullArtRect() const {
    const Vector2 canvas = CanvasSize();
    const Texture2D* art = Art(full_.promo, AdFormatId::Interstitial);
    const float aspect = art && art->height > 0 ? static_cast<float>(art->width) / static_cast<float>(art->height) : 9.0f / 16.0f;
    float w = canvas.x, h = w / aspect;
    if (h > canvas.y) {
        h = canvas.y;
        w = h * aspect;
    }
    return {(canvas.x - w) * 0.5f, (canvas.y - h) * 0.5f, w, h};
}

Rect DesktopAdService::CloseButtonRect() const {
    const Vector2 canvas = CanvasSize();
    return {canvas.x - kCloseButtonSize - kCloseButtonMargin, canvas.y - kCloseButtonSize - kCloseButtonMargin, kCloseButtonSize,
            kCloseButtonSize};
}

Rect DesktopAdService::CountdownRect() const {
    // The seconds a rewarded video still runs before it pays, in the corner opposite the close button.
    return {kCloseButtonMargin, CloseButtonRect().y, kCloseButtonSize, kCloseButtonSize};
}

// Promotion 2 as a medium rectangle is entry 2 x 3 + 1 = 7. An index past the end gives null, and
// callers draw without a picture.
const Texture2D* DesktopAdService::Art(int promo, AdFormatId format) const {
    const std::size_t i = static_cast<std::size_t>(promo * kPromoFormats + ArtSlot(format));
    return i < art_.size() ? art_[i].get() : nullptr;
}

void DesktopAdService::DrawOverlay() {
    CanvasDrawList& list = CanvasDrawList::Overlay();
    // Pixels per canvas unit, the inverse of CanvasPerPixel, so what is drawn and what is
    // hit-tested line up.
    list.BeginFrame(static_cast<float>(std::max(1, Screen::height())) / kCanvasReferenceHeight);
    for (const View* v : views_) {
        // FilterInputEvents and ControlScreenPoint use the same conditions; change them together,
        // or clicks will land on banners that are not drawn.
        if (v->destroyed || !v->visible || !v->load.loaded) continue;
        const Rect r = ViewRect(*v);
        if (const Texture2D* art = Art(v->load.promo, v->format())) list.AddRawImage(art, r);
        else list.AddImage(nullptr, r, Color(0.15f, 0.2f, 0.35f, 1));
    }
    if (!full_.active || full_.failedShow) return;
    const Vector2 canvas = CanvasSize();
    list.AddImage(nullptr, {0, 0, canvas.x, canvas.y}, Color(0.02f, 0.02f, 0.05f, 1));
    const Rect art = FullArtRect();
    if (const Texture2D* t = Art(full_.promo, AdFormatId::Interstitial)) list.AddRawImage(t, art);
    TextStyle centred;
    centred.align = TextAlign::MiddleCenter;
    centred.horizontalOverflow = HorizontalOverflow::Overflow;
    centred.verticalOverflow = VerticalOverflow::Overflow;
    const Rect close = CloseButtonRect();
    if (full_.kind == FullKind::Rewarded) {
        // Progress along the bottom and the seconds left in the corner.
        const double length = std::max(settings_.videoLength, 0.1);
        const float progress = static_cast<float>(std::clamp(full_.elapsed / length, 0.0, 1.0));
        list.AddImage(nullptr, {0, 0, canvas.x, 18}, Color(1, 1, 1, 0.25f));
        list.AddImage(nullptr, {0, 0, canvas.x * progress, 18}, Color(1.0f, 0.8f, 0.2f, 1));
        if (!full_.completed) {
            // Rounds up, so a 15-second video shows 15 at the start and 1 through its last second.
            // The small margin stops a rounding error from showing one second too many.
            const int left = static_cast<int>(std::ceil(length - full_.elapsed - 1e-9));
            std::snprintf(countdown_, sizeof countdown_, "%d", std::max(left, 0));
            const Rect badge = CountdownRect();
            list.AddImage(nullptr, badge, Color(0, 0, 0, 0.6f));
            if (font_) list.AddText(font_.get(), countdown_, badge, 64, Color::White(), centred);
        }
    }
    // The button is drawn under the same test that lets input close the advert.
    if (CloseAllowed()) {
        list.AddImage(nullptr, close, Color(0, 0, 0, 0.6f));
        if (font_) list.AddText(font_.get(), "X", close, 72, Color::White(), centred);
    }
}

// ---- input ----

void DesktopAdService::FilterInputEvents(std::vector<InputEvent>& events) {
    const float k = CanvasPerPixel();
    auto keep = [&](const InputEvent& ev) -> bool {
        const auto key = static_cast<std::size_t>(ev.key);
        // Tested before the full-screen state, because the key may be released after the advert
        // has closed; the game would then see a release without its press.
        if (ev.type == InputEventType::KeyUp && key < swallowKeyUp_.size() && swallowKeyUp_[key]) {
            swallowKeyUp_[key] = false;  // the press went to the advert, so does its release
            return false;
        }
        const Vector2 p{ev.position.x * k, ev.position.y * k};
        if (full_.active) {
            switch (ev.type) {
                case InputEventType::KeyDown:
                    if (key < swallowKeyUp_.size()) swallowKeyUp_[key] = true;
                    // Return (a pad's A) presses the close button, the advert's only key-reachable button.
                    if ((ev.key == KeyCode::Escape || ev.key == KeyCode::Return) && CloseAllowed())
                        full_.closeRequested = true;
                    return false;
                case InputEventType::KeyUp: return true;  // a key pressed before the advert came up
                // A click or close needs both press and release while the advert is up. Where the
                // press landed does not matter, only the release.
                case InputEventType::PointerDown: pointerPressedOnAd_ = true; return false;
                case InputEventType::PointerUp:
                    if (pointerPressedOnAd_) {
                        // The button comes first because it can lie over the art. A release on it
                        // before closing is allowed does nothing, rather than opening the advert.
                        if (Inside(CloseButtonRect(), p)) {
                            if (CloseAllowed()) full_.closeRequested = true;
                        } else if (Inside(FullArtRect(), p)) {
                            full_.clickRequested = true;
                        }
                    }
                    pointerPressedOnAd_ = false;
                    return false;
                default: return false;
            }
        }
        // Keys and pointer moves go past banners to the game; only presses and releases can be
        // taken.
        if (ev.type != InputEventType::PointerDown && ev.type != InputEventType::PointerUp) return true;
        for (View* v : views_) {
            if (v->destroyed || !v->visible || !v->load.loaded || !Inside(ViewRect(*v), p)) continue;
            // The loop ends right after this call, so a handler that destroys the banner or
            // creates others does not upset it.
            if (ev.type == InputEventType::PointerUp) Click(AdNetworkId::Main, v->format(), v->load.promo, &v->onAdLeavingApplication);
            return false;  // the banner sits above the game
        }
        return true;
    };
    events.erase(std::remove_if(events.begin(), events.end(), [&](const InputEvent& ev) { return !keep(ev); }), events.end());
}

// Gives the centre of a control in screen pixels, from the same rectangles used for drawing and
// hit tests. When the control is not up it returns false and leaves `x` and `y` as they were.
bool DesktopAdService::ControlScreenPoint(std::string_view path, float& x, float& y) const {
    Rect r{};
    bool found = false;
    if (path == "Ads/Close Btn" && full_.active) {
        r = CloseButtonRect();
        found = true;
    } else if (path == "Ads/Countdown" && full_.active && full_.kind == FullKind::Rewarded && !full_.completed &&
               !full_.failedShow) {
        r = CountdownRect();
        found = true;
    } else if (path == "Ads/Advert" && full_.active) {
        r = FullArtRect();
        // Away from the close button's corner.
        r.height *= 0.5f;
        found = true;
    } else if (path == "Ads/Banner" || path == "Ads/MRec") {
        // With several banners of the same kind showing, the one created first is reported.
        for (const View* v : views_)
            if (!v->destroyed && v->visible && v->load.loaded && v->isMRec == (path == "Ads/MRec")) {
                r = ViewRect(*v);
                found = true;
                break;
            }
    }
    if (!found) return false;
    const float toPixels = 1.0f / CanvasPerPixel();
    x = (r.x + r.width * 0.5f) * toPixels;
    y = (r.y + r.height * 0.5f) * toPixels;
    return true;
}

// ---- the networks in use ----

DesktopAdService& DesktopAds() {
    // Built on first use and shared by all three networks, so they have one clock, one random
    // stream and one full-screen slot.
    static DesktopAdService service;
    return service;
}

namespace {
// Replacements that are borrowed, not owned; null means the desktop service plays that network.
MainAdNetworkSdk* g_main = nullptr;
AltAdNetworkSdk* g_alt = nullptr;
VideoAdNetworkSdk* g_video = nullptr;
}  // namespace

MainAdNetworkSdk& AdNetworks::Main() { return g_main ? *g_main : DesktopAds(); }
AltAdNetworkSdk& AdNetworks::Alt() { return g_alt ? *g_alt : DesktopAds(); }
VideoAdNetworkSdk& AdNetworks::Video() { return g_video ? *g_video : DesktopAds(); }
// Sets all three at once: a null argument puts that network back on the desktop service. The
// caller keeps the replacements alive while they are set.
void AdNetworks::SetCurrent(MainAdNetworkSdk* main, AltAdNetworkSdk* alt, VideoAdNetworkSdk* video) {
    g_main = main;
    g_alt = alt;
    g_video = video;
}
// This and the two calls below always address the desktop service, even while replacements are
// set.
void AdNetworks::Restart(std::uint64_t seed) { DesktopAds().Restart(seed); }
bool AdNetworks::FullScreenShown() { return DesktopAds().fullScreenShown(); }
bool AdNetworks::ControlScreenPoint(std::string_view path, float& x, float& y) {
    return DesktopAds().ControlScreenPoint(path, x, y);
}

}  // namespace hl
