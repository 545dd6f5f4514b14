/*
 * Turns taps on the settings rows into calls on the manager singletons, and keeps each row's look
 * in step with what those managers hold. The panel's Create sets up the three switches from saved
 * data, while its Show refreshes what may have changed since: key names, price and player name. A
 * key change runs from a key button through the panel into hl::KeyBindings and comes back as an
 * outcome that redraws the controls row. Nearly every singleton is tested before use, so a row
 * still responds when a manager is absent. Leaving is split in two: Hide stops the price routine,
 * and OnFinishHide ends a pending key capture and lets the run go on.
 */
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
#include "services/ks_social_share.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_gdpr_panel.h"
#include "ui/ks_ui_navi.h"
#include "ui/ks_ui_screen_block_btn.h"
#include "ui/screens/ks_ui_language_panel.h"

namespace game {

namespace {
constexpr std::string_view NoAdsProductId = KSIAPManager::ProductID_NoADs;
}  // namespace

void KSUISettingSystemMuteBtn::Bind(hl::FieldBinder& f) {
    f("turnOnSprite", turnOnSprite);
    f("turnOffSprite", turnOffSprite);
    f("img", img);
}

// When binding left img null, the Image on the button's own object is looked up and kept for later
// calls.
void KSUISettingSystemMuteBtn::ApplySprite() {
    if (!img) img = GetComponent<hl::Image>();
    if (img) img->sprite = isMute ? turnOffSprite : turnOnSprite;
}

// Without a data manager isMute comes out false, so the button starts in its on look.
void KSUISettingSystemBGMBtn::Create() {
    isMute = KSDataManager::Instance && KSDataManager::Instance->GetBGMMute();
    ApplySprite();
}

void KSUISettingSystemBGMBtn::OnClick() {
    PlayClickNormal();
    isMute = !isMute;
    // The data manager stores the choice and the music manager applies it to what is playing; both
    // need the same new value.
    if (KSDataManager::Instance) KSDataManager::Instance->SetBGMMute(isMute);
    if (KSBGMManager::Instance) KSBGMManager::Instance->SetMute(isMute);
    ApplySprite();
}

void KSUISettingSystemSoundFXBtn::Create() {
    isMute = KSDataManager::Instance && KSDataManager::Instance->GetSoundFXMute();
    ApplySprite();
}

// The click is played last here, unlike in the music button: SetMute(false) has to run before it,
// or the effect would be requested while effects are still muted.
void KSUISettingSystemSoundFXBtn::OnClick() {
    isMute = !isMute;
    if (KSDataManager::Instance) KSDataManager::Instance->SetSoundFXMute(isMute);
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->SetMute(isMute);
    ApplySprite();
    // Only an unmuting tap is heard.
    if (!isMute) PlayClickNormal();
}

void KSUISettingGhostBtn::Create() {
    // The saved flag has the opposite sense: ghost shown means isMute false. OnClick inverts it
    // again when saving, so a tap on a visible ghost sets isMute to true and stores shown as
    // false.
    isMute = KSDataManager::Instance && !KSDataManager::Instance->GetGhostShown();
    ApplySprite();
}

void KSUISettingGhostBtn::OnClick() {
    PlayClickNormal();
    isMute = !isMute;
    if (KSDataManager::Instance) KSDataManager::Instance->SetGhostShown(!isMute);
    ApplySprite();
}

// ---- remove-ads row ----

void KSUISettingRemoveAdsBtn::Bind(hl::FieldBinder& f) { f("priceText", priceText); }

void KSUISettingRemoveAdsBtn::Show() {
    // Once HideAds has deactivated the row, later calls from the panel's Show end here, with no
    // routine started on an inactive object.
    if (!gameObject().activeInHierarchy()) return;
    UpdatePrice();
    // Stopping the routine by name first keeps a repeated Show from leaving two of them running.
    StopRoutine("EnuUpdateLocalize");
    StartRoutine(EnuUpdateLocalize(), "EnuUpdateLocalize");
}

void KSUISettingRemoveAdsBtn::Hide() {
    if (gameObject().activeInHierarchy()) StopRoutine("EnuUpdateLocalize");
}

void KSUISettingRemoveAdsBtn::UpdatePrice() {
    // The language is noted together with the price written for it; EnuUpdateLocalize passes this
    // field on as the one to compare against.
    currLanguage = hl::Localization::currentLanguage();
    const std::string price = KSIAPManager::Instance ? KSIAPManager::Instance->GetLocalizedPrice(NoAdsProductId) : std::string();
    // An empty price covers both a missing purchase manager and a store that gave no price; either
    // way the row shows FallbackPrice.
    if (priceText) priceText->SetText(price.empty() ? std::string(FallbackPrice) : price);
}

hl::Routine KSUISettingRemoveAdsBtn::EnuUpdateLocalize() {
    return RefreshOnLanguageChange(currLanguage, [this] { UpdatePrice(); });
}

void KSUISettingRemoveAdsBtn::OnClick() {
    PlayClickNormal();
    // The blocker goes up before the purchase starts, so an answer that arrives at once cannot be
    // followed by a late raise that nothing lowers.
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->ShowIAPWaiting();
    if (KSIAPManager::Instance) KSIAPManager::Instance->BuyNoADs();
}

// ---- the other rows ----

void KSUISettingLanguageBtn::OnClick() {
    PlayClickNormal();
    // OnFinishHide asks whether the language panel is shown to decide if the run resumes, so that
    // panel has to be up by the time this one has finished hiding.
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
    // The click is recorded before OpenURL, which can send the game to the background.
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
    ShareThrough("Settings", hl::ShareView::Sheet, DownloadShareText, TakeShareScreenshot(), ShareTypeNative);
}

void KSUIFbLikeBtn::OnClick() {
    PlayClickNormal();
    // Cleared before the link is opened, since a pause caused by the link must not be wiped out
    // afterwards.
    launchedApp = false;
    hl::Application::OpenURL(KSConst::strFBAppUrl());
    // A second tap restarts the wait: with taps at 0 s and 0.2 s, only one check runs, at 0.5 s,
    // and at most one web page opens.
    StopRoutine("EnuAppOpen");
    StartRoutine(EnuAppOpen(), "EnuAppOpen");
}

// The argument is ignored, so both going to the background and coming back set the flag. It only
// has meaning between a tap and the check in EnuAppOpen.
void KSUIFbLikeBtn::OnApplicationPause(bool) { launchedApp = true; }

hl::Routine KSUIFbLikeBtn::EnuAppOpen() {
    // Real time is used, so a time scale of zero does not hold up the check.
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
    // Starting from the old name makes the loop draw at least once. It stops at the first
    // different name, or after four draws that all repeat the old one.
    std::string next = before;
    // A fresh generated name; the old one stays when the service cannot keep it.
    for (int i = 0; i < 4 && next == before; ++i) next = hl::GameServices::NewAlias();
    // Refresh reads the name back from the service instead of showing next, so after a refusal the
    // row still shows the name actually in force.
    if (!hl::GameServices::SetLocalAlias(next)) PlayClickWarning();
    Refresh();
}

// ---- controls row ----

namespace {
// The order must match the values of hl::KeyAction, because ActionLabel uses the action as the
// index. A term left out would leave a null pointer at the end without a compile error.
constexpr std::array<const char*, hl::KeyBindings::ActionCount> ActionTerms{"UI/Jump", "UI/Left", "UI/Right", "UI/Pause"};
}

void KSUISettingKeyBtn::Bind(hl::FieldBinder& f) {
    f("action", action);
    f("keyText", keyText);
}

// Finds the action whose name equals the bound text exactly; an empty or unknown text gives no
// value, and ShowKey then leaves the label alone.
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
    // BeginKeyCapture dereferences keyAction() without a test of its own, so a button with no
    // known action has to be stopped here.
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

// The button must have a valid action. All labels are redrawn first because an earlier capture may
// have left another button showing "...".
void KSUISettingsPanel::BeginKeyCapture(KSUISettingKeyBtn& button) {
    for (KSUISettingKeyBtn* b : keyBtns)
        if (b) b->ShowKey();
    button.ShowWaiting();
    SetControlsMessage(hl::Localization::GetTerm("UI/Press A Key"));
    hl::KeyBindings::BeginCapture(*button.keyAction(), [this](const hl::BindOutcome& o) { FinishKeyCapture(o); });
}

void KSUISettingsPanel::FinishKeyCapture(const hl::BindOutcome& outcome) {
    // Runs before the outcome is looked at, so the "..." disappears after a refused or cancelled
    // key as well as after a bound one.
    for (KSUISettingKeyBtn* b : keyBtns)
        if (b) b->ShowKey();
    switch (outcome.result) {
        case hl::BindResult::Bound:
            HL_TRACE("key_bound", {{"action", std::string(hl::KeyBindings::ActionName(outcome.action))}, {"key", outcome.key}});
            SetControlsMessage("");
            break;
        case hl::BindResult::Conflict: {
            // A copy is taken so the placeholder can be replaced without touching the stored term.
            // The 3 is the length of "{0}"; a translation without it is shown unchanged.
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
    // The font is set with each message, so a text written after a language change does not keep
    // the previous language's font.
    controlsMessage->font = hl::Localization::currentFont();
    controlsMessage->SetText(text);
}

// ---- panel ----

void KSUISettingsPanel::Bind(hl::FieldBinder& f) {
    f("bgmBtn", bgmBtn);
    f("sfxBtn", sfxBtn);
    f("ghostBtn", ghostBtn);
    f("bgImg", bgImg);
    f("gameServiceSignOutBtnObj", gameServiceSignOutBtnObj);
    f("removeAdsBtn", removeAdsBtn);
    f("restorePurchasesBtnObj", restorePurchasesBtnObj);
    f("playerNameBtn", playerNameBtn);
    for (int i = 0; i < hl::KeyBindings::ActionCount; ++i) {
        const auto a = static_cast<hl::KeyAction>(i);
        // The field name is built from the action name, so "jump" binds "jumpKeyBtn". Its slot is
        // the action's value, and the loops over keyBtns skip slots that are null.
        f(std::string(hl::KeyBindings::ActionName(a)) + "KeyBtn", keyBtns[static_cast<std::size_t>(i)]);
    }
    f("controlsMessage", controlsMessage);
}

void KSUISettingsPanel::Create() {
    KSUIScenePanel::Create();
    if (bgImg && KSUIContainer::Instance) bgImg->color = KSUIContainer::Instance->GetSettingsBgColor();
    if (bgmBtn) bgmBtn->Create();
    if (sfxBtn) sfxBtn->Create();
    if (ghostBtn) ghostBtn->Create();
    // Signing out is not offered; the row stays hidden.
    if (gameServiceSignOutBtnObj) gameServiceSignOutBtnObj->SetActive(false);
}

void KSUISettingsPanel::Show() {
    KSUIScenePanel::Show();
    for (KSUISettingKeyBtn* b : keyBtns)
        if (b) b->ShowKey();
    SetControlsMessage("");
    // A run in progress waits behind the panel, without its pause screen.
    if (KSGameManager::Instance) KSGameManager::Instance->PausePlayState(false);
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowBackBtn();
    // The row's Show does nothing while its object is inactive, so it follows the base Show.
    if (removeAdsBtn) removeAdsBtn->Show();
    if (playerNameBtn) playerNameBtn->Refresh();
}

void KSUISettingsPanel::Hide(bool removeShownScenePanelStack) {
    KSUIScenePanel::Hide(removeShownScenePanelStack);
    if (removeAdsBtn) removeAdsBtn->Hide();
}

void KSUISettingsPanel::HideAds() {
    // Nothing in this class activates these two objects again.
    if (removeAdsBtn) removeAdsBtn->gameObject().SetActive(false);
    if (restorePurchasesBtnObj) restorePurchasesBtnObj->SetActive(false);
}

void KSUISettingsPanel::OnFinishHide() {
    KSUIScenePanel::OnFinishHide();
    // A capture still waiting would otherwise take a key pressed after the panel has gone.
    hl::KeyBindings::CancelCapture();
    // Settings handed over to the language panel: the run stays paused behind it.
    const bool languageShown = KSUILanguagePanel::Instance && KSUILanguagePanel::Instance->isShown();
    if (KSGameManager::Instance && !languageShown) KSGameManager::Instance->ResumePlayState();
    if (KSUINaviContainer::Instance && !languageShown) KSUINaviContainer::Instance->ShowSettingsBtn();
}

// Components are registered by type, and each OnClick separately so that a button can reach it.
// KSUISettingSystemMuteBtn is not listed because it is abstract; its three subclasses are.
HL_REGISTER_COMPONENT(KSUISettingsPanel);
HL_REGISTER_COMPONENT(KSUISettingSystemBGMBtn);
HL_REGISTER_COMPONENT(KSUISettingSystemSoundFXBtn);
HL_REGISTER_UI_METHOD(KSUISettingSystemBGMBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUISettingSystemSoundFXBtn, OnClick);
HL_REGISTER_COMPONENT(KSUISettingGhostBtn);
HL_REGISTER_UI_METHOD(KSUISettingGhostBtn, OnClick);
HL_REGISTER_COMPONENT(KSUISettingRemoveAdsBtn);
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
HL_REGISTER_UI_METHOD(KSUISettingLanguageBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUISettingDataProtectionBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIGameServiceSignOutBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIKESTROSiteBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIKESTROStoreBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIRateUsBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIShareBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIFbLikeBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUISettingPlayerNameBtn, OnClick);
HL_REGISTER_COMPONENT(KSUISettingKeyBtn);
HL_REGISTER_UI_METHOD(KSUISettingKeyBtn, OnClick);

}  // namespace game
