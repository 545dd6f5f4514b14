/*
 * Coordinates the game's panels: it creates them, passes the begin and end of the home, play and
 * result states to them and to the bar, and tracks which are open. Open panels sit in a list from
 * bottom to top, changed through AddShownScenePanel and RemoveShownScenePanel. Before a new panel
 * opens, HideLastShownScenePanel(false) hides what is on screen but keeps it listed, and
 * ShowLastShownScenePanel later brings the top back. coveredTogether_ links the two: it records
 * panels that were visible at the same time, so that they return together.
 */
#include "ui/ks_ui_container.h"

#include <algorithm>

#include "data/ks_data_manager.h"
#include "platform/engine/ui.h"
#include "ui/ks_ui_common.h"
#include "ui/ks_ui_gdpr_panel.h"
#include "ui/ks_ui_navi.h"
#include "ui/ks_ui_scene_panel.h"
#include "ui/ks_ui_screen_block_btn.h"
#include "ui/screens/ks_ui_character_panel.h"
#include "ui/screens/ks_ui_daily_challenge_panel.h"
#include "ui/screens/ks_ui_daily_reward_panel.h"
#include "ui/screens/ks_ui_settings_panel.h"
#include "ui/screens/ks_ui_shop_panel.h"
#include "game/ks_game_manager.h"
#include "ui/screens/ks_ui_home_panel.h"
#include "ui/screens/ks_ui_language_panel.h"
#include "ui/screens/ks_ui_play_panel.h"
#include "ui/screens/ks_ui_result_panel.h"

namespace game {

// Panels without an instance are skipped. The drag threshold at 320 dpi is 320 * 0.2 / 2.54 =
// 25.2, cut to 25 pixels.
void KSUIContainer::Create() {
    // 0.2 cm of finger travel before a press turns into a drag.
    hl::EventSystem::SetPixelDragThreshold(static_cast<int>(hl::Screen::dpi() * 0.2f / 2.54f));
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->Create();
    if (KSUIHomePanel::Instance) KSUIHomePanel::Instance->Create();
    if (KSUIPlayPanel::Instance) KSUIPlayPanel::Instance->Create();
    if (KSUIResultPanel::Instance) KSUIResultPanel::Instance->Create();
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->Create();
    if (KSUIDialogPanel::Instance) KSUIDialogPanel::Instance->Create();
    if (KSUIGDPRPanel::Instance) KSUIGDPRPanel::Instance->Create();
    if (KSUIRemoveAdsPanel::Instance) KSUIRemoveAdsPanel::Instance->Create();
    if (KSUIShopPanel::Instance) KSUIShopPanel::Instance->Create();
    if (KSUICharacterPanel::Instance) KSUICharacterPanel::Instance->Create();
    if (KSUISettingsPanel::Instance) KSUISettingsPanel::Instance->Create();
    if (KSUILanguagePanel::Instance) KSUILanguagePanel::Instance->Create();
    if (KSUIDailyChallengePanel::Instance) KSUIDailyChallengePanel::Instance->Create();
    if (KSUIDailyRewardPanel::Instance) KSUIDailyRewardPanel::Instance->Create();
    if (KSUISuddenRewardAdPanel::Instance) KSUISuddenRewardAdPanel::Instance->Create();
}

// An earlier purchase goes through the same handling as a new one, so the ad entries are hidden
// from the start.
void KSUIContainer::FinishStartSplashPanel() {
    if (KSDataManager::Instance && KSDataManager::Instance->HasBuyIAPNOADS()) OnPurchaseSuccessIAPNOADS();
}

void KSUIContainer::OnPurchaseSuccessIAPNOADS() {
    if (KSUISettingsPanel::Instance) KSUISettingsPanel::Instance->HideAds();
    if (KSUIHomePanel::Instance) KSUIHomePanel::Instance->HideAds();
    KSUIRemoveAdsPanel* panel = KSUIRemoveAdsPanel::Instance;
    // Also reached from FinishStartSplashPanel, when the remove-ads panel need not be open; then
    // there is nothing to close.
    if (!panel || !panel->isShown() || !ContainsShownScenePanel(panel)) return;
    if (GetLastShownScenePanel() == panel) {
        if (KSGameManager::Instance) KSGameManager::Instance->BackNavigation();
        return;
    }
    // Something is over the panel (the "Already Purchased" dialog): that stays, and the panel the
    // remove-ads screen covered comes back beneath it.
    auto it = std::find(llShownScenePanel.begin(), llShownScenePanel.end(), panel);
    // The list runs bottom to top, so the entry before the panel is the one beneath it. It is read
    // before Hide(true), which may take the panel off the list and leave the iterator dangling.
    // With home, remove-ads and dialog listed, this gives home.
    KSUIScenePanel* below = it == llShownScenePanel.begin() ? nullptr : *std::prev(it);
    panel->Hide(true);
    if (below && !below->isShown()) below->Show();
}

// Writes the colour again on each call, so a value set on the field from elsewhere does not last.
// The reference points at the member, not at a copy.
const hl::Color& KSUIContainer::GetPanelBgColor() {
    uiPanelBgColor = hl::Color(1, 1, 1, 0.9f);
    return uiPanelBgColor;
}

void KSUIContainer::StartHomeBeginState() {
    if (KSUIHomePanel::Instance) KSUIHomePanel::Instance->StartHomeBeginState();
    if (KSUIDailyChallengePanel::Instance) KSUIDailyChallengePanel::Instance->StartHomeBeginState();
    if (KSUIDailyRewardPanel::Instance) KSUIDailyRewardPanel::Instance->StartHomeBeginState();
}

void KSUIContainer::StartHomeEndState() {
    if (KSUIHomePanel::Instance) KSUIHomePanel::Instance->StartHomeEndState();
    if (KSUINaviContainer::Instance && KSUINaviContainer::Instance->rankContainer())
        KSUINaviContainer::Instance->rankContainer()->Hide();
}

// The bar's part shows the score and hides the shop button.
void KSUIContainer::StartPlayBeginState() {
    if (KSUIPlayPanel::Instance) KSUIPlayPanel::Instance->Show();
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->StartPlayBeginState();
}

void KSUIContainer::StartPlayEndState() {
    if (KSUIPlayPanel::Instance) KSUIPlayPanel::Instance->Hide(true);
    if (KSUINaviContainer::Instance && KSUINaviContainer::Instance->scoreContainer())
        KSUINaviContainer::Instance->scoreContainer()->Hide();
}

void KSUIContainer::StartResultBeginState() {
    if (KSUIResultPanel::Instance) KSUIResultPanel::Instance->StartResultBeginState();
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->StartResultBeginState();
}

// The bar takes the rank away here only when the run is being continued.
void KSUIContainer::StartResultEndState() {
    if (KSUIResultPanel::Instance) KSUIResultPanel::Instance->StartResultEndState();
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->StartResultEndState();
}

// A panel is listed at most once. Adding one that is already there leaves it at its old place
// instead of moving it to the top.
void KSUIContainer::AddShownScenePanel(KSUIScenePanel* panel) {
    if (panel && !ContainsShownScenePanel(panel)) llShownScenePanel.push_back(panel);
}

// Does nothing for a panel that is not listed. Groups in coveredTogether_ may still name the
// panel; ShowLastShownScenePanel checks them against the list.
void KSUIContainer::RemoveShownScenePanel(KSUIScenePanel* panel) { llShownScenePanel.remove(panel); }

KSUIScenePanel* KSUIContainer::GetLastShownScenePanel() const {
    return llShownScenePanel.empty() ? nullptr : llShownScenePanel.back();
}

bool KSUIContainer::ContainsShownScenePanel(const KSUIScenePanel* panel) const {
    return std::find(llShownScenePanel.begin(), llShownScenePanel.end(), panel) != llShownScenePanel.end();
}

// Say a dialog is open over home and the shop then covers both: the group is home, dialog. Once
// the shop has left the list, the dialog is on top again and matches the last entry of the group,
// so both are shown. Groups are stored only with two or more panels, so reading their last entry
// is valid.
void KSUIContainer::ShowLastShownScenePanel() {
    if (llShownScenePanel.empty()) return;
    KSUIScenePanel* top = llShownScenePanel.back();
    // Groups whose top has left the stack are over.
    while (!coveredTogether_.empty() && !ContainsShownScenePanel(coveredTogether_.back().back()))
        coveredTogether_.pop_back();
    if (!coveredTogether_.empty() && coveredTogether_.back().back() == top) {
        // The group is taken out before the first Show, so nothing a Show sets off can change the
        // vector being walked.
        const std::vector<KSUIScenePanel*> group = std::move(coveredTogether_.back());
        coveredTogether_.pop_back();
        for (KSUIScenePanel* p : group)
            if (ContainsShownScenePanel(p)) p->Show();
        return;
    }
    // The top panel was covered alone, so no group was kept for it.
    top->Show();
}

// With true, only the top panel is hidden and it gives up its place. With false, the visible
// panels are hidden to make room for another and keep their places.
void KSUIContainer::HideLastShownScenePanel(bool removeShownScenePanelStack) {
    if (llShownScenePanel.empty()) return;
    if (removeShownScenePanelStack) {
        llShownScenePanel.back()->Hide(true);
        return;
    }
    // Something new covers the screen: whatever still shows under the top panel (the screen a question
    // was asked over) hides with it, so nothing shows through, and all of it stays on the stack.
    std::vector<KSUIScenePanel*> showing;
    // The top panel is taken even if it does not report itself shown. As the walk goes upwards it
    // also ends up last, which is how ShowLastShownScenePanel recognises the group.
    for (KSUIScenePanel* p : llShownScenePanel)
        if (p->isShown() || p == llShownScenePanel.back()) showing.push_back(p);
    // Hiding waits until the walk over the list is done, so a Hide cannot disturb the collecting.
    for (KSUIScenePanel* p : showing) p->Hide(false);
    if (showing.size() > 1) coveredTogether_.push_back(std::move(showing));
}

// Index 0 is the bottom panel. The back button calls this when there was nowhere to go back to.
void KSUIContainer::LogShownScenePanelStacks() const {
    hl::LogWarning("********* KESTRO - LogShownScenePanelStacks() Start ****** \nllShownScenePanel.Count : {}",
                   llShownScenePanel.size());
    int i = 0;
    for (const KSUIScenePanel* p : llShownScenePanel) hl::LogWarning("{} : {}", i++, p->gameObject().name());
    hl::LogWarning("********* KESTRO - LogShownScenePanelStacks() End ******");
}

// Drops the pointers only; the panels are not destroyed here.
void KSUIContainer::OnDestroy() {
    llShownScenePanel.clear();
    coveredTogether_.clear();
}

HL_REGISTER_COMPONENT(KSUIContainer);

}  // namespace game
