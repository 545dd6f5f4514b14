/*
 * Runs the purchase question from picture and price to the finished deal. The panel's Show
 * remembers the tapped item button and passes the sprite and the opened tab's price to the content
 * container, which gives the price to the yes button. The yes button holds only that price: on a
 * tap it reads the item back from the panel, so Show with an item must come first. It then closes
 * the question and either restores or buys, and both successes end in the same sound, selection
 * and share panel.
 */
#include "ui/screens/ks_ui_character_buy_confirm_panel.h"

#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "services/ks_analytics_manager.h"
#include "services/ks_cloud_services_manager.h"
#include "services/ks_game_service_manager.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_navi.h"
#include "ui/screens/ks_ui_character_panel.h"
#include "ui/screens/ks_ui_character_unlock_share_panel.h"

namespace game {

namespace {

constexpr float TailIconWidth = 40.0f;

// The null test matters: with no tab opened and no tail tab found, two null pointers would
// otherwise compare equal and count as a tail.
bool OpenedTabIsTail() {
    KSUICharacterPanel* panel = KSUICharacterPanel::Instance;
    return panel && panel->openedCharacterTab && panel->openedCharacterTab == panel->tailTab();
}

void SubmitUnlockAchievement(KSCharacterType type, int unlockedCount) {
    KSGameServiceManager* gs = KSGameServiceManager::Instance;
    if (!gs) return;
    const double count = unlockedCount;
    switch (type) {
        case KSCharacterType::Flag: gs->SubmitAchievementFlagUnlock(count); break;
        case KSCharacterType::Pattern: gs->SubmitAchievementPatternUnlock(count); break;
        case KSCharacterType::Monster: gs->SubmitAchievementMonsterUnlock(count); break;
        case KSCharacterType::Tail: gs->SubmitAchievementTailUnlock(count); break;
        default: break;
    }
}

}  // namespace

// Both branches set the image type and the size, because one icon serves item after item and a
// tail would leave its tiling behind. A tail texture 96 high gives a 40 by 96 strip; without a
// sprite or texture the height falls back to defaultHeight.
void LayOutCharacterIcon(hl::Image& icon, hl::RectTransform& rect, const std::shared_ptr<hl::Sprite>& sprite,
                         bool isTail, float defaultHeight) {
    icon.sprite = sprite;
    if (isTail) {
        icon.type = hl::ImageType::Tiled;
        const float h = sprite && sprite->texture ? static_cast<float>(sprite->texture->height) : defaultHeight;
        rect.sizeDelta = {TailIconWidth, h};
    } else {
        icon.type = hl::ImageType::Simple;
        rect.sizeDelta = {0, defaultHeight};
    }
}

// ---- yes button ----

void KSUICharacterBuyConfirmYesBtn::Create() { priceText = FindChildComponent<hl::Text>(*this, "Price"); }

// The number is kept beside the text because OnClick compares and charges characterPrice, not what
// the label shows.
void KSUICharacterBuyConfirmYesBtn::SetPrice(int price) {
    characterPrice = price;
    if (priceText) priceText->SetText(std::to_string(price));
}

void KSUICharacterBuyConfirmYesBtn::OnClick() {
    KSUICharacterBuyConfirmPanel* confirm = KSUICharacterBuyConfirmPanel::Instance;
    KSUICharacterItemBtn* btn = confirm ? confirm->selectedItemBtn() : nullptr;
    KSUICharacterPanel* panel = KSUICharacterPanel::Instance;
    KSDataManager* data = KSDataManager::Instance;
    if (!btn || !btn->characterData || !panel || !data) {
        PlayClickWarning();
        return;
    }
    const std::string name = btn->characterName;
    const KSCharacterType type = btn->characterData->characterType;
    const bool ownedInCloud = KSCloudServicesManager::Instance && KSCloudServicesManager::Instance->GetBool(name);
    // Cloud ownership is looked up first, so a restored item needs no balance. Only a smaller
    // balance fails: 200 coins against a price of 200 go on to the purchase.
    if (!ownedInCloud && data->GetCurrCoin() < characterPrice) {
        // The balance changed while the question was open: nothing is bought, the shop opens instead.
        PlayClickWarning();
        if (KSUIContainer::Instance) KSUIContainer::Instance->HideLastShownScenePanel(true);
        if (KSUIContainer::Instance) KSUIContainer::Instance->ShowLastShownScenePanel();
        if (KSUINaviCoinContainer* coins = KSUINaviCoinContainer::Instance) {
            if (coins->shopBtn()) coins->shopBtn()->OnClick();
            coins->FocusAniCurrentCoinLack();
        }
        return;
    }
    // Closed before paying, since a hidden panel takes no more taps and cannot charge twice. The
    // character screen is not shown again here because the share panel comes next, so the refused
    // branch must bring it back itself.
    if (KSUIContainer::Instance) KSUIContainer::Instance->HideLastShownScenePanel(true);
    if (ownedInCloud) {
        panel->UpdateItemCounts();
    } else if (data->BuyCharacter(type, name, characterPrice)) {
        // Takes the balance after the purchase and the change as a negative number: 500 coins less
        // a price of 200 is passed as 300 and -200.
        if (KSUINaviCoinContainer::Instance)
            KSUINaviCoinContainer::Instance->SetCoinCount(data->GetCurrCoin(), -characterPrice);
        SubmitUnlockAchievement(type, data->GetUnlockedCharacterCount(type));
        if (KSAnalyticsManager::Instance) KSAnalyticsManager::Instance->BuyCharacter(name);
    } else {
        // Not bought (the save file refused it and the player has been told): the old character stays on.
        // The dialog is on top now, so the character screen is brought back beneath it by name.
        PlayClickWarning();
        panel->Show();
        return;
    }
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundCharacterUnlock();
    panel->AddPurchasedItemCountText();
    if (KSUICharacterScrollView::Instance) KSUICharacterScrollView::Instance->SetSelectedItem(btn);
    if (KSUICharacterUnlockSharePanel::Instance)
        KSUICharacterUnlockSharePanel::Instance->Show(btn->characterData->sprite, ownedInCloud);
}

// ---- content ----

void KSUICharacterBuyConfirmContentContainer::Create() {
    characterIconImgRectTrans = FindChildComponent<hl::RectTransform>(*this, "Content/Character Icon");
    characterIconImg = FindChildComponent<hl::Image>(*this, "Content/Character Icon");
    // Read once, before a Show can overwrite sizeDelta; read later, it could be the height of the
    // last tail texture.
    if (characterIconImgRectTrans) characterIconDefaultHeight = characterIconImgRectTrans->sizeDelta.y;
    characterFocusEffectBg = FindChildComponent<KSUIFocusEffectBg>(*this, "Content/Character Focus Effect Bg");
    buyConfirmYesBtn = FindChildComponent<KSUICharacterBuyConfirmYesBtn>(*this, "Content/Yes Btn");
    if (buyConfirmYesBtn) buyConfirmYesBtn->Create();
}

void KSUICharacterBuyConfirmContentContainer::Show(const std::shared_ptr<hl::Sprite>& sprite, int price) {
    if (characterIconImg && characterIconImgRectTrans)
        LayOutCharacterIcon(*characterIconImg, *characterIconImgRectTrans, sprite, OpenedTabIsTail(),
                            characterIconDefaultHeight);
    if (characterFocusEffectBg) characterFocusEffectBg->Show();
    if (buyConfirmYesBtn) buyConfirmYesBtn->SetPrice(price);
}

void KSUICharacterBuyConfirmContentContainer::Hide() {
    if (characterFocusEffectBg) characterFocusEffectBg->Hide();
}

// ---- panel ----

void KSUICharacterBuyConfirmPanel::Create() {
    KSUIScenePanel::Create();
    bgImg = FindChildComponent<hl::Image>(*this, "Bg");
    if (bgImg && KSUIContainer::Instance) bgImg->color = KSUIContainer::Instance->GetPanelBgColor();
    contentContainer = FindChildComponent<KSUICharacterBuyConfirmContentContainer>(*this, "Content Container");
    if (contentContainer) contentContainer->Create();
}

// Hides nothing of the base's argument-free Show, which brings the panel back with the last item
// and price. The price belongs to the opened tab, not to the item. With a null button or one
// without data the content is not refreshed, and a tap on yes only plays the warning click.
void KSUICharacterBuyConfirmPanel::Show(KSUICharacterItemBtn* btn) {
    KSUIScenePanel::Show();
    selectedItemBtn_ = btn;
    const int price = KSUICharacterPanel::Instance ? KSUICharacterPanel::Instance->GetOpenedTabCharacterPrice() : 0;
    if (contentContainer && btn && btn->characterData) contentContainer->Show(btn->characterData->sprite, price);
}

// The glow is told to stop as the fade-out starts, not when it ends. The selected item stays set
// until the next Show replaces it.
void KSUICharacterBuyConfirmPanel::Hide(bool removeShownScenePanelStack) {
    KSUIScenePanel::Hide(removeShownScenePanelStack);
    if (contentContainer) contentContainer->Hide();
}

HL_REGISTER_COMPONENT(KSUICharacterBuyConfirmPanel);
HL_REGISTER_COMPONENT(KSUICharacterBuyConfirmContentContainer);
HL_REGISTER_COMPONENT(KSUICharacterBuyConfirmYesBtn);
HL_REGISTER_UI_METHOD(KSUICharacterBuyConfirmYesBtn, OnClick);

}  // namespace game
