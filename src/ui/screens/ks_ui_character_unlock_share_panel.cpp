/*
 * Presents a character item the player has just obtained or already owned, and offers it for
 * sharing. The panel's Show keeps the sprite and passes it to the content container, which lays
 * out the icon and picks the title. The share buttons are not handed a picture: on a tap they ask
 * UnlockPicture, which reads the sprite back from the panel singleton. Create has to run before
 * Show, because it finds the child objects, and a child that is not found is skipped.
 */
#include "ui/screens/ks_ui_character_unlock_share_panel.h"

#include "audio/ks_sound_fx_manager.h"
#include "platform/social_sdk.h"
#include "services/ks_social_share.h"
#include "ui/ks_ui_container.h"
#include "ui/screens/ks_ui_character_buy_confirm_panel.h"
#include "ui/screens/ks_ui_character_panel.h"

namespace game {

namespace {

constexpr std::string_view EntryPoint = "Character Unlock";

// Judged by the tab open on the character panel, not by the sprite. The middle test keeps a null
// opened tab from matching a null tailTab().
bool ShownItemIsTail() {
    KSUICharacterPanel* panel = KSUICharacterPanel::Instance;
    return panel && panel->openedCharacterTab && panel->openedCharacterTab == panel->tailTab();
}

// A screenshot of the play world now, else the unlocked item's own picture.
std::shared_ptr<hl::Texture2D> UnlockPicture() {
    if (auto shot = TakeShareScreenshot()) return shot;
    // With no panel or no sprite the result is a null texture, which is passed on to ShareThrough
    // as it is.
    KSUICharacterUnlockSharePanel* panel = KSUICharacterUnlockSharePanel::Instance;
    return panel && panel->shownSprite ? panel->shownSprite->texture : nullptr;
}

}  // namespace

// ---- share buttons ----

void KSUICharacterUnlockShareComposerBtn::Create() {
    fgGameObj = FindChildObject(*this, "Fg");
    const hl::ShareView view = twitter() ? hl::ShareView::TwitterComposer : hl::ShareView::FacebookComposer;
    // Availability is asked once, here; later taps go by whether this cover is active.
    if (fgGameObj) fgGameObj->SetActive(!hl::ShareService::Current().IsAvailable(view));
}

void KSUICharacterUnlockShareComposerBtn::OnClick() {
    if (fgGameObj && fgGameObj->activeSelf()) {
        PlayClickWarning();
        return;
    }
    PlayClickNormal();
    if (twitter())
        ShareThrough(EntryPoint, hl::ShareView::TwitterComposer, CharacterUnlockShareText, UnlockPicture(),
                     ShareTypeTwitter);
    else
        ShareThrough(EntryPoint, hl::ShareView::FacebookComposer, CharacterUnlockShareText, UnlockPicture(),
                     ShareTypeFacebook);
}

void KSUICharacterUnlockShareSheetBtn::OnClick() {
    // The sheet has no cover and no availability test, so this button needs no Create.
    PlayClickNormal();
    ShareThrough(EntryPoint, hl::ShareView::Sheet, CharacterUnlockShareText, UnlockPicture(), ShareTypeNative);
}

// ---- content ----

void KSUICharacterUnlockShareContentContainer::Bind(hl::FieldBinder& f) {
    f("unlockTitleObj", unlockTitleObj);
    f("alreadyPurchasedTitleObj", alreadyPurchasedTitleObj);
}

void KSUICharacterUnlockShareContentContainer::Create() {
    characterIconImgRectTrans = FindChildComponent<hl::RectTransform>(*this, "Content/Character Icon");
    characterIconImg = FindChildComponent<hl::Image>(*this, "Content/Character Icon");
    // Read before any Show hands the rect to LayOutCharacterIcon, so each layout starts from the
    // same height.
    if (characterIconImgRectTrans) characterIconDefaultHeight = characterIconImgRectTrans->sizeDelta.y;
    characterFocusEffectBg = FindChildComponent<KSUIFocusEffectBg>(*this, "Content/Character Focus Effect Bg");
    twBtn = FindChildComponent<KSUICharacterUnlockShareTWBtn>(*this, "Content/TW Btn");
    fbBtn = FindChildComponent<KSUICharacterUnlockShareFBBtn>(*this, "Content/FB Btn");
    if (twBtn) twBtn->Create();
    if (fbBtn) fbBtn->Create();
}

void KSUICharacterUnlockShareContentContainer::Show(const std::shared_ptr<hl::Sprite>& sprite, bool isPurchased) {
    if (characterIconImg && characterIconImgRectTrans)
        LayOutCharacterIcon(*characterIconImg, *characterIconImgRectTrans, sprite, ShownItemIsTail(),
                            characterIconDefaultHeight);
    if (characterFocusEffectBg) characterFocusEffectBg->Show();
    // The two titles are opposites: isPurchased true shows the "already purchased" one, false the
    // unlock one.
    if (unlockTitleObj) unlockTitleObj->SetActive(!isPurchased);
    if (alreadyPurchasedTitleObj) alreadyPurchasedTitleObj->SetActive(isPurchased);
}

void KSUICharacterUnlockShareContentContainer::Hide() {
    if (characterFocusEffectBg) characterFocusEffectBg->Hide();
}

// ---- panel ----

void KSUICharacterUnlockSharePanel::Create() {
    KSUIScenePanel::Create();
    bgImg = FindChildComponent<hl::Image>(*this, "Bg");
    if (bgImg && KSUIContainer::Instance) bgImg->color = KSUIContainer::Instance->GetPanelBgColor();
    contentContainer = FindChildComponent<KSUICharacterUnlockShareContentContainer>(*this, "Content Container");
    if (contentContainer) contentContainer->Create();
}

void KSUICharacterUnlockSharePanel::Show(const std::shared_ptr<hl::Sprite>& sprite, bool isPurchased) {
    KSUIScenePanel::Show();
    // The shared pointer keeps the sprite alive for a later share tap. Hide does not clear it, so
    // it is held until the next Show replaces it.
    shownSprite = sprite;
    if (contentContainer) contentContainer->Show(sprite, isPurchased);
}

void KSUICharacterUnlockSharePanel::Hide(bool removeShownScenePanelStack) {
    KSUIScenePanel::Hide(removeShownScenePanelStack);
    if (contentContainer) contentContainer->Hide();
}

HL_REGISTER_COMPONENT(KSUICharacterUnlockSharePanel);
HL_REGISTER_COMPONENT(KSUICharacterUnlockShareContentContainer);
HL_REGISTER_COMPONENT(KSUICharacterUnlockShareTWBtn);
HL_REGISTER_COMPONENT(KSUICharacterUnlockShareFBBtn);
HL_REGISTER_COMPONENT(KSUICharacterUnlockShareSheetBtn);
// OnClick is defined on the abstract base, so it is registered there, while only the two concrete
// buttons are registered as components.
HL_REGISTER_UI_METHOD(KSUICharacterUnlockShareComposerBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUICharacterUnlockShareSheetBtn, OnClick);

}  // namespace game
