/*
 * Plays the game from the home screen to the result screen by queueing input events. Before each
 * frame, BeforeFrame compares the manager's state with the last one it saw and restarts its timers
 * on a change. It then presses back on a full-screen advert, taps a button through Click, or hands
 * the frame to the world's autoplayer.
 */
#include "game/ks_autoplay_driver.h"

#include "game/ks_game_manager.h"
#include "platform/ad_networks.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "ui/ks_ui_gdpr_panel.h"

namespace game {

namespace {
constexpr double HomeWaitSeconds = 1.0;    // a glance at the home screen before each run
constexpr double ResultWaitSeconds = 3.0;  // let the count-up play out
constexpr double ClickRetrySeconds = 1.0;  // a button still fading in gets another tap
constexpr std::string_view PlayBtnPath = "Main/UI/Home Panel/Play Btn";
constexpr std::string_view GdprAcceptBtnPath = "Main/UI/GDPR Panel/Window/Accept Btn";
constexpr std::string_view ResultHomeBtnPath = "Main/UI/Result Panel/Continue Container/Close Btn";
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

void KSAutoplayDriver::BeforeFrame() {
    KSGameManager* gm = KSGameManager::Instance;
    if (!gm || !hl::Engine::HasCurrent()) return;
    // Unscaled, because a pause sets the time scale to 0 and these waits must keep running.
    const double now = hl::Time::unscaledTime();
    if (gm->currGameState != lastState_) {
        lastState_ = gm->currGameState;
        stateSince_ = now;
        // -1 means nothing was pressed in this state yet, so the first tap skips the retry wait.
        lastClickAt_ = -1;
        // The increment runs only on entry to Result, so a result screen counts once however long
        // it stays. It makes the count at least 1, which is why a quitAfterRuns of 0 does not
        // match.
        if (lastState_ == KSGameState::Result && ++runsFinished_ == quitAfterRuns) {
            HL_TRACE("autoplay_quit", {{"runs", runsFinished_}});
            hl::Engine::Current().RequestQuit();
            return;
        }
    }
    if (hl::AdNetworks::FullScreenShown()) {
        // Watch an advert like a player: press back every second until its close button takes it.
        if (lastClickAt_ < 0 || now - lastClickAt_ >= 1.0) {
            hl::InputEvent key;
            key.type = hl::InputEventType::KeyDown;
            key.key = hl::KeyCode::Escape;
            hl::Input::Queue(key);
            key.type = hl::InputEventType::KeyUp;
            hl::Input::Queue(key);
            HL_TRACE("autoplay_key", {{"key", "back"}});
            lastClickAt_ = now;
        }
        // The state's own taps wait for the advert to go. They share lastClickAt_ with the back
        // key, so the first tap afterwards still keeps its distance from the last key press.
        return;
    }
    const double inState = now - stateSince_;
    const bool mayClick = lastClickAt_ < 0 || now - lastClickAt_ >= ClickRetrySeconds;
    switch (gm->currGameState) {
        case KSGameState::Home: {
            // The data-protection question comes up on the way home; answer it like a player would.
            const bool asked = KSUIGDPRPanel::Instance && KSUIGDPRPanel::Instance->isShown();
            if (inState >= HomeWaitSeconds && mayClick && Click(asked ? GdprAcceptBtnPath : PlayBtnPath))
                lastClickAt_ = now;
            break;
        }
        case KSGameState::PlayBegin:
        case KSGameState::Play:
            player_.BeforeFrame();
            break;
        case KSGameState::Result:
            if (inState >= ResultWaitSeconds && mayClick && Click(ResultHomeBtnPath)) lastClickAt_ = now;
            break;
        default:
            break;
    }
}

}  // namespace game
