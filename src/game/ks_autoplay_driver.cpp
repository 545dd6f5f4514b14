#include "game/ks_autoplay_driver.h"

#include "game/ks_game_manager.h"
#include "platform/ad_networks.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_gdpr_panel.h"
#include "ui/ks_ui_play_pause_container.h"
#include "ui/screens/ks_ui_home_panel.h"
#include "ui/screens/ks_ui_result_panel.h"
#include "ui/screens/ks_ui_shop_panel.h"

namespace game {

namespace {
constexpr double HomeWaitSeconds = 1.0;    // a glance at the home screen before each run
constexpr double ResultWaitSeconds = 3.0;  // let the count-up play out
constexpr double ClickRetrySeconds = 1.0;  // a button still fading in gets another tap
constexpr std::string_view PlayBtnPath = "Main/UI/Home Panel/Play Btn";
constexpr std::string_view GdprAcceptBtnPath = "Main/UI/GDPR Panel/Window/Accept Btn";
constexpr std::string_view ResultHomeBtnPath = "Main/UI/Result Panel/Continue Container/Close Btn";
constexpr std::string_view SuddenRewardVideoBtnPath =
    "Main/UI/Sudden Reward Ad Panel/Content Container/Content/Video Watch Btn";
constexpr std::string_view PauseOverlayPath = "Main/UI/Play Pause Container";
}  // namespace

// Queues the press and the release together, so a tap is never left half done. When the path has
// no screen centre nothing is queued and the result is false; the caller then leaves lastClickAt_
// alone and tries again on the next frame.
bool KSAutoplayDriver::Click(std::string_view path) {
    auto at = hl::UiScreenCentreOf(std::string(path));
    if (!at) return false;
    hl::InputEvent ev;
    ev.position = *at;
    ev.type = hl::InputEventType::PointerDown;
    hl::Input::Queue(ev);
    ev.type = hl::InputEventType::PointerUp;
    hl::Input::Queue(ev);
    HL_TRACE("autoplay_click", {{"path", std::string(path)}});
    return true;
}

void KSAutoplayDriver::PressBack() {
    hl::InputEvent key;
    key.type = hl::InputEventType::KeyDown;
    key.key = hl::KeyCode::Escape;
    hl::Input::Queue(key);
    key.type = hl::InputEventType::KeyUp;
    hl::Input::Queue(key);
    HL_TRACE("autoplay_key", {{"key", "back"}});
}

bool KSAutoplayDriver::AnswerScreen(KSGameState state) {
    // The data-protection question comes up on the way home; answer it like a player would.
    if (KSUIGDPRPanel::Instance && KSUIGDPRPanel::Instance->isShown()) return Click(GdprAcceptBtnPath);
    KSUIContainer* ui = KSUIContainer::Instance;
    KSUIScenePanel* top = ui ? ui->GetLastShownScenePanel() : nullptr;
    KSUIScenePanel* own = state == KSGameState::Home ? static_cast<KSUIScenePanel*>(KSUIHomePanel::Instance)
                                                     : static_cast<KSUIScenePanel*>(KSUIResultPanel::Instance);
    if (!top || top == own || ui->GetShownScenePanelCount() < 2) return false;
    // A panel over the screen (a sudden reward, a dialog, the shop): take a sudden reward's video
    // once, then leave it as a player does, by back navigation.
    if (top == KSUISuddenRewardAdPanel::Instance) {
        auto* content = KSUISuddenRewardAdPanel::Instance->contentContainer;
        auto* video = content ? content->videoBtn : nullptr;
        if (video && video->fgGameObj && !video->fgGameObj->activeSelf() && Click(SuddenRewardVideoBtnPath)) return true;
    }
    PressBack();
    return true;
}

void KSAutoplayDriver::BeforeFrame() {
    KSGameManager* gm = KSGameManager::Instance;
    if (!gm || !hl::Engine::HasCurrent()) return;
    const double now = hl::Time::unscaledTime();
    if (gm->currGameState != lastState_) {
        lastState_ = gm->currGameState;
        stateSince_ = now;
        lastClickAt_ = -1;
        if (lastState_ == KSGameState::Result && ++runsFinished_ == quitAfterRuns) {
            HL_TRACE("autoplay_quit", {{"runs", runsFinished_}});
            hl::Engine::Current().RequestQuit();
            return;
        }
    }
    const bool mayClick = lastClickAt_ < 0 || now - lastClickAt_ >= ClickRetrySeconds;
    if (hl::AdNetworks::FullScreenShown()) {
        // Watch an advert like a player: a rewarded video to its end, so it pays; then press back
        // every second until its close button takes it.
        float x = 0, y = 0;
        if (hl::AdNetworks::ControlScreenPoint("Ads/Countdown", x, y)) return;
        if (mayClick) {
            PressBack();
            lastClickAt_ = now;
        }
        return;
    }
    const double inState = now - stateSince_;
    switch (gm->currGameState) {
        case KSGameState::Home:
        case KSGameState::Result: {
            const bool home = gm->currGameState == KSGameState::Home;
            if (!mayClick || inState < (home ? HomeWaitSeconds : ResultWaitSeconds)) break;
            if (AnswerScreen(gm->currGameState) || Click(home ? PlayBtnPath : ResultHomeBtnPath)) lastClickAt_ = now;
            break;
        }
        case KSGameState::PlayBegin:
        case KSGameState::Play:
            // A run paused behind the player's back (the window lost focus) resumes with a tap.
            if (KSUIPlayPauseContainer::Instance && KSUIPlayPauseContainer::Instance->isShown) {
                if (mayClick && Click(PauseOverlayPath)) lastClickAt_ = now;
                break;
            }
            player_.BeforeFrame();
            break;
        default:
            break;
    }
}

}  // namespace game
