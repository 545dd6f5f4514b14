#include "ui/screens/ks_ui_settings_panel.h"

#include "audio/ks_bgm_manager.h"
#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "game/ks_game_manager.h"
#include "platform/localization.h"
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

// ---- controls row ----

namespace {
constexpr std::array<const char*, hl::KeyBindings::ActionCount> ActionTerms{"UI/Jump", "UI/Left", "UI/Right", "UI/Pause"};
}

void KSUISettingKeyBtn::Bind(hl::FieldBinder& f) {
    f("action", action);
    f("keyText", keyText);
}

std::optional<hl::KeyAction> KSUISettingKeyBtn::keyAction() const {
    for (int i = 0; i < hl::KeyBindings::ActionCount; ++i)
        if (hl::KeyBindings::ActionName(static_cast<hl::KeyAction>(i)) == action) return static_cast<hl::KeyAction>(i);
    return std::nullopt;
}

void KSUISettingKeyBtn::ShowKey() {
    if (auto a = keyAction(); a && keyText) keyText->SetText(hl::KeyBindings::KeyOf(*a));
}

void KSUISettingKeyBtn::ShowWaiting() {
    if (keyText) keyText->SetText("...");
}

void KSUISettingKeyBtn::OnClick() {
    if (!keyAction() || !KSUISettingsPanel::Instance) {
        hl::LogWarning("The key button {} has no action \"{}\".", gameObject().name(), action);
        return;
    }
    PlayClickNormal();
    KSUISettingsPanel::Instance->BeginKeyCapture(*this);
}

const std::string& KSUISettingsPanel::ActionLabel(hl::KeyAction action) {
    return hl::Localization::GetTerm(ActionTerms[static_cast<std::size_t>(action)]);
}

void KSUISettingsPanel::BeginKeyCapture(KSUISettingKeyBtn& button) {
    for (KSUISettingKeyBtn* b : keyBtns)
        if (b) b->ShowKey();
    button.ShowWaiting();
    SetControlsMessage(hl::Localization::GetTerm("UI/Press A Key"));
    hl::KeyBindings::BeginCapture(*button.keyAction(), [this](const hl::BindOutcome& o) { FinishKeyCapture(o); });
}

void KSUISettingsPanel::FinishKeyCapture(const hl::BindOutcome& outcome) {
    for (KSUISettingKeyBtn* b : keyBtns)
        if (b) b->ShowKey();
    switch (outcome.result) {
        case hl::BindResult::Bound:
            HL_TRACE("key_bound", {{"action", std::string(hl::KeyBindings::ActionName(outcome.action))}, {"key", outcome.key}});
            SetControlsMessage("");
            break;
        case hl::BindResult::Conflict: {
            std::string text = hl::Localization::GetTerm("UI/Key In Use");
            if (const auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, ActionLabel(outcome.other));
            PlayClickWarning();
            SetControlsMessage(text);
            break;
        }
        case hl::BindResult::Reserved:
            PlayClickWarning();
            SetControlsMessage(hl::Localization::GetTerm("UI/Key Reserved"));
            break;
        case hl::BindResult::Unchanged:
        case hl::BindResult::Cancelled: SetControlsMessage(""); break;
    }
}

void KSUISettingsPanel::SetControlsMessage(const std::string& text) {
    if (!controlsMessage) return;
    controlsMessage->font = hl::Localization::currentFont();
    controlsMessage->SetText(text);
}

// ---- panel ----

void KSUISettingsPanel::Bind(hl::FieldBinder& f) {
    f("bgmBtn", bgmBtn);
    f("sfxBtn", sfxBtn);
    for (int i = 0; i < hl::KeyBindings::ActionCount; ++i) {
        const auto a = static_cast<hl::KeyAction>(i);
        f(std::string(hl::KeyBindings::ActionName(a)) + "KeyBtn", keyBtns[static_cast<std::size_t>(i)]);
    }
    f("controlsMessage", controlsMessage);
}

void KSUISettingsPanel::Create() {
    KSUIScenePanel::Create();
    if (bgmBtn) bgmBtn->Create();
    if (sfxBtn) sfxBtn->Create();
}

void KSUISettingsPanel::Show() {
    KSUIScenePanel::Show();
    for (KSUISettingKeyBtn* b : keyBtns)
        if (b) b->ShowKey();
    SetControlsMessage("");
    // A run in progress waits behind the panel, without its pause screen.
    if (KSGameManager::Instance) KSGameManager::Instance->PausePlayState(false);
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowBackBtn();
}

void KSUISettingsPanel::OnFinishHide() {
    KSUIScenePanel::OnFinishHide();
    hl::KeyBindings::CancelCapture();
    if (KSGameManager::Instance) KSGameManager::Instance->ResumePlayState();
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowSettingsBtn();
}

HL_REGISTER_COMPONENT(KSUISettingsPanel);
HL_REGISTER_COMPONENT(KSUISettingSystemBGMBtn);
HL_REGISTER_COMPONENT(KSUISettingSystemSoundFXBtn);
HL_REGISTER_UI_METHOD(KSUISettingSystemBGMBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUISettingSystemSoundFXBtn, OnClick);
HL_REGISTER_COMPONENT(KSUISettingKeyBtn);
HL_REGISTER_UI_METHOD(KSUISettingKeyBtn, OnClick);

}  // namespace game
