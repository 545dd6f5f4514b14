#pragma once
// The purchase question over the covered character screen: the item's picture in its glow and a yes
// button with the price. Yes pays and unlocks in one durable step (KSDataManager::BuyCharacter), wears
// the item and opens the unlock-share panel; back closes the question. An item the cloud already owns
// is restored instead, without coins; a balance that fell short since the tap opens the shop.
#include <memory>

#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "ui/ks_ui_common.h"

namespace game {

class KSUICharacterItemBtn;
class KSUICharacterTab;

// The icon's layout for an item picture: a tail strip is tiled 40 wide at its texture's height,
// anything else is a simple picture at the icon's own layout height.
void LayOutCharacterIcon(hl::Image& icon, hl::RectTransform& rect, const std::shared_ptr<hl::Sprite>& sprite,
                         bool isTail, float defaultHeight);

class KSUICharacterBuyConfirmYesBtn : public hl::Component {
public:
    hl::Text* priceText = nullptr;
    int characterPrice = 0;
    void Create();
    void SetPrice(int price);
    void OnClick();
};

class KSUICharacterBuyConfirmContentContainer : public hl::Component {
public:
    hl::RectTransform* characterIconImgRectTrans = nullptr;
    hl::Image* characterIconImg = nullptr;
    float characterIconDefaultHeight = 0;
    KSUIFocusEffectBg* characterFocusEffectBg = nullptr;
    KSUICharacterBuyConfirmYesBtn* buyConfirmYesBtn = nullptr;

    void Create();
    void Show(const std::shared_ptr<hl::Sprite>& sprite, int price);
    void Hide();
};

class KSUICharacterBuyConfirmPanel : public KSUISingletonPanel<KSUICharacterBuyConfirmPanel> {
public:
    hl::Image* bgImg = nullptr;
    KSUICharacterBuyConfirmContentContainer* contentContainer = nullptr;
    KSUICharacterItemBtn* selectedItemBtn() const { return selectedItemBtn_; }

    void Create() override;
    using KSUIScenePanel::Show;
    void Show(KSUICharacterItemBtn* btn);
    void Hide(bool removeShownScenePanelStack) override;

private:
    KSUICharacterItemBtn* selectedItemBtn_ = nullptr;
};

}  // namespace game
