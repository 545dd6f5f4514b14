#include "ui/ks_ui_scene_panel.h"

#include "ui/ks_ui_container.h"

namespace game {

// The fades and the screen blocker come with the panel container's issue; the stack works now.
void KSUIScenePanel::Create() { gameObject().SetActive(false); }

void KSUIScenePanel::Show() {
    gameObject().SetActive(true);
    isShown_ = true;
    if (KSUIContainer::Instance) KSUIContainer::Instance->AddShownScenePanel(this);
    OnFinishShow();
}

void KSUIScenePanel::Hide(bool removeShownScenePanelStack) {
    isShown_ = false;
    if (removeShownScenePanelStack && KSUIContainer::Instance) KSUIContainer::Instance->RemoveShownScenePanel(this);
    OnFinishHide();
    gameObject().SetActive(false);
}

}  // namespace game
