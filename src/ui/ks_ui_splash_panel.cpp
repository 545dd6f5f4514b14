/*
 * Runs the launch sequence as a chain in which the end of each tween starts the next step: Start,
 * EnuStart, Appear, ShowLogo, LoadMain. There the chain stops and control passes to the game
 * manager's Create; it resumes when HideLogo is called from outside, which leads to
 * OnFinishLogoFadeOut and the unloading of the splash scene. The steps share three look fields,
 * which the tweens write and ApplyLooks copies to the widgets.
 */
#include "ui/ks_ui_splash_panel.h"

#include "game/ks_game_manager.h"
#include "platform/tween.h"

namespace game {

void KSUISplashPanel::Awake() {
    panelCanvasGroup = GetComponent<hl::CanvasGroup>();
    panelImg = GetComponent<hl::Image>();
    if (hl::Transform* t = transform().Find("Logo")) {
        logo = &t->gameObject();
        logoCanvasGroup = logo->GetComponent<hl::CanvasGroup>();
    }
    // A warning is enough: ApplyLooks skips null parts and the tweens run on the panel's own
    // object, so the sequence still reaches LoadMain.
    if (!panelCanvasGroup || !panelImg || !logoCanvasGroup)
        hl::LogWarning("The splash panel lacks its canvas group, its image or the logo's canvas group; "
                       "those parts stay as they are.");
}

void KSUISplashPanel::Start() {
    // Set before the first ApplyLooks, so the panel is opaque black and the logo invisible from
    // the start, whatever look the scene was saved with.
    panelAlpha = 1.0f;
    panelColor = hl::Color(0, 0, 0, 1);
    logoAlpha = 0.0f;
    ApplyLooks();
    StartRoutine(EnuStart(), "EnuStart");
}

// The tweens apply their values at once; this picks up anything else that sets the fields.
void KSUISplashPanel::Update() { ApplyLooks(); }

void KSUISplashPanel::ApplyLooks() {
    if (panelCanvasGroup) panelCanvasGroup->alpha = panelAlpha;
    if (panelImg) panelImg->color = panelColor;
    if (logoCanvasGroup) logoCanvasGroup->alpha = logoAlpha;
}

hl::Routine KSUISplashPanel::EnuStart() {
    co_await hl::NextFrame();
    Appear();
}

void KSUISplashPanel::Appear() {
    HL_TRACE("splash", {{"step", "Appear"}});
    hl::Tween::Value(gameObject(), 0.0f, 1.0f, FadePanelDuration)
        .SetEase(hl::Ease::OutCubic)
        .OnUpdate([this](float v) {
            panelColor = hl::Lerp(hl::Color(0, 0, 0, 1), hl::Color(1, 1, 1, 1), v);
            ApplyLooks();
        })
        .OnComplete([this] { ShowLogo(); });
}

void KSUISplashPanel::ShowLogo() {
    HL_TRACE("splash", {{"step", "ShowLogo"}});
    hl::Tween::Value(gameObject(), 0.0f, 1.0f, FadeLogoDuration)
        .SetEase(hl::Ease::OutCubic)
        .OnUpdate([this](float v) {
            logoAlpha = v;
            ApplyLooks();
        })
        .OnComplete([this] { StartRoutine(LoadMain(), "LoadMain"); });
}

hl::Routine KSUISplashPanel::LoadMain() {
    HL_TRACE("splash", {{"step", "LoadMain"}});
    // Scene loads finish at once here; the loop keeps the every-frame check of a slow load.
    const bool loaded = hl::Scene::LoadAdditive("Main");
    // Tested before the manager, which comes with the main scene; this way a failed load is
    // reported as such and not as a missing manager.
    if (!loaded) {
        hl::Application::FailToStart("The main scene Scenes/Main.json or a template it uses is missing or damaged; the game cannot start.");
        co_return;
    }
    if (KSGameManager::Instance == nullptr) {
        hl::Application::FailToStart("The main scene has no game manager; the game cannot start.");
        co_return;
    }
    KSGameManager::Instance->Create();
}

void KSUISplashPanel::HideLogo() {
    HL_TRACE("splash", {{"step", "HideLogo"}});
    hl::Tween::Value(gameObject(), 1.0f, 0.0f, FadeLogoDuration)
        .SetEase(hl::Ease::InCubic)
        .OnUpdate([this](float v) {
            logoAlpha = v;
            ApplyLooks();
        })
        .OnComplete([this] { OnFinishLogoFadeOut(); });
}

void KSUISplashPanel::OnFinishLogoFadeOut() {
    // The manager is told while the panel is still opaque, so whatever it changes now is covered
    // until the fade below uncovers it.
    if (KSGameManager::Instance) KSGameManager::Instance->FinishStartSplashPanel();
    hl::Tween::Value(gameObject(), 1.0f, 0.0f, FadePanelDuration)
        .SetEase(hl::Ease::InCubic)
        .OnUpdate([this](float v) {
            panelAlpha = v;
            ApplyLooks();
        })
        .OnComplete([this] {
            HL_TRACE("splash", {{"step", "Unload"}});
            gameObject().SetActive(false);
            // Must stay the last step, because unloading the scene takes this component with it.
            hl::Scene::Unload("Splash");
        });
}

HL_REGISTER_COMPONENT(KSUISplashPanel);

}  // namespace game
