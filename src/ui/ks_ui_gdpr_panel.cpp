/*
 * Carries out the player's answer to the data-protection question by storing it, switching
 * analytics and personalised ads to match, and closing the panel.
 */
#include "ui/ks_ui_gdpr_panel.h"

#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "monetisation/ks_ad_manager.h"
#include "services/ks_analytics_manager.h"

namespace game {

// Each manager is tested on its own, so a missing one skips only its own step and the panel still
// closes.
void KSUIGDPRPanel::OnClickAccepted() {
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundUIClickNormal();
    if (KSDataManager::Instance) KSDataManager::Instance->SetGDPRAccepted();
    if (KSAnalyticsManager::Instance) KSAnalyticsManager::Instance->Enable();
    if (KSADManager::Instance) KSADManager::Instance->EnablePersonalizedAds();
    Hide(true);
}

// Mirrors OnClickAccepted step by step; a setting added to one needs its opposite in the other.
void KSUIGDPRPanel::OnClickDenied() {
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundUIClickNormal();
    if (KSDataManager::Instance) KSDataManager::Instance->SetGDPRDenied();
    if (KSAnalyticsManager::Instance) KSAnalyticsManager::Instance->Disable();
    if (KSADManager::Instance) KSADManager::Instance->DisablePersonalizedAds();
    Hide(true);
}

HL_REGISTER_COMPONENT(KSUIGDPRPanel);
HL_REGISTER_UI_METHOD(KSUIGDPRPanel, OnClickAccepted);
HL_REGISTER_UI_METHOD(KSUIGDPRPanel, OnClickDenied);

}  // namespace game
