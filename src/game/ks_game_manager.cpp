/*
 * Runs the game as a state machine from home through play and result and back, after building the
 * managers, screens and play world over several frames. Each state's Start method claims the state
 * through SetCurrentGameState, which also cancels the pending timed step, may reserve a successor
 * with ReserveNextGameState, and broadcasts the state. A reserved step later fires
 * StartNextGameState, which picks the matching Start method. Leaving the result screen joins the
 * same chain by setting nextGameState before StartResultEndState. A pause is not a state: it only
 * sets the time scale to 0.
 */
#include "game/ks_game_manager.h"

#include <algorithm>

#include "audio/ks_bgm_manager.h"
#include "audio/ks_sound_fx_manager.h"
#include "data/ks_daily_challenge_manager.h"
#include "data/ks_data_manager.h"
#include "game/ks_const.h"
#include "game/ks_game_rules.h"
#include "game/ks_tell.h"
#include "monetisation/ks_ad_format_managers.h"
#include "monetisation/ks_ad_manager.h"
#include "monetisation/ks_cross_promo_manager.h"
#include "monetisation/ks_iap_manager.h"
#include "services/ks_analytics_manager.h"
#include "services/ks_game_service_manager.h"
#include "services/ks_notification_manager.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_gdpr_panel.h"
#include "ui/ks_ui_play_pause_container.h"
#include "ui/ks_ui_screen_block_btn.h"
#include "ui/ks_ui_splash_panel.h"
#include "world/ks_background_manager.h"
#include "world/ks_play_manager.h"
#include "world/ks_td_container.h"

namespace game {

namespace {

// Invoke and CancelInvoke have to use the same name, or a reserved step would outlive the state
// that reserved it.
constexpr const char* NextStateCall = "StartNextGameState";

}  // namespace

// ---- start-up ----

void KSGameManager::Create() {
    currGameState = KSGameState::None;
    nextGameState = KSGameState::None;
    CreateScreenShotTextures();
    StartRoutine(EnuCreate(), "EnuCreate");
}

void KSGameManager::CreateScreenShotTextures() {
    const hl::Camera* camera = hl::Camera::main();
    const float aspect = camera ? camera->aspect()
                                : static_cast<float>(hl::Screen::width()) / std::max(1, hl::Screen::height());
    const int gifH = std::max(1, std::min(hl::Screen::height(), MaxGifScreenShotHeight));
    const int gifW = std::max(1, static_cast<int>(static_cast<float>(gifH) * aspect));
    gifRenderTexture = std::make_unique<hl::RenderTexture>(gifW, gifH, 16);
    // Their pixels are made by the first capture: headless runs never take one.
    for (auto& slot : arrGifScreenShotTexture2D)
        slot = std::make_shared<hl::Texture2D>(gifW, gifH, hl::Texture2D::Storage::OnFirstUse);
    const int shareH = std::max(1, std::min(hl::Screen::height(), MaxShareScreenShotHeight));
    const int shareW = std::max(1, static_cast<int>(static_cast<float>(shareH) * aspect));
    shareRenderTexture = std::make_unique<hl::RenderTexture>(shareW, shareH, 16);
    shareScreenShotTexture2D = std::make_shared<hl::Texture2D>(shareW, shareH, hl::Texture2D::Storage::OnFirstUse);
}

// Spreads start-up over five steps with a frame between them, so the work does not land in one
// long frame. The order is part of the contract: the managers are created before the screens, and
// the screens before the play world.
hl::Routine KSGameManager::EnuCreate() {
    // 1. engine settings
    hl::QualitySettings::SetVSyncCount(KSConst::MaxTargetFrameVSyncCount);
    hl::Screen::SetNeverSleep(true);
    hl::Application::SetTargetFrameRate(KSConst::MaxTargetFrameRate);
    // A physics step of one second keeps fixed updates rare while nothing is being played.
    hl::Time::SetFixedDeltaTime(KSConst::PowerSaveFixedDeltaTime);
#if __has_include("platform/engine/physics.h")
    hl::Physics2D::SetGravity({0.0f, -50.0f});
#endif
    HL_TRACE("startup", {{"step", 1}});
    co_await hl::NextFrame();

    // 2. the managers, in their fixed order
    Tell(&KSAnalyticsManager::Create);
    Tell(&KSDataManager::Create);
    Tell(&KSDailyChallengeManager::Create);
    Tell(&KSPlayManager::Create);
    Tell(&KSBGMManager::Create);
    Tell(&KSSoundFXManager::Create);
    Tell(&KSIAPManager::Create);
    Tell(&KSGameServiceManager::Create);
    Tell(&KSCrossPromoManager::Create);
    Tell(&KSADManager::Create);
    Tell(&KSNotificationManager::Create);
    Tell(&KSBackgroundManager::Create);
    HL_TRACE("startup", {{"step", 2}});
    co_await hl::NextFrame();

    // 3. the screens, and a clear blocker until the first home state
    Tell(&KSUIContainer::Create);
    Tell(&KSUIScreenBlockBtn::Show, hl::Color(0, 0, 0, 0));
    HL_TRACE("startup", {{"step", 3}});
    co_await hl::NextFrame();

    // 4. the play world
    Tell(&KSTDContainer::Create);
    HL_TRACE("startup", {{"step", 4}});
    co_await hl::NextFrame();

    // 5. the splash hides its logo
    Tell(&KSUISplashPanel::HideLogo);
    Tell(&KSTDContainer::OnBeganHideSplash);
    // Set after the last creation step, so it stays false while any part of start-up is still to
    // come.
    hasFinishedCreate_ = true;
    HL_TRACE("startup", {{"step", 5}});
}

// Leaves the splash for the first home state. The saved play mode is read first, so the home
// broadcast already finds the player's choice in playMode; without a data manager the earlier
// value stays.
void KSGameManager::FinishStartSplashPanel() {
    Tell(&KSUIContainer::FinishStartSplashPanel);
    if (KSDataManager::Instance) playMode = KSDataManager::Instance->GetSelectedPlayMode();
    StartHomeBeginState();
    // Purchases an earlier launch was given but never finished: now the bar and screens exist.
    Tell(&KSIAPManager::DeliverUnfinishedTransactions);
}

// ---- entering states ----

bool KSGameManager::SetCurrentGameState(KSGameState state) {
    // Entering the state already held is refused, and each Start method returns on that. A second
    // tap or a repeated call therefore cannot run a state's entry work twice.
    if (state == currGameState) return false;
    currGameState = state;
    // Drops the step the previous state reserved, which could otherwise fire in the middle of the
    // new one. Callers must reserve their own successor after this call, or it would be cancelled
    // here too.
    CancelInvoke(NextStateCall);
    HL_TRACE("state", {{"state", std::string(ToString(state))}});
    return true;
}

float KSGameManager::GetGameStateFinishDuration(KSGameState state) {
    return KSGameRules::GetGameStateFinishDuration(state);
}

void KSGameManager::SetNextGameState(KSGameState state) {
    if (nextGameState != state) nextGameState = state;
}

// The delay belongs to the current state, so a caller must have entered its state first. A
// negative duration means the state has no timed end: nothing is scheduled and nextGameState keeps
// its value.
void KSGameManager::ReserveNextGameState(KSGameState next) {
    const float duration = GetGameStateFinishDuration(currGameState);
    if (duration < 0.0f) return;
    nextGameState = next;
    Invoke(NextStateCall, duration, [this] { StartNextGameState(); });
}

void KSGameManager::StartNextGameState() {
    // Copied and cleared before the dispatch, because the Start method called below may reserve a
    // further step in nextGameState; clearing it afterwards would erase that.
    const KSGameState state = nextGameState;
    nextGameState = KSGameState::None;
    switch (state) {
        case KSGameState::HomeBegin: StartHomeBeginState(); break;
        case KSGameState::Home: StartHomeState(); break;
        case KSGameState::HomeEnd: StartHomeEndState(); break;
        case KSGameState::PlayBegin: StartPlayBeginState(); break;
        case KSGameState::Play: StartPlayState(); break;
        case KSGameState::PlayDeadBegin: StartPlayDeadBeginState(); break;
        case KSGameState::PlayEnd: StartPlayEndState(); break;
        case KSGameState::ResultBegin: StartResultBeginState(); break;
        case KSGameState::Result: StartResultState(); break;
        case KSGameState::ResultEnd: StartResultEndState(); break;
        // None and End land here, so a step that fires with no successor set is logged and the
        // current state stays.
        default: hl::LogWarning("This game state, {}, is not defined.", ToString(state)); break;
    }
}

void KSGameManager::UnloadUnusedResources() {
    // Memory is freed as the last holder lets go, so dropping the cache is the whole collection.
    hl::Resources::UnloadUnusedAssets();
}

// Each state: its own work here, its frame settings and broadcast from the rules.

void KSGameManager::StartHomeBeginState() {
    if (!SetCurrentGameState(KSGameState::HomeBegin)) return;
    ReserveNextGameState(KSGameRules::ChainsTo(KSGameState::HomeBegin));
    // Continues are counted from one visit home to the next. The reset comes before the broadcast,
    // so receivers already see 0.
    continueCount = 0;
    rewardVideoContinueCount = 0;
    KSGameRules::Broadcast(KSGameState::HomeBegin);
}

void KSGameManager::StartHomeState() {
    if (!SetCurrentGameState(KSGameState::Home)) return;
    KSGameRules::ApplyFrameSettings(KSGameState::Home);
    KSDataManager* data = KSDataManager::Instance;
    // The question waits until this session has counted a play, so it does not greet the player on
    // the first home screen after launch.
    if (data && !data->IsGDPRAsked() && data->playCountThisSession() >= 1) {
        // The consent question comes first; the home advert waits for another visit.
        if (KSUIGDPRPanel::Instance) KSUIGDPRPanel::Instance->Show();
        KSGameRules::Broadcast(KSGameState::Home, KSStateReceiver::ADManager);
    } else {
        KSGameRules::Broadcast(KSGameState::Home);
    }
}

void KSGameManager::StartHomeEndState() {
    if (!SetCurrentGameState(KSGameState::HomeEnd)) return;
    ReserveNextGameState(KSGameRules::ChainsTo(KSGameState::HomeEnd));
    KSGameRules::ApplyFrameSettings(KSGameState::HomeEnd);
    KSGameRules::Broadcast(KSGameState::HomeEnd);
    // Comes after the broadcast, when receivers have had their chance to let go of home assets;
    // anything still held cannot be freed.
    UnloadUnusedResources();
}

void KSGameManager::StartPlayBeginState() {
    if (!SetCurrentGameState(KSGameState::PlayBegin)) return;
    ReserveNextGameState(KSGameRules::ChainsTo(KSGameState::PlayBegin));
    KSGameRules::ApplyFrameSettings(KSGameState::PlayBegin);
    // Settled before the broadcast, so receivers see this run's direction. The draw is passed as a
    // function, so a random number is used up only when the rule calls it.
    playJumpDir = KSGameRules::StartJumpDir(playMode, playJumpDir, [] { return hl::Random::Range(0, 2); });
    KSGameRules::Broadcast(KSGameState::PlayBegin);
}

// Reserves no successor, since play has no timed end. The screenshot loop started here runs until
// StartPlayDeadBeginState stops it by name.
void KSGameManager::StartPlayState() {
    if (!SetCurrentGameState(KSGameState::Play)) return;
    KSGameRules::ApplyFrameSettings(KSGameState::Play);
    KSGameRules::Broadcast(KSGameState::Play);
    StartRoutine(EnuTakePlayScreenshot(), "EnuTakePlayScreenshot");
}

void KSGameManager::StartPlayDeadBeginState() {
    // Nothing is reserved in this state, so the move on to PlayEnd needs a call of its own.
    if (!SetCurrentGameState(KSGameState::PlayDeadBegin)) return;
    KSGameRules::Broadcast(KSGameState::PlayDeadBegin);
    // Started before the stop: a routine slot freed this frame must not be handed out again yet.
    StartRoutine(EnuTakeDeadScreenshot(), "EnuTakeDeadScreenshot");
    StopRoutine("EnuTakePlayScreenshot");
}

void KSGameManager::StartPlayEndState() {
    if (!SetCurrentGameState(KSGameState::PlayEnd)) return;
    ReserveNextGameState(KSGameRules::ChainsTo(KSGameState::PlayEnd));
    lureType = KSResultLureType::Share;
    // Must come before the broadcast, so whatever reads lureType on PlayEnd finds the lure chosen
    // for this run and not the last one.
    ChooseLureType();
    KSGameRules::ApplyFrameSettings(KSGameState::PlayEnd);
    KSGameRules::Broadcast(KSGameState::PlayEnd);
}

void KSGameManager::StartResultBeginState() {
    if (!SetCurrentGameState(KSGameState::ResultBegin)) return;
    ReserveNextGameState(KSGameRules::ChainsTo(KSGameState::ResultBegin));
    if (KSDataManager::Instance && KSDataManager::Instance->isLastPlayScoreBest())
        Tell(&KSSoundFXManager::PlaySoundRenewBestScore);
    KSGameRules::Broadcast(KSGameState::ResultBegin);
}

void KSGameManager::StartResultState() {
    if (!SetCurrentGameState(KSGameState::Result)) return;
    KSGameRules::ApplyFrameSettings(KSGameState::Result);
    KSGameRules::Broadcast(KSGameState::Result);
}

// Unlike the other states that reserve a step, this one takes its successor from nextGameState
// instead of ChainsTo, so callers set that field first. Called with None there, the timed step
// would only log a warning and the game would stay in ResultEnd.
void KSGameManager::StartResultEndState() {
    if (!SetCurrentGameState(KSGameState::ResultEnd)) return;
    ReserveNextGameState(nextGameState);  // set by the caller: home or a continue
    KSGameRules::ApplyFrameSettings(KSGameState::ResultEnd);
    KSGameRules::Broadcast(KSGameState::ResultEnd);
    UnloadUnusedResources();
}

// ---- continue, pause, back ----

void KSGameManager::ContinuePlayState(int continuePrice) {
    // A price of 0 stands for a continue earned by a reward video and raises both counters. After
    // one paid and one video continue, continueCount is 2 and rewardVideoContinueCount is 1.
    if (continuePrice == 0) ++rewardVideoContinueCount;
    ++continueCount;
    Tell(&KSAnalyticsManager::Continue, continuePrice);
    nextGameState = KSGameState::PlayBegin;
    StartResultEndState();
}

// currGameState stays as it is during a pause. Code that needs to know whether play is moving has
// to look at the time scale as well, as PlayTakesKeys does.
void KSGameManager::PausePlayState(bool showPauseUI) {
    if (showPauseUI) Tell(&KSUIPlayPauseContainer::Show);
    hl::Time::SetTimeScale(0.0f);
}

void KSGameManager::ResumePlayState() {
    hl::Time::SetTimeScale(1.0f);
    Tell(&KSUIPlayPauseContainer::Hide);
}

// Takes the top scene panel away and brings up the one that is last after that. With no container
// or no panel shown it does nothing and returns false.
bool KSGameManager::BackNavigation() {
    KSUIContainer* ui = KSUIContainer::Instance;
    if (!ui || ui->GetShownScenePanelCount() <= 0) return false;
    ui->HideLastShownScenePanel(true);
    ui->ShowLastShownScenePanel();
    return true;
}

void KSGameManager::Update() {
    if (hl::Input::GetKeyUp(hl::KeyCode::Escape)) OnClickBack();
    if (hl::Input::GetKeyUp(hl::KeyCode::Pause)) OnClickPause();
    // Worked out after the keys are handled, so a pause or resume made in this frame already
    // counts.
    hl::EventSystem::SetPlayTakesKeys(PlayTakesKeys());
}

// Play gets the keys only in a running state, with exactly one scene panel up and the clock
// moving. A second panel on top, a missing container (counted as 0) or a pause leaves them to the
// interface.
bool KSGameManager::PlayTakesKeys() const {
    const bool running = currGameState == KSGameState::PlayBegin || currGameState == KSGameState::Play ||
                         currGameState == KSGameState::PlayDeadBegin;
    const int shown = KSUIContainer::Instance ? KSUIContainer::Instance->GetShownScenePanelCount() : 0;
    return running && shown == 1 && hl::Time::timeScale() != 0.0f;
}

void KSGameManager::OnClickPause() {
    // The back key's pause branch, and only while play is what the player sees.
    const int shown = KSUIContainer::Instance ? KSUIContainer::Instance->GetShownScenePanelCount() : 0;
    if (shown != 1) return;
    switch (currGameState) {
        case KSGameState::PlayBegin:
        case KSGameState::Play:
        case KSGameState::PlayDeadBegin:
            // The time scale doubles as the paused flag, which makes the same key pause and
            // resume.
            if (hl::Time::timeScale() != 0.0f) PausePlayState(true);
            else ResumePlayState();
            break;
        default: break;
    }
}

// A back press goes to the first that can use it: an advert, then the panel stack, then the
// current state. The order matters because the last step can quit the game from the home screen,
// and a press meant for an advert or an extra panel must not get that far.
void KSGameManager::OnClickBack() {
    if (KSADManager::Instance && KSADManager::Instance->OnClickBack()) return;
    const int shown = KSUIContainer::Instance ? KSUIContainer::Instance->GetShownScenePanelCount() : 0;
    if (shown != 1) {
        BackNavigation();
        return;
    }
    switch (currGameState) {
        case KSGameState::Home: hl::Application::Quit(); break;
        case KSGameState::PlayBegin:
        case KSGameState::Play:
        case KSGameState::PlayDeadBegin:
            if (hl::Time::timeScale() != 0.0f) PausePlayState(true);
            else ResumePlayState();
            break;
        case KSGameState::Result:
            nextGameState = KSGameState::HomeBegin;
            StartResultEndState();
            break;
        default: break;
    }
}

void KSGameManager::OnApplicationPause(bool paused) {
    // Only Play pauses itself when the application goes to the background. Coming back does not
    // resume it, so the player returns to the pause screen and carries on when ready.
    if (paused && currGameState == KSGameState::Play) PausePlayState(true);
}

void KSGameManager::OnDestroy() {
    // Restore the clock for whatever runs next in this process (tests, a new scene).
    if (Instance == this && hl::Time::timeScale() == 0.0f) hl::Time::SetTimeScale(1.0f);
}

// ---- difficulty and lure ----

float KSGameManager::GetDifficultyScoreMultiply(int selectedDifficulty) {
    return KSGameRules::GetDifficultyScoreMultiply(selectedDifficulty);
}

void KSGameManager::SetDifficultyScoreMultiply(int selectedDifficulty) {
    difficultyScoreMultiply_ = GetDifficultyScoreMultiply(selectedDifficulty);
}

// Tries the lures in a fixed order and returns the first that fits. Each chance calls draw afresh,
// and the number of calls depends on the branches passed, so moving a test changes both the odds
// and the random sequence. Apart from the weekly ranking flag in the inputs it changes nothing,
// which lets it run without any manager.
KSResultLureType KSGameManager::ChooseLure(KSLureInputs& in, hl::Function<int()> draw) {
    const std::int64_t s = in.score, b = in.bestScore;
    const int n = in.playCountAllTime, m = in.playCountThisSession;
    const int lastRate = in.lastRequestLureRatePlayCountAllTime;
    // A last request of 0 skips the wait; otherwise more than 30 plays must have passed. With
    // score and best both 600 and the last request at play 12, play 42 fails (42 > 42) and falls
    // through to CoinFree, while play 43 asks for a rating.
    if (s > 500 && s >= b && (lastRate == 0 || n > lastRate + 30)) return KSResultLureType::Rate;
    if (s > 100 && s >= b) return KSResultLureType::CoinFree;
    // The chance shrinks as the player gains plays: the threshold is 17 at play 3, 10 at play 10,
    // and stays at 10 from there. A draw equal to the threshold still counts.
    if (draw() <= std::max(20 - n, 10)) return KSResultLureType::CoinFree;
    if (in.needShowWeeklyRanking && in.weeklyTopHasEntry) {
        // Used up here so one request leads to one showing; ChooseLureType copies the flag back to
        // the member.
        in.needShowWeeklyRanking = false;
        return KSResultLureType::Leaderboard;
    }
    // The purchase test comes first, so a player who bought the advert removal uses no draw here.
    if (!in.hasBuyNoAds && draw() <= 10) return KSResultLureType::IAPRemoveAds;
    if (n > 10 && draw() <= 10) return KSResultLureType::IAPCoin;
    if (!in.hasBuyNoAds && n > 3 && m > 1) {
        // Reached, for instance, at all-time play 4 and session play 2. A draw of 80 or less picks
        // an advert format, MRec ahead of Banner, or Share when neither manager exists. Above 80,
        // a second draw decides between CrossPromo and Share.
        if (draw() <= 80) {
            if (in.hasMRecManager) return KSResultLureType::MRec;
            if (in.hasBannerManager) return KSResultLureType::Banner;
            return KSResultLureType::Share;
        }
        return draw() <= 50 ? KSResultLureType::CrossPromo : KSResultLureType::Share;
    }
    return KSResultLureType::Share;
}

void KSGameManager::ChooseLureType() {
    // Collects what the rule needs, so ChooseLure itself asks no manager. Without a data manager
    // the player's numbers keep the defaults of KSLureInputs.
    KSLureInputs in;
    if (KSDataManager* data = KSDataManager::Instance) {
        in.score = data->GetCurrentScore();
        in.bestScore = data->GetBestScore();
        in.playCountAllTime = data->playCountAllTime();
        in.playCountThisSession = data->playCountThisSession();
        in.lastRequestLureRatePlayCountAllTime = data->lastRequestLureRatePlayCountAllTime();
        in.weeklyTopHasEntry = !data->lLeaderboardGlobalTopUserDataWeekly.empty();
        in.hasBuyNoAds = data->HasBuyIAPNOADS();
    }
    in.needShowWeeklyRanking = needShowWeeklyRanking;
    in.hasMRecManager = KSADMRecManager::Instance != nullptr;
    in.hasBannerManager = KSADBannerManager::Instance != nullptr;
    lureType = ChooseLure(in, [] { return hl::Random::Range(0, 100); });
    needShowWeeklyRanking = in.needShowWeeklyRanking;
    HL_TRACE("lure", {{"lure", std::string(ToString(lureType))}});
}

// ---- screenshots ----

bool KSGameManager::CaptureMainCamera(hl::RenderTexture& target, hl::Texture2D& dst) {
    // Draws the main camera once more into the target and copies the pixels to dst. Without a
    // renderer or camera it returns false and leaves dst untouched; the message is logged only the
    // first time, as the play loop asks again every few seconds.
    hl::Camera* camera = hl::Camera::main();
    if (!hl::RenderBackend::current() || !camera) {
        if (!noRendererLogged_) {
            hl::LogInfo("No renderer or camera: play and death screenshots are skipped.");
            noRendererLogged_ = true;
        }
        return false;
    }
    // The active render texture is shared, so the previous one is put back afterwards. The
    // camera's own target is cleared too, or later frames would keep going into the capture
    // texture.
    hl::RenderTexture* previous = hl::RenderTexture::active;
    hl::RenderTexture::active = &target;
    camera->targetTexture = &target;
    camera->Render();
    target.ReadPixels(dst, hl::Rect{0, 0, static_cast<float>(target.width()), static_cast<float>(target.height())}, 0, 0);
    camera->targetTexture = nullptr;
    hl::RenderTexture::active = previous;
    return true;
}

// Fills the slots as a ring with a picture about every five seconds; once all are used, the newest
// replaces the oldest. With 4 slots the fifth picture would go to slot 0 and the count would stay
// at 4. The loop has no end of its own, and each start of play, a continue included, begins again
// at slot 0 with a count of 0.
hl::Routine KSGameManager::EnuTakePlayScreenshot() {
    co_await hl::WaitForSeconds(0.1f);
    int index = 0;
    screenShotCount = 0;
    while (true) {
        co_await hl::WaitForEndOfFrame();
        const bool taken = gifRenderTexture && arrGifScreenShotTexture2D[static_cast<std::size_t>(index)] &&
                           CaptureMainCamera(*gifRenderTexture, *arrGifScreenShotTexture2D[static_cast<std::size_t>(index)]);
        co_await hl::NextFrame();
        // A skipped capture moves neither the index nor the count, so screenShotCount covers only
        // slots filled in this stretch of play.
        if (taken) {
            // ReadPixels bumped the texture's revision: the renderer uploads it on next use.
            index = (index + 1) % ScreenShotSlotCount;
            if (screenShotCount < ScreenShotSlotCount) ++screenShotCount;
        }
        co_await hl::WaitForSeconds(5.0f);
    }
}

hl::Routine KSGameManager::EnuTakeDeadScreenshot() {
    // The random wait of up to 0.3 seconds varies which moment of the death is caught. The
    // end-of-frame wait after it lets that frame's updates finish before the camera is drawn
    // again.
    co_await hl::WaitForSeconds(hl::Random::Range(0.0f, 0.3f));
    co_await hl::WaitForEndOfFrame();
    if (shareRenderTexture && shareScreenShotTexture2D) CaptureMainCamera(*shareRenderTexture, *shareScreenShotTexture2D);
}

HL_REGISTER_COMPONENT(KSGameManager);

}  // namespace game
