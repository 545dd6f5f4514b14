#include "ui/screens/ks_ui_settings_panel.h"

#include "audio/ks_bgm_manager.h"
#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "game/ks_game_manager.h"
#include "ui/ks_ui_navi.h"

namespace game {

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

void KSUISettingsPanel::Bind(hl::FieldBinder& f) {
    f("bgmBtn", bgmBtn);
    f("sfxBtn", sfxBtn);
    f("restorePurchasesBtnObj", restorePurchasesBtnObj);
}

void KSUISettingsPanel::Create() {
    KSUIScenePanel::Create();
    if (bgmBtn) bgmBtn->Create();
    if (sfxBtn) sfxBtn->Create();
}

void KSUISettingsPanel::Show() {
    KSUIScenePanel::Show();
    // A run in progress waits behind the panel, without its pause screen.
    if (KSGameManager::Instance) KSGameManager::Instance->PausePlayState(false);
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowBackBtn();
}

void KSUISettingsPanel::HideAds() {
    if (restorePurchasesBtnObj) restorePurchasesBtnObj->SetActive(false);
}

void KSUISettingsPanel::OnFinishHide() {
    KSUIScenePanel::OnFinishHide();
    if (KSGameManager::Instance) KSGameManager::Instance->ResumePlayState();
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowSettingsBtn();
}

HL_REGISTER_COMPONENT(KSUISettingsPanel);
HL_REGISTER_COMPONENT(KSUISettingSystemBGMBtn);
HL_REGISTER_COMPONENT(KSUISettingSystemSoundFXBtn);
HL_REGISTER_UI_METHOD(KSUISettingSystemBGMBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUISettingSystemSoundFXBtn, OnClick);

}  // namespace game
