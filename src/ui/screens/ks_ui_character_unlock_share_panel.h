#pragma once
// The "new character" screen shown after a purchase (or "already yours" when the cloud owned it),
// over the covered character screen: the item's picture in its glow, the share sheet button and the
// two network composer buttons, each covered by its "Fg" when the device cannot open that composer.
// Back returns to the character screen.
#include <memory>

#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "ui/ks_ui_common.h"

namespace game {

// A share button that needs its network's composer: covered when it cannot open.
class KSUICharacterUnlockShareComposerBtn : public hl::Component {
public:
    hl::GameObject* fgGameObj = nullptr;
    void Create();
    void OnClick();

protected:
    virtual bool twitter() const = 0;
};

class KSUICharacterUnlockShareTWBtn : public KSUICharacterUnlockShareComposerBtn {
protected:
    bool twitter() const override { return true; }
};

class KSUICharacterUnlockShareFBBtn : public KSUICharacterUnlockShareComposerBtn {
protected:
    bool twitter() const override { return false; }
};

class KSUICharacterUnlockShareSheetBtn : public hl::Component {
public:
    void OnClick();
};

class KSUICharacterUnlockShareContentContainer : public hl::Component {
public:
    hl::RectTransform* characterIconImgRectTrans = nullptr;
    hl::Image* characterIconImg = nullptr;
    float characterIconDefaultHeight = 0;
    KSUIFocusEffectBg* characterFocusEffectBg = nullptr;
    hl::GameObject* unlockTitleObj = nullptr;
    hl::GameObject* alreadyPurchasedTitleObj = nullptr;
    KSUICharacterUnlockShareTWBtn* twBtn = nullptr;
    KSUICharacterUnlockShareFBBtn* fbBtn = nullptr;

    void Bind(hl::FieldBinder& f) override;
    void Create();
    void Show(const std::shared_ptr<hl::Sprite>& sprite, bool isPurchased);
    void Hide();
};

class KSUICharacterUnlockSharePanel : public KSUISingletonPanel<KSUICharacterUnlockSharePanel> {
public:
    hl::Image* bgImg = nullptr;
    KSUICharacterUnlockShareContentContainer* contentContainer = nullptr;
    // The unlocked item's picture: what is shared when no screenshot can be taken.
    std::shared_ptr<hl::Sprite> shownSprite;

    void Create() override;
    using KSUIScenePanel::Show;
    void Show(const std::shared_ptr<hl::Sprite>& sprite, bool isPurchased);
    void Hide(bool removeShownScenePanelStack) override;
};

}  // namespace game
