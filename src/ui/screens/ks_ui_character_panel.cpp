/*
 * Runs the character screen: four category tabs share one pooled grid of item buttons, and a
 * tapped item is worn, restored, sent to the shop or put to the purchase question. The panel's
 * Create has to come first, since it sets up the tabs and then the grid's buttons, which later
 * Show calls only refill. A tab tap goes through SetOpenedCharacterTab, which refills the grid; an
 * item tap goes through ChooseCharacterItemTap, and SetSelectedItem applies and saves a wearable
 * item. The panel tracks the tab being browsed (openedCharacterTab) apart from
 * selectedCharacterTab, which follows when an item is worn. Prices are read from the open tab, so
 * the tab and the grid's contents must change together.
 */
#include "ui/screens/ks_ui_character_panel.h"

#include <algorithm>

#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "game/ks_enums.h"
#include "monetisation/ks_ad_format_managers.h"
#include "monetisation/ks_ad_types.h"
#include "platform/tween.h"
#include "services/ks_cloud_services_manager.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_navi.h"
#include "ui/screens/ks_ui_character_buy_confirm_panel.h"
#include "ui/screens/ks_ui_character_unlock_share_panel.h"
#include "world/ks_td_container.h"

namespace game {

namespace {

constexpr float TallAspect = 2.0f;
constexpr float SquarishAspect = 1.3333334f;
constexpr float LargestCell = 240.0f;
constexpr float SmallestCell = 180.0f;
constexpr float CellSpacingRatio = 0.1f;
constexpr float BannerShowDelay = 3.0f;

// A static empty list, so CharacterNamesOf can return a reference that stays valid when there is
// no data manager or the category is unknown.
const std::vector<std::string>& NoNames() {
    static const std::vector<std::string> none;
    return none;
}

}  // namespace

// ---- rules ----

float CharacterGridCellSize(int screenWidth, int screenHeight) {
    // A width of zero or less counts as the tallest aspect, which avoids the division and yields
    // the smallest cell, 180.
    const float aspect = screenWidth > 0 ? static_cast<float>(screenHeight) / static_cast<float>(screenWidth) : TallAspect;
    const float r = std::clamp(aspect, SquarishAspect, TallAspect);
    // The clamp keeps t within 0 to 1. For 1080 x 1920 the aspect is 1.778, so t = 0.444 / 0.667 =
    // 0.667 and the cell is 240 - 60 * 0.667 = 200.
    const float t = (r - SquarishAspect) / (TallAspect - SquarishAspect);
    return LargestCell + (SmallestCell - LargestCell) * t;
}

// The order of the tests is the rule: ownership, local or cloud, is settled before the balance, so
// an owned item never leads to the shop or a purchase. A balance equal to the price is enough: 100
// coins against a price of 100 gives ConfirmBuy, 99 gives OpenShop.
KSCharacterItemTap ChooseCharacterItemTap(bool owned, bool ownedInCloud, int balance, int price) {
    if (owned) return KSCharacterItemTap::Choose;
    if (ownedInCloud) return KSCharacterItemTap::RestoreFromCloud;
    if (balance < price) return KSCharacterItemTap::OpenShop;
    return KSCharacterItemTap::ConfirmBuy;
}

std::string CharacterItemPriceText(int price) { return std::to_string(price) + " x"; }

const std::vector<std::string>& CharacterNamesOf(KSCharacterType type) {
    KSDataManager* d = KSDataManager::Instance;
    if (!d) return NoNames();
    switch (type) {
        case KSCharacterType::Flag: return d->arrFlagCharacterName();
        case KSCharacterType::Pattern: return d->arrPatternCharacterName();
        case KSCharacterType::Monster: return d->arrMonsterCharacterName();
        case KSCharacterType::Tail: return d->arrTailCharacterName();
        default: return NoNames();
    }
}

// ---- tab ----

void KSUICharacterTab::Create(KSCharacterType type) {
    rectTrans = GetComponent<hl::RectTransform>();
    characterType_ = type;
    iconImg = FindChildComponent<hl::Image>(*this, "Icon");
    itemCountText = FindChildComponent<hl::Text>(*this, "Item Count");
    Tint(unselectedColor);
    if (rectTrans) {
        // The anchors found here become the resting position that both animations are computed
        // from. Calling Create again while the tab is raised would take the raised position as the
        // resting one and lift the tab further each time.
        vec2UnselectedAchorMin = vec2AchorMin = rectTrans->anchorMin;
        vec2UnselectedAchorMax = vec2AchorMax = rectTrans->anchorMax;
    }
    // Both anchors rise by the same amount, so the tab moves up without changing height: a resting
    // minimum of 0.90 becomes 0.92.
    vec2SelectedAchorMin = {vec2UnselectedAchorMin.x, vec2UnselectedAchorMin.y + SelectedRaise};
    vec2SelectedAchorMax = {vec2UnselectedAchorMax.x, vec2UnselectedAchorMax.y + SelectedRaise};
    countText_.reserve(16);
}

void KSUICharacterTab::Tint(const hl::Color& color) {
    if (iconImg) iconImg->color = color;
    if (itemCountText) itemCountText->color = color;
}

void KSUICharacterTab::UpdateItemCountText(int unlockedCount, int totalCount) {
    countText_.clear();
    countText_ += std::to_string(unlockedCount);
    countText_ += " / ";
    countText_ += std::to_string(totalCount);
    if (itemCountText) itemCountText->SetText(countText_);
}

// Only y is blended, so a tab keeps its horizontal place. t is not clamped on purpose of the
// easing: OutBack runs past 1 before settling, and t = 1.1 lifts the tab by 0.022 instead of 0.02.
// The vec2 fields are updated even without a RectTransform.
void KSUICharacterTab::SetAnchorsY(float fromMinY, float fromMaxY, float toMinY, float toMaxY, float t) {
    vec2AchorMin.y = fromMinY + (toMinY - fromMinY) * t;
    vec2AchorMax.y = fromMaxY + (toMaxY - fromMaxY) * t;
    if (rectTrans) {
        rectTrans->anchorMin.y = vec2AchorMin.y;
        rectTrans->anchorMax.y = vec2AchorMax.y;
    }
}

void KSUICharacterTab::Selected(bool withAni, float delay) {
    // Cancelling first leaves one tween at most writing this tab's anchors; otherwise a quick
    // switch back and forth would have the raise and the drop fighting over them.
    hl::Tween::Cancel(gameObject());
    if (withAni) {
        // The tween ignores the time scale, so the tab still moves while game time is stopped. It
        // starts from the resting position, not from wherever a cancelled tween left the tab. The
        // tint below does not wait for the delay.
        hl::Tween::Value(gameObject(), 0.0f, 1.0f, AniDuration)
            .SetEase(hl::Ease::OutBack)
            .SetIgnoreTimeScale()
            .SetDelay(delay)
            .OnUpdate([this](float t) {
                SetAnchorsY(vec2UnselectedAchorMin.y, vec2UnselectedAchorMax.y, vec2SelectedAchorMin.y,
                            vec2SelectedAchorMax.y, t);
            });
    } else {
        SetAnchorsY(vec2UnselectedAchorMin.y, vec2UnselectedAchorMax.y, vec2SelectedAchorMin.y, vec2SelectedAchorMax.y, 1);
    }
    Tint(selectedColor);
}

void KSUICharacterTab::Unselected(bool withAni) {
    hl::Tween::Cancel(gameObject());
    if (withAni) {
        hl::Tween::Value(gameObject(), 0.0f, 1.0f, AniDuration)
            .SetEase(hl::Ease::OutBack)
            .SetIgnoreTimeScale()
            .OnUpdate([this](float t) {
                SetAnchorsY(vec2SelectedAchorMin.y, vec2SelectedAchorMax.y, vec2UnselectedAchorMin.y,
                            vec2UnselectedAchorMax.y, t);
            });
    } else {
        SetAnchorsY(vec2SelectedAchorMin.y, vec2SelectedAchorMax.y, vec2UnselectedAchorMin.y, vec2UnselectedAchorMax.y, 1);
    }
    Tint(unselectedColor);
}

// SetOpenedCharacterTab refuses the tab that is already open, so tapping it again neither clicks
// nor replays the animation. That call lowers the previous tab but leaves raising the new one to
// this method.
void KSUICharacterTab::OnClick() {
    KSUICharacterPanel* panel = KSUICharacterPanel::Instance;
    if (panel && panel->SetOpenedCharacterTab(this)) {
        PlayClickNormal();
        Selected(true, 0);
    }
}

// ---- item button ----

void KSUICharacterItemBtn::Create() {
    transform().SetLocalScale({1, 1, 1});
    img = FindChildComponent<hl::Image>(*this, "Image");
    lockObj = FindChildObject(*this, "Lock Container");
    priceText = FindChildComponent<hl::Text>(*this, "Lock Container/Price");
    selectIcon = FindChildObject(*this, "Select Icon");
    characterName.reserve(32);
    if (priceText) priceText->text.reserve(16);
}

// Refills a pooled cell for another item, so whatever the previous item may have left (select
// mark, lock, price, name) is set again. The record is kept by address: it must outlive the cell's
// use, and a later change to its isPurchased shows up in isOwned without a refill.
void KSUICharacterItemBtn::Show(const KSCharacterData& data, std::string_view name, int characterPrice) {
    gameObject().SetActive(true);
    characterData = &data;
    characterName.assign(name.data(), name.size());
    if (img) img->sprite = data.sprite;
    if (selectIcon) selectIcon->SetActive(false);
    if (data.isPurchased) {
        if (lockObj) lockObj->SetActive(false);
    } else {
        if (lockObj) lockObj->SetActive(true);
        if (priceText) {
            // Built in place, in the same form as CharacterItemPriceText, to reuse the capacity
            // reserved in Create.
            priceText->text.clear();
            priceText->text += std::to_string(characterPrice);
            priceText->text += " x";
        }
    }
}

void KSUICharacterItemBtn::Hide() {
    gameObject().SetActive(false);
    // With the record cleared, a hidden cell counts as not owned, Selected does nothing and
    // OnClick only gives the warning sound.
    characterData = nullptr;
}

// Wears the item and saves it as the last choice. It does not check ownership, so callers must
// settle that first. The grid's Show also calls it for the remembered item, which applies and
// saves that item again.
void KSUICharacterItemBtn::Selected() {
    if (!characterData) return;
    const KSCharacterType type = characterData->characterType;
    KSTDCharacter* character = KSTDUserContainer::Instance ? KSTDUserContainer::Instance->character() : nullptr;
    if (character) {
        // Each category changes the character differently: a monster swaps the head mesh, looked
        // up by the sprite's name or else the item's, a tail swaps only the tail texture, and
        // flags and patterns texture the head cube.
        if (type == KSCharacterType::Monster) {
            character->SetHeadPolygonMesh(characterData->sprite ? characterData->sprite->name() : characterName,
                                          static_cast<int>(type));
        } else if (type == KSCharacterType::Tail) {
            character->SetTailTexture(characterData->sprite ? characterData->sprite->texture : nullptr);
        } else {
            character->SetHeadCubeTexture(characterData->arrTexture, static_cast<int>(type));
        }
    }
    // Hidden without looking at isPurchased, so a cell that was filled while locked loses its lock
    // once the item is worn.
    if (lockObj) lockObj->SetActive(false);
    if (selectIcon) selectIcon->SetActive(true);
    if (KSDataManager* d = KSDataManager::Instance) {
        // Tail and head are remembered separately, so choosing a tail keeps the saved head. The
        // saved character type is therefore not changed by a tail, and the panel's Create uses
        // that type to pick its first tab.
        if (type == KSCharacterType::Tail) {
            d->SetLastSelectedTailName(characterName);
        } else {
            d->SetLastSelectedCharacterName(characterName);
            d->SetLastSelectedCharacterType(type);
        }
    }
}

void KSUICharacterItemBtn::Unselected() {
    if (selectIcon) selectIcon->SetActive(false);
}

void KSUICharacterItemBtn::OnClick() {
    KSUICharacterPanel* panel = KSUICharacterPanel::Instance;
    KSUICharacterScrollView* grid = KSUICharacterScrollView::Instance;
    if (!panel || !grid || !characterData) {
        PlayClickWarning();
        return;
    }
    // The cloud is asked only when the item is not owned locally, with the item's name as the key.
    // Without a cloud manager the item counts as not owned there.
    const bool cloudOwns = !isOwned() && KSCloudServicesManager::Instance &&
                           KSCloudServicesManager::Instance->GetBool(characterName);
    const int balance = KSDataManager::Instance ? KSDataManager::Instance->GetCurrCoin() : 0;
    switch (ChooseCharacterItemTap(isOwned(), cloudOwns, balance, panel->GetOpenedTabCharacterPrice())) {
        case KSCharacterItemTap::Choose:
            PlayClickNormal();
            grid->SetSelectedItem(this);
            panel->selectedCharacterTab = panel->openedCharacterTab;
            break;
        case KSCharacterItemTap::RestoreFromCloud:
            PlayClickNormal();
            // The order matters: UpdateItemCounts runs the restore, Show then refills the cells
            // from the records, and SetSelectedItem comes last because Show resets the grid's
            // selection. The refill walks the same name list, so this button is expected to hold
            // the same item again.
            panel->UpdateItemCounts();
            panel->selectedCharacterTab = panel->openedCharacterTab;
            if (panel->openedCharacterTab) grid->Show(panel->openedCharacterTab->characterType());
            grid->SetSelectedItem(this);
            break;
        case KSCharacterItemTap::OpenShop:
            if (KSUINaviCoinContainer* coins = KSUINaviCoinContainer::Instance) {
                if (coins->shopBtn()) coins->shopBtn()->OnClick();
                coins->FocusAniCurrentCoinLack();
            }
            break;
        case KSCharacterItemTap::ConfirmBuy:
            PlayClickNormal();
            // The top scene panel is hidden before the question opens. The question receives this
            // button itself, so it can reach the item's record and name.
            if (KSUIContainer::Instance) KSUIContainer::Instance->HideLastShownScenePanel(false);
            if (KSUICharacterBuyConfirmPanel::Instance) KSUICharacterBuyConfirmPanel::Instance->Show(this);
            break;
    }
}

// ---- grid ----

void KSUICharacterScrollView::Create() {
    scrollRect = GetComponent<hl::ScrollRect>();
    hl::Transform* content = transform().Find("Viewport/Content");
    grid = content ? content->gameObject().GetComponent<hl::GridLayoutGroup>() : nullptr;
    if (!grid) {
        hl::LogWarning("{} has no Viewport/Content grid; the character grid stays empty.", gameObject().name());
        return;
    }
    // Spacing follows the cell size, so the proportions hold on every screen: a cell of 200 gets
    // gaps of 20.
    const float cell = CharacterGridCellSize(hl::Screen::width(), hl::Screen::height());
    grid->cellSize = {cell, cell};
    grid->spacing = {cell * CellSpacingRatio, cell * CellSpacingRatio};
    std::size_t largest = 0;
    // One pool serves all four categories, so it is sized for the longest list. The data manager
    // must already exist here; without it every list is empty and no buttons are made.
    for (KSCharacterType t : {KSCharacterType::Flag, KSCharacterType::Pattern, KSCharacterType::Monster,
                              KSCharacterType::Tail})
        largest = std::max(largest, CharacterNamesOf(t).size());
    arrItemBtn.clear();
    arrItemBtn.reserve(largest);
    for (std::size_t i = 0; i < largest; ++i) {
        hl::GameObject* go = hl::GameObject::Instantiate(ItemTemplate, content);
        KSUICharacterItemBtn* btn = go ? go->GetComponent<KSUICharacterItemBtn>() : nullptr;
        if (!btn) {
            hl::LogWarning("{} did not give an item button; the grid has {} cells.", ItemTemplate, i);
            // The buttons made so far stay usable; Show stops at the pool's size, so a longer
            // category is cut short rather than read past the end.
            break;
        }
        // Keeps the part after the last slash and numbers from 1, so the first cell is "Character
        // Item Btn 1". A path without a slash would be kept whole, as npos + 1 wraps to 0.
        go->SetName(std::string(ItemTemplate.substr(ItemTemplate.rfind('/') + 1)) + " " + std::to_string(i + 1));
        btn->Create();
        arrItemBtn.push_back(btn);
    }
}

void KSUICharacterScrollView::Show(KSCharacterType type) {
    // The selection is dropped before the cells are reused, or selectedItemBtn would point at a
    // button that now holds another item. It stays null when the remembered item is not in the
    // category being shown.
    if (selectedItemBtn) selectedItemBtn->Unselected();
    selectedItemBtn = nullptr;
    KSDataManager* d = KSDataManager::Instance;
    const bool known = type == KSCharacterType::Flag || type == KSCharacterType::Pattern ||
                       type == KSCharacterType::Monster || type == KSCharacterType::Tail;
    std::size_t shown = 0;
    if (!known) {
        hl::LogWarning(
            "***************** KESTRO ***************** \nKSUICharacterScrollView/ChangeCharacterType() characterType '{}' "
            "is not defined",
            ToString(type));
    } else if (d) {
        const int price = KSUICharacterPanel::Instance ? KSUICharacterPanel::Instance->GetCharacterPrice(type)
                                                       : KSDataManager::GetCharacterPrice(type);
        // Tails are matched against the saved tail name and the other categories against the saved
        // head name, so a worn flag leaves the Monster tab without a mark unless a name there
        // matches.
        const std::string last = type == KSCharacterType::Tail ? d->GetLastSelectedTailName() : d->GetLastSelectedCharacterName();
        const auto& names = CharacterNamesOf(type);
        const auto& catalogue = d->dicCharacterData();
        for (const std::string& name : names) {
            if (shown >= arrItemBtn.size()) break;
            auto it = catalogue.find(name);
            // A name without a catalogue record is skipped before a cell is taken, so the grid
            // shows no gap.
            if (it == catalogue.end()) continue;
            KSUICharacterItemBtn* btn = arrItemBtn[shown++];
            btn->Show(it->second, name, price);
            if (name == last) {
                selectedItemBtn = btn;
                btn->Selected();
            }
        }
    }
    // Cells left over from a longer category are hidden, and the list goes back to its top (1 is
    // the top, 0 the bottom).
    for (std::size_t i = shown; i < arrItemBtn.size(); ++i) arrItemBtn[i]->Hide();
    shownItemCount_ = static_cast<int>(shown);
    if (scrollRect) scrollRect->SetVerticalNormalizedPosition(1.0f);
}

void KSUICharacterScrollView::SetSelectedItem(KSUICharacterItemBtn* btn) {
    // Tapping the current item again skips the unmarking but still runs Selected, which applies
    // and saves it once more.
    if (selectedItemBtn && selectedItemBtn != btn) selectedItemBtn->Unselected();
    selectedItemBtn = btn;
    if (btn) btn->Selected();
}

void KSUICharacterScrollView::Update() {
    KSUICharacterPanel* panel = KSUICharacterPanel::Instance;
    if (!scrollRect || !panel || !panel->isShown()) return;
    // Input is ignored while another scene panel is on top, so scrolling there does not move this
    // grid underneath.
    if (KSUIContainer::Instance && KSUIContainer::Instance->GetLastShownScenePanel() != panel) return;
    float notches = hl::Input::mouseWheel();
    if (hl::Input::GetKeyDown(hl::KeyCode::Up)) notches += 1;
    if (hl::Input::GetKeyDown(hl::KeyCode::Down)) notches -= 1;
    if (notches == 0) return;
    // Rounds up to whole rows of four, at least one. 40 items make 10 rows, so the step is 0.25 /
    // 2.5 = 0.1 of the scroll range; with 16 items or fewer it stays at 0.25.
    const float rows = std::max(1, (shownItemCount_ + 3) / 4);  // a notch moves about a row on most screens
    const float step = WheelStep / std::max(1.0f, rows / 4.0f);
    scrollRect->SetVerticalNormalizedPosition(
        std::clamp(scrollRect->verticalNormalizedPosition() + notches * step, 0.0f, 1.0f));
}

// ---- panel ----

void KSUICharacterPanel::Create() {
    KSUIScenePanel::Create();
    bgImg = FindChildComponent<hl::Image>(*this, "Bg");
    if (bgImg && KSUIContainer::Instance) bgImg->color = KSUIContainer::Instance->GetPanelBgColor();
    patternTab_ = FindChildComponent<KSUICharacterTab>(*this, "Tab Pattern");
    monTab_ = FindChildComponent<KSUICharacterTab>(*this, "Tab Monster");
    flagTab_ = FindChildComponent<KSUICharacterTab>(*this, "Tab Flag");
    tailTab_ = FindChildComponent<KSUICharacterTab>(*this, "Tab Tail");
    if (patternTab_) patternTab_->Create(KSCharacterType::Pattern);
    if (monTab_) monTab_->Create(KSCharacterType::Monster);
    if (flagTab_) flagTab_->Create(KSCharacterType::Flag);
    if (tailTab_) tailTab_->Create(KSCharacterType::Tail);
    const KSCharacterType last =
        KSDataManager::Instance ? KSDataManager::Instance->GetLastSelectedCharacterType() : KSCharacterType::Pattern;
    selectedCharacterTab = TabOf(last);
    // A saved type without a tab falls back to Pattern. Both tab pointers start equal, so the
    // first Show takes the branch that raises the tab with its delayed animation.
    if (!selectedCharacterTab) selectedCharacterTab = patternTab_;
    openedCharacterTab = selectedCharacterTab;
    // The grid and the two follow-up panels are created from here, after the tabs are ready.
    if (KSUICharacterScrollView::Instance) KSUICharacterScrollView::Instance->Create();
    if (KSUICharacterBuyConfirmPanel::Instance) KSUICharacterBuyConfirmPanel::Instance->Create();
    if (KSUICharacterUnlockSharePanel::Instance) KSUICharacterUnlockSharePanel::Instance->Create();
}

KSUICharacterTab* KSUICharacterPanel::TabOf(KSCharacterType type) const {
    switch (type) {
        case KSCharacterType::Pattern: return patternTab_;
        case KSCharacterType::Monster: return monTab_;
        case KSCharacterType::Flag: return flagTab_;
        case KSCharacterType::Tail: return tailTab_;
        default: return nullptr;
    }
}

void KSUICharacterPanel::Show() {
    KSUIScenePanel::Show();
    // The flag starts out true, so the first Show restores purchases and fills all four counts.
    // Later shows skip this unless the flag is set again.
    if (needCheckRestorePurchases) {
        needCheckRestorePurchases = false;
        UpdateItemCounts();
    }
    if (openedCharacterTab != selectedCharacterTab) {
        if (openedCharacterTab) openedCharacterTab->Unselected(false);
        selectedCharacterTab = openedCharacterTab;
        if (selectedCharacterTab) selectedCharacterTab->Selected(false, 0);
    } else if (selectedCharacterTab) {
        selectedCharacterTab->Selected(true, PanelTabDelay);
    }
    if (KSUICharacterScrollView::Instance && selectedCharacterTab)
        KSUICharacterScrollView::Instance->Show(selectedCharacterTab->characterType());
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowBackBtn();
    if (KSADBannerManager::Instance) KSADBannerManager::Instance->HideAd(false);
}

void KSUICharacterPanel::Hide(bool removeShownScenePanelStack) {
    KSUIScenePanel::Hide(removeShownScenePanelStack);
    // The banner hidden by Show comes back on leaving, except for players who bought the no-ads
    // item.
    const bool noAds = KSDataManager::Instance && KSDataManager::Instance->HasBuyIAPNOADS();
    if (!noAds && KSADBannerManager::Instance) KSADBannerManager::Instance->ShowAd(KSAdPlacement::Always, BannerShowDelay);
}

void KSUICharacterPanel::Update() {
    if (!isShown() || (KSUIContainer::Instance && KSUIContainer::Instance->GetLastShownScenePanel() != this)) return;
    const int step = hl::Input::GetKeyDown(hl::KeyCode::Right) ? 1 : hl::Input::GetKeyDown(hl::KeyCode::Left) ? -1 : 0;
    if (step == 0) return;
    KSUICharacterTab* order[] = {patternTab_, monTab_, flagTab_, tailTab_};
    int at = 0;
    for (int i = 0; i < 4; ++i)
        if (order[i] == openedCharacterTab) at = i;
    // Adding 4 keeps the index from going negative, so the keys wrap around: left from Pattern
    // gives (0 - 1 + 4) % 4 = 3, the Tail tab. Going through OnClick gives a key press the same
    // sound, animation and refill as a tap.
    KSUICharacterTab* next = order[(at + step + 4) % 4];
    if (next) next->OnClick();
}

int KSUICharacterPanel::GetCharacterPrice(KSCharacterType characterType) const {
    switch (characterType) {
        case KSCharacterType::Flag: return KSDataManager::CharacterFlagPrice;
        case KSCharacterType::Pattern: return KSDataManager::CharacterPatternPrice;
        case KSCharacterType::Monster: return KSDataManager::CharacterMonsterPrice;
        case KSCharacterType::Tail: return KSDataManager::CharacterTailPrice;
        default:
            hl::LogWarning(
                "***************** KESTRO ***************** \nKSUICharacterPanel/GetCharacterPrice() characterType '{}' is "
                "not defined",
                ToString(characterType));
            return KSDataManager::CharacterPatternPrice;
    }
}

// With no open tab the type is None, which logs the warning and gives the Pattern price.
int KSUICharacterPanel::GetOpenedTabCharacterPrice() const {
    return GetCharacterPrice(openedCharacterTab ? openedCharacterTab->characterType() : KSCharacterType::None);
}

// Changes only the browsed tab; selectedCharacterTab stays as it is until an item is worn. Returns
// false when nothing changed, and the caller raises the new tab itself.
bool KSUICharacterPanel::SetOpenedCharacterTab(KSUICharacterTab* tab) {
    if (!tab || tab == openedCharacterTab) return false;
    if (openedCharacterTab) openedCharacterTab->Unselected(true);
    openedCharacterTab = tab;
    if (KSUICharacterScrollView::Instance) KSUICharacterScrollView::Instance->Show(tab->characterType());
    return true;
}

void KSUICharacterPanel::UpdateTabCount(KSUICharacterTab* tab) {
    KSDataManager* d = KSDataManager::Instance;
    if (!tab || !d) return;
    const KSCharacterType t = tab->characterType();
    // The total is the length of the name list, so names without a catalogue record count towards
    // it although the grid skips them.
    tab->UpdateItemCountText(d->GetUnlockedCharacterCount(t), static_cast<int>(CharacterNamesOf(t).size()));
}

// Refreshes the open tab's count without running a restore, and makes that tab the selected one.
void KSUICharacterPanel::AddPurchasedItemCountText() {
    UpdateTabCount(openedCharacterTab);
    selectedCharacterTab = openedCharacterTab;
}

void KSUICharacterPanel::UpdateItemCounts() {
    // The restore runs before the counts are read, so the texts reflect its result.
    if (KSDataManager::Instance) KSDataManager::Instance->RestoreCharacters();
    UpdateTabCount(patternTab_);
    UpdateTabCount(monTab_);
    UpdateTabCount(flagTab_);
    UpdateTabCount(tailTab_);
}

HL_REGISTER_COMPONENT(KSUICharacterPanel);
HL_REGISTER_COMPONENT(KSUICharacterTab);
HL_REGISTER_COMPONENT(KSUICharacterScrollView);
HL_REGISTER_COMPONENT(KSUICharacterItemBtn);
// No handler is attached in code here; the two OnClick methods are registered for the UI instead.
HL_REGISTER_UI_METHOD(KSUICharacterTab, OnClick);
HL_REGISTER_UI_METHOD(KSUICharacterItemBtn, OnClick);

}  // namespace game
