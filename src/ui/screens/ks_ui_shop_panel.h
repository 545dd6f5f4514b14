#pragma once
// The shop (three coin packs with store prices and a rewarded video for 5 to 50 coins), the
// remove-ads screen, the sudden-reward offer, and the restore-purchases button.
//
// Prices follow the language within a second while a screen is open, and fall back to fixed dollar
// texts when the store has never answered. Buying raises the screen blocker in its waiting look; the
// purchase manager lowers it when the store answers. Videos come from the rewarded-video service.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "monetisation/ks_ad_types.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "ui/ks_ui_common.h"

namespace game {

// The rewarded videos the screens offer, from the rewarded-video manager; tests set the two doubles.
struct KSRewardVideoService {
    static inline std::function<bool()> hasAd;
    static inline std::function<void(KSAdPlacement placement, KSAdRewardType rewardType)> showAd;
    static bool HasAd();
    static void ShowAd(KSAdPlacement placement, KSAdRewardType rewardType);
};

// "$" + (tier - 1) + ".99": the shop's and lures' price when the store has never answered.
std::string FallbackCoinPackPrice(int iAPTier);
inline constexpr std::string_view FallbackNoAdsPrice = "$1.99";

class KSUIShopCoinIAPBtn : public hl::Component {
public:
    int iAPTier = 1;
    std::string productId;
    int coinCount = 0;
    hl::Text* priceText = nullptr;

    void Create(int tier, std::string_view product, int coins);
    void UpdatePrice();
    void OnClick();
};

class KSUIShopBuyCoinContainer : public hl::Component {
public:
    std::array<KSUIShopCoinIAPBtn*, 3> arrCoinIAPBtn{};
    std::string currLanguage;

    void Create();
    void Show();
    void Hide();
    void UpdatePrice();

private:
    hl::Routine EnuUpdateLocalize();
};

class KSUIShopCoinRewardVideoBtn : public hl::Component {
public:
    hl::GameObject* fgGameObj = nullptr;

    void Awake() override;
    void Show();
    void Hide();
    void OnClick();

private:
    hl::Routine EnuCheckHasVideo(float delay);
};

class KSUIShopPanel : public KSUISingletonPanel<KSUIShopPanel> {
public:
    KSUIShopBuyCoinContainer* buyCoinContainer = nullptr;
    KSUIShopCoinRewardVideoBtn* rewardVideoBtn = nullptr;

    void Create() override;
    void Show() override;
    void Hide(bool removeShownScenePanelStack) override;
};

class KSUIRemoveAdsPanel : public KSUISingletonPanel<KSUIRemoveAdsPanel> {
public:
    hl::Image* bgImg = nullptr;
    hl::Text* priceText = nullptr;
    std::string currLanguage;

    void Bind(hl::FieldBinder& f) override;
    void Create() override;
    void Show() override;
    void Hide(bool removeShownScenePanelStack) override;
    void UpdatePrice();
    void OnClick();

private:
    hl::Routine EnuUpdateLocalize();
};

class KSUISuddenRewardAdVideoBtn : public hl::Component {
public:
    hl::GameObject* fgGameObj = nullptr;
    hl::Image* btnImg = nullptr;
    hl::Image* iconImg = nullptr;
    hl::Text* text = nullptr;

    void Awake() override;
    void Show();
    void Hide();
    void OnClick();

private:
    hl::Routine EnuFocus();
};

class KSUISuddenRewardAdContentContainer : public hl::Component {
public:
    hl::Text* rewardCoinAmountText = nullptr;
    KSUIFocusEffectBg* coinFocusEffectBg = nullptr;
    KSUISuddenRewardAdVideoBtn* videoBtn = nullptr;

    void Create();
    void Show();
    void Hide();
};

class KSUISuddenRewardAdPanel : public KSUISingletonPanel<KSUISuddenRewardAdPanel> {
public:
    hl::Image* bgImg = nullptr;
    KSUISuddenRewardAdContentContainer* contentContainer = nullptr;

    void Create() override;
    void Show() override;
    void Hide(bool removeShownScenePanelStack) override;
    void OnDestroy() override;

private:
    bool ownsSuddenRewardHook_ = false;
};

class KSUIRestorePurchasesBtn : public hl::Component {
public:
    void OnClick();
};

}  // namespace game
