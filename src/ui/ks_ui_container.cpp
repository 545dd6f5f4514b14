#include "ui/ks_ui_container.h"

#include <algorithm>

#include "ui/ks_ui_scene_panel.h"

namespace game {

// Panels, the navigation bar and their broadcasts come with the panel container's issue.
void KSUIContainer::Create() {}
void KSUIContainer::FinishStartSplashPanel() {}
void KSUIContainer::OnPurchaseSuccessIAPNOADS() {}
void KSUIContainer::StartHomeBeginState() {}
void KSUIContainer::StartHomeEndState() {}
void KSUIContainer::StartPlayBeginState() {}
void KSUIContainer::StartPlayEndState() {}
void KSUIContainer::StartResultBeginState() {}
void KSUIContainer::StartResultEndState() {}

void KSUIContainer::AddShownScenePanel(KSUIScenePanel* panel) {
    if (panel && !ContainsShownScenePanel(panel)) llShownScenePanel.push_back(panel);
}

void KSUIContainer::RemoveShownScenePanel(KSUIScenePanel* panel) { llShownScenePanel.remove(panel); }

KSUIScenePanel* KSUIContainer::GetLastShownScenePanel() const {
    return llShownScenePanel.empty() ? nullptr : llShownScenePanel.back();
}

bool KSUIContainer::ContainsShownScenePanel(const KSUIScenePanel* panel) const {
    return std::find(llShownScenePanel.begin(), llShownScenePanel.end(), panel) != llShownScenePanel.end();
}

void KSUIContainer::ShowLastShownScenePanel() {
    if (!llShownScenePanel.empty()) llShownScenePanel.back()->Show();
}

void KSUIContainer::HideLastShownScenePanel(bool removeShownScenePanelStack) {
    if (!llShownScenePanel.empty()) llShownScenePanel.back()->Hide(removeShownScenePanelStack);
}

void KSUIContainer::OnDestroy() {
    llShownScenePanel.clear();
    SingletonComponent::OnDestroy();
}

HL_REGISTER_COMPONENT(KSUIContainer);

}  // namespace game
