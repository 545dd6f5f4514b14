#pragma once
// The launch screen: black to white, the logo in, the main scene loaded, the start-up handed to
// the game manager, then the logo and the panel out.
#include "platform/engine.h"
#include "platform/engine/ui.h"

namespace game {

class KSUISplashPanel : public hl::SingletonComponent<KSUISplashPanel> {
public:
    static constexpr float FadePanelDuration = 0.5f;
    static constexpr float FadeLogoDuration = 0.5f;

    // The panel's canvas-group alpha, its image colour and the logo's alpha; copied onto the widgets
    // below whenever they change and once a frame.
    float panelAlpha = 1.0f;
    hl::Color panelColor = hl::Color(0, 0, 0, 1);
    float logoAlpha = 0.0f;
    hl::GameObject* logo = nullptr;  // child "Logo"
    hl::CanvasGroup* panelCanvasGroup = nullptr;
    hl::Image* panelImg = nullptr;
    hl::CanvasGroup* logoCanvasGroup = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    // Last step of the game manager's start-up routine.
    void HideLogo();

private:
    void ApplyLooks();
    hl::Routine EnuStart();
    hl::Routine LoadMain();
    void Appear();
    void ShowLogo();
    void OnFinishLogoFadeOut();
};

}  // namespace game
