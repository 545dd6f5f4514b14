#pragma once
// The character screen: four category tabs over a scrolling grid of item buttons. Tapping an owned
// item wears it at once (the play world's heads, tail and background follow); a locked one is restored
// from the cloud when the cloud owns it, opens the shop when the balance is short, and otherwise asks
// for the purchase in the buy confirmation (ks_ui_character_buy_confirm_panel.h).
//
// Created once at start-up by the UI container: the panel finds its tabs, builds as many item buttons
// as the largest category has items (from "Prefabs/UI/Character Item Btn"), then creates the buy
// confirmation and the unlock-share panel. Showing fills the grid for a category without creating
// anything, so browsing allocates nothing once the panel has been shown.
#include <string>
#include <string_view>
#include <vector>

#include "data/ks_character_data.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "ui/ks_ui_common.h"

namespace game {

class KSUICharacterItemBtn;

// ---- rules ----

// Square cell edge of the item grid: 240 at 4:3, 180 at 2:1 and taller, linear between.
float CharacterGridCellSize(int screenWidth, int screenHeight);

// What a tap on an item does.
enum class KSCharacterItemTap { Choose, RestoreFromCloud, OpenShop, ConfirmBuy };
KSCharacterItemTap ChooseCharacterItemTap(bool owned, bool ownedInCloud, int balance, int price);

// "Price x" under a locked item.
std::string CharacterItemPriceText(int price);

// ---- widgets ----

class KSUICharacterTab : public hl::Component {
public:
    static constexpr float SelectedRaise = 0.02f;
    static constexpr float AniDuration = 0.5f;

    hl::RectTransform* rectTrans = nullptr;
    hl::Vector2 vec2AchorMin{0, 0}, vec2AchorMax{0, 0};
    hl::Vector2 vec2UnselectedAchorMin{0, 0}, vec2UnselectedAchorMax{0, 0};
    hl::Vector2 vec2SelectedAchorMin{0, 0}, vec2SelectedAchorMax{0, 0};
    hl::Color selectedColor{1, 1, 1, 1};
    hl::Color unselectedColor{1, 1, 1, 0.5f};
    hl::Image* iconImg = nullptr;
    hl::Text* itemCountText = nullptr;
    KSCharacterType characterType() const { return characterType_; }

    void Create(KSCharacterType type);
    void UpdateItemCountText(int unlockedCount, int totalCount);
    void Selected(bool withAni, float delay);
    void Unselected(bool withAni);
    void OnClick();

private:
    void SetAnchorsY(float fromMinY, float fromMaxY, float toMinY, float toMaxY, float t);
    void Tint(const hl::Color& color);
    KSCharacterType characterType_ = KSCharacterType::None;
    std::string countText_;  // reused: the count is rewritten without allocating once sized
};

class KSUICharacterItemBtn : public hl::Component {
public:
    hl::Image* img = nullptr;
    hl::GameObject* lockObj = nullptr;
    hl::Text* priceText = nullptr;
    hl::GameObject* selectIcon = nullptr;
    const KSCharacterData* characterData = nullptr;
    std::string characterName;

    void Create();
    void Show(const KSCharacterData& data, std::string_view name, int characterPrice);
    void Hide();
    void Selected();
    void Unselected();
    void OnClick();
    bool isOwned() const { return characterData && characterData->isPurchased; }
};

class KSUICharacterScrollView : public hl::SingletonComponent<KSUICharacterScrollView> {
public:
    static constexpr std::string_view ItemTemplate = "Prefabs/UI/Character Item Btn";
    static constexpr float WheelStep = 0.25f;  // of the viewport height per wheel notch

    std::vector<KSUICharacterItemBtn*> arrItemBtn;
    KSUICharacterItemBtn* selectedItemBtn = nullptr;
    hl::ScrollRect* scrollRect = nullptr;
    hl::GridLayoutGroup* grid = nullptr;

    void Create();
    void Show(KSCharacterType type);
    void SetSelectedItem(KSUICharacterItemBtn* btn);
    void Update() override;  // wheel and up/down keys scroll the grid
    int shownItemCount() const { return shownItemCount_; }

private:
    int shownItemCount_ = 0;
};

class KSUICharacterPanel : public KSUISingletonPanel<KSUICharacterPanel> {
public:
    static constexpr float PanelTabDelay = 0.3f;

    hl::Image* bgImg = nullptr;
    KSUICharacterTab* patternTab() const { return patternTab_; }
    KSUICharacterTab* monTab() const { return monTab_; }
    KSUICharacterTab* flagTab() const { return flagTab_; }
    KSUICharacterTab* tailTab() const { return tailTab_; }
    KSUICharacterTab* selectedCharacterTab = nullptr;
    KSUICharacterTab* openedCharacterTab = nullptr;
    bool needCheckRestorePurchases = true;

    void Create() override;
    void Show() override;
    void Hide(bool removeShownScenePanelStack) override;
    void Update() override;  // left/right keys switch the tab while the panel is on top

    int GetCharacterPrice(KSCharacterType characterType) const;
    int GetOpenedTabCharacterPrice() const;
    bool SetOpenedCharacterTab(KSUICharacterTab* tab);
    void AddPurchasedItemCountText();
    void UpdateItemCounts();
    KSUICharacterTab* TabOf(KSCharacterType type) const;

private:
    void UpdateTabCount(KSUICharacterTab* tab);
    KSUICharacterTab* patternTab_ = nullptr;
    KSUICharacterTab* monTab_ = nullptr;
    KSUICharacterTab* flagTab_ = nullptr;
    KSUICharacterTab* tailTab_ = nullptr;
};

// The category's item names in catalogue order (empty for a value outside Flag ... Tail).
const std::vector<std::string>& CharacterNamesOf(KSCharacterType type);

}  // namespace game
