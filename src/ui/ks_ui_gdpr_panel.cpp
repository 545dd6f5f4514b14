#include "ui/ks_ui_gdpr_panel.h"

namespace game {

// The answers (accept, deny) come with the settings screens' issue.
void KSUIGDPRPanel::Awake() {
    if (Instance && Instance != this) {
        hl::GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
}

void KSUIGDPRPanel::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void KSUIGDPRPanel::OnApplicationQuit() {
    if (Instance == this) Instance = nullptr;
}

HL_REGISTER_COMPONENT(KSUIGDPRPanel);

}  // namespace game
