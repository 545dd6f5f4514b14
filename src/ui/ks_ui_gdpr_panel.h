#pragma once
// The data-protection question.
#include "ui/ks_ui_scene_panel.h"

namespace game {

class KSUIGDPRPanel : public KSUIScenePanel {
public:
    static inline KSUIGDPRPanel* Instance = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // The player's answer to the data-protection question.
    void OnClickAccepted();
    void OnClickDenied();
};

}  // namespace game
