#pragma once
// The data-protection question.
#include "ui/ks_ui_scene_panel.h"

namespace game {

class KSUIGDPRPanel : public hl::SingletonComponent<KSUIGDPRPanel, KSUIScenePanel> {
public:
    // The player's answer to the data-protection question.
    void OnClickAccepted();
    void OnClickDenied();
};

}  // namespace game
