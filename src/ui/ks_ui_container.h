#pragma once
// Owns every panel, keeps the stack of shown panels and passes the state broadcasts on.
#include <list>
#include <vector>

#include "platform/engine.h"

namespace game {

class KSUIScenePanel;

class KSUIContainer : public hl::SingletonComponent<KSUIContainer> {
public:
    void Create();
    void FinishStartSplashPanel();
    void OnPurchaseSuccessIAPNOADS();
    const hl::Color& GetPanelBgColor();
    const hl::Color& GetSettingsBgColor() { return GetPanelBgColor(); }

    void StartHomeBeginState();
    void StartHomeEndState();
    void StartPlayBeginState();
    void StartPlayEndState();
    void StartResultBeginState();
    void StartResultEndState();

    void AddShownScenePanel(KSUIScenePanel* panel);
    void RemoveShownScenePanel(KSUIScenePanel* panel);
    KSUIScenePanel* GetLastShownScenePanel() const;
    bool ContainsShownScenePanel(const KSUIScenePanel* panel) const;
    void ShowLastShownScenePanel();
    void HideLastShownScenePanel(bool removeShownScenePanelStack);
    int GetShownScenePanelCount() const { return static_cast<int>(llShownScenePanel.size()); }
    void LogShownScenePanelStacks() const;

    void OnDestroy() override;

    // Rewritten by GetPanelBgColor on each call, and also what GetSettingsBgColor returns.
    hl::Color uiPanelBgColor{1, 1, 1, 0.9f};

private:
    std::list<KSUIScenePanel*> llShownScenePanel;  // first = bottom, last = top
    // Panels that were showing together (a question over a screen) when a new one covered them, bottom
    // first: they come back together when the stack returns to them.
    std::vector<std::vector<KSUIScenePanel*>> coveredTogether_;
};

}  // namespace game
