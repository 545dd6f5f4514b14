#include "ui/screens/ks_ui_settings_panel.h"

#include "audio/ks_bgm_manager.h"
#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "game/ks_const.h"
#include "game/ks_game_manager.h"
#include "monetisation/ks_iap_manager.h"
#include "platform/game_service.h"
#include "platform/localization.h"
#include "services/ks_analytics_manager.h"
#include "services/ks_game_service_manager.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_gdpr_panel.h"
#include "ui/ks_ui_navi.h"
#include "ui/ks_ui_screen_block_btn.h"
#include "ui/screens/ks_ui_language_panel.h"

namespace game {

namespace {
// The purchase manager's store calls, where this build has them.
template <typename M>
std::string LocalizedPriceOf(M* iap, std::string_view productId) {
    if constexpr (requires(M& m) { m.GetLocalizedPrice(productId); }) {
        if (iap) return iap->GetLocalizedPrice(productId);
    }
    return {};
}
template <typename M>
void BuyNoADsWith(M* iap) {
    if constexpr (requires(M& m) { m.BuyNoADs(); }) {
        if (iap) iap->BuyNoADs();
    } else {
        hl::LogInfo("Purchases are not available in this build.");
        if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->Hide();
    }
}
template <typename M>
void RestorePurchasesWith(M* iap) {
    if constexpr (requires(M& m) { m.RestorePurchases(); }) {
        if (iap) iap->RestorePurchases();
    } else {
        hl::LogInfo("Purchases are not available in this build.");
    }
}
constexpr std::string_view NoAdsProductId = "skylet.noads";
}  // namespace

void KSUISettingSystemMuteBtn::Bind(hl::FieldBinder& f) {
    f("turnOnSprite", turnOnSprite);
    f("turnOffSprite", turnOffSprite);
    f("img", img);
}

void KSUISettingSystemMuteBtn::ApplySprite() {
    if (!img) img = GetComponent<hl::Image>();
    if (img) img->sprite = isMute ? turnOffSprite : turnOnSprite;
}

void KSUISettingSystemBGMBtn::Create() {
    isMute = KSDataManager::Instance && KSDataManager::Instance->GetBGMMute();
    ApplySprite();
}

void KSUISettingSystemBGMBtn::OnClick() {
    PlayClickNormal();
    isMute = !isMute;
    if (KSDataManager::Instance) KSDataManager::Instance->SetBGMMute(isMute);
    if (KSBGMManager::Instance) KSBGMManager::Instance->SetMute(isMute);
    ApplySprite();
}

void KSUISettingSystemSoundFXBtn::Create() {
    isMute = KSDataManager::Instance && KSDataManager::Instance->GetSoundFXMute();
    ApplySprite();
}

void KSUISettingSystemSoundFXBtn::OnClick() {
    isMute = !isMute;
    if (KSDataManager::Instance) KSDataManager::Instance->SetSoundFXMute(isMute);
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->SetMute(isMute);
    ApplySprite();
    // Only an unmuting tap is heard.
    if (!isMute) PlayClickNormal();
}

// ---- remove-ads row ----

void KSUISettingRemoveAdsBtn::Bind(hl::FieldBinder& f) { f("priceText", priceText); }

void KSUISettingRemoveAdsBtn::Show() {
    if (!gameObject().activeInHierarchy()) return;
    UpdatePrice();
    StopRoutine("EnuUpdateLocalize");
    StartRoutine(EnuUpdateLocalize(), "EnuUpdateLocalize");
}

void KSUISettingRemoveAdsBtn::Hide() {
    if (gameObject().activeInHierarchy()) StopRoutine("EnuUpdateLocalize");
}

void KSUISettingRemoveAdsBtn::UpdatePrice() {
    currLanguage = hl::Localization::currentLanguage();
    const std::string price = LocalizedPriceOf(KSIAPManager::Instance, NoAdsProductId);
    if (priceText) priceText->SetText(price.empty() ? std::string(FallbackPrice) : price);
}

hl::Routine KSUISettingRemoveAdsBtn::EnuUpdateLocalize() {
    while (true) {
        co_await hl::WaitForSecondsRealtime(1.0f);
        if (hl::Localization::currentLanguage() != currLanguage) UpdatePrice();
    }
}

void KSUISettingRemoveAdsBtn::OnClick() {
    PlayClickNormal();
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->ShowIAPWaiting();
    BuyNoADsWith(KSIAPManager::Instance);
}

// ---- the other rows ----

void KSUISettingRestorePurchasesBtn::OnClick() {
    PlayClickNormal();
    RestorePurchasesWith(KSIAPManager::Instance);
}

void KSUISettingLanguageBtn::OnClick() {
    PlayClickNormal();
    if (KSUIContainer::Instance) KSUIContainer::Instance->HideLastShownScenePanel(false);
    if (KSUILanguagePanel::Instance) KSUILanguagePanel::Instance->Show();
}

void KSUISettingDataProtectionBtn::OnClick() {
    PlayClickNormal();
    if (KSUIGDPRPanel::Instance) KSUIGDPRPanel::Instance->Show();
}

void KSUIGameServiceSignOutBtn::OnClick() {
    PlayClickNormal();
    if (KSGameServiceManager::Instance) KSGameServiceManager::Instance->SignOut();
    gameObject().SetActive(false);
}

void KSUIKESTROSiteBtn::OnClick() {
    if (KSAnalyticsManager::Instance) KSAnalyticsManager::Instance->ClickKESTROSite();
    PlayClickNormal();
    hl::Application::OpenURL(KSConst::KESTROSiteUrl());
}

void KSUIKESTROStoreBtn::OnClick() {
    if (KSAnalyticsManager::Instance) KSAnalyticsManager::Instance->ClickKESTROStore();
    PlayClickNormal();
    hl::Application::OpenURL(KSConst::KESTROStoreUrl());
}

void KSUIRateUsBtn::OnClick() {
    PlayClickNormal();
    hl::Application::OpenURL(KSConst::ThisAppStoreUrl());
}

void KSUIShareBtn::OnClick() {
    PlayClickNormal();
    const std::string text = std::string(ShareText) + KSConst::ThisAppSiteUrl();
    HL_TRACE("share", {{"from", "Settings"}, {"text", text}});
    // The share sheet closes at once on the desktop; whatever its result, the share is counted.
    if (KSAnalyticsManager::Instance) KSAnalyticsManager::Instance->Share("Native");
}

void KSUIFbLikeBtn::OnClick() {
    PlayClickNormal();
    launchedApp = false;
    hl::Application::OpenURL(KSConst::strFBAppUrl());
    StopRoutine("EnuAppOpen");
    StartRoutine(EnuAppOpen(), "EnuAppOpen");
}

void KSUIFbLikeBtn::OnApplicationPause(bool) { launchedApp = true; }

hl::Routine KSUIFbLikeBtn::EnuAppOpen() {
    co_await hl::WaitForSecondsRealtime(AppOpenWait);
    if (!launchedApp) hl::Application::OpenURL(KSConst::strFBSiteUrl());
}

void KSUISettingPlayerNameBtn::Bind(hl::FieldBinder& f) { f("nameText", nameText); }

void KSUISettingPlayerNameBtn::Refresh() {
    if (nameText) nameText->SetText(hl::GameServices::LocalAlias());
}

void KSUISettingPlayerNameBtn::OnClick() {
    PlayClickNormal();
    const std::string before = hl::GameServices::LocalAlias();
    std::string next = before;
    // A fresh generated name; the old one stays when the service cannot keep it.
    for (int i = 0; i < 4 && next == before; ++i) next = hl::GameServices::NewAlias();
    if (!hl::GameServices::SetLocalAlias(next)) PlayClickWarning();
    Refresh();
}

// ---- the panel ----

void KSUISettingsPanel::Bind(hl::FieldBinder& f) {
    f("bgmBtn", bgmBtn);
    f("sfxBtn", sfxBtn);
    f("bgImg", bgImg);
    f("gameServiceSignOutBtnObj", gameServiceSignOutBtnObj);
    f("removeAdsBtn", removeAdsBtn);
    f("restorePurchasesBtnObj", restorePurchasesBtnObj);
    f("playerNameBtn", playerNameBtn);
}

void KSUISettingsPanel::Create() {
    KSUIScenePanel::Create();
    if (bgImg && KSUIContainer::Instance) bgImg->color = KSUIContainer::Instance->GetSettingsBgColor();
    if (bgmBtn) bgmBtn->Create();
    if (sfxBtn) sfxBtn->Create();
    // Signing out is not offered; the row stays hidden.
    if (gameServiceSignOutBtnObj) gameServiceSignOutBtnObj->SetActive(false);
}

void KSUISettingsPanel::Show() {
    KSUIScenePanel::Show();
    // A run in progress waits behind the panel, without its pause screen.
    if (KSGameManager::Instance) KSGameManager::Instance->PausePlayState(false);
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowBackBtn();
    if (removeAdsBtn) removeAdsBtn->Show();
    if (playerNameBtn) playerNameBtn->Refresh();
}

void KSUISettingsPanel::Hide(bool removeShownScenePanelStack) {
    KSUIScenePanel::Hide(removeShownScenePanelStack);
    if (removeAdsBtn) removeAdsBtn->Hide();
}

void KSUISettingsPanel::HideAds() {
    if (removeAdsBtn) removeAdsBtn->gameObject().SetActive(false);
    if (restorePurchasesBtnObj) restorePurchasesBtnObj->SetActive(false);
}

void KSUISettingsPanel::OnFinishHide() {
    KSUIScenePanel::OnFinishHide();
    // Settings handed over to the language panel: the run stays paused behind it.
    const bool languageShown = KSUILanguagePanel::Instance && KSUILanguagePanel::Instance->isShown();
    if (KSGameManager::Instance && !languageShown) KSGameManager::Instance->ResumePlayState();
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowSettingsBtn();
}

HL_REGISTER_COMPONENT(KSUISettingsPanel);
HL_REGISTER_COMPONENT(KSUISettingSystemBGMBtn);
HL_REGISTER_COMPONENT(KSUISettingSystemSoundFXBtn);
HL_REGISTER_UI_METHOD(KSUISettingSystemBGMBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUISettingSystemSoundFXBtn, OnClick);
HL_REGISTER_COMPONENT(KSUISettingRemoveAdsBtn);
HL_REGISTER_COMPONENT(KSUISettingRestorePurchasesBtn);
HL_REGISTER_COMPONENT(KSUISettingLanguageBtn);
HL_REGISTER_COMPONENT(KSUISettingDataProtectionBtn);
HL_REGISTER_COMPONENT(KSUIGameServiceSignOutBtn);
HL_REGISTER_COMPONENT(KSUIKESTROSiteBtn);
HL_REGISTER_COMPONENT(KSUIKESTROStoreBtn);
HL_REGISTER_COMPONENT(KSUIRateUsBtn);
HL_REGISTER_COMPONENT(KSUIShareBtn);
HL_REGISTER_COMPONENT(KSUIFbLikeBtn);
HL_REGISTER_COMPONENT(KSUISettingPlayerNameBtn);
HL_REGISTER_UI_METHOD(KSUISettingRemoveAdsBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUISettingRestorePurchasesBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUISettingLanguageBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUISettingDataProtectionBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIGameServiceSignOutBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIKESTROSiteBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIKESTROStoreBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIRateUsBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIShareBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIFbLikeBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUISettingPlayerNameBtn, OnClick);

}  // namespace game
