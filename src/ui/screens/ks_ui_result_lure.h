#pragma once
// The result screen's lure area: one offer per run, the one KSGameManager chose at PlayEnd (lureType).
// The container fades in and shows that lure's widget; each widget runs its timed routines only while
// it is shown. The advert lures (MRec, Banner) leave the area empty: the ad managers show the advert.
//
// Rules with a random draw take the drawn value, so tests can run them through tables.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "monetisation/ks_cross_promo_manager.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "platform/localization.h"
#include "ui/ks_ui_common.h"

namespace game {

class KSUIResultShareBtn;
class KSUIResultLeaderboardContainer;

// Coins of the free-coin lure for a draw x: x in [0.2, 0.5] during the first four runs, else [0.1, 0.4].
struct KSLureRules {
    static float CoinFreeDrawMin(int playCountAllTime) { return playCountAllTime > 4 ? 0.1f : 0.2f; }
    static float CoinFreeDrawMax(int playCountAllTime) { return playCountAllTime > 4 ? 0.4f : 0.5f; }
    static int CoinFreeAmount(float draw);
    // The coin pack for two draws in [0, 100): tier 1, 3 or 6.
    static int CoinPackTier(int firstDraw, int secondDraw);
};

// Swaps the colours of a button image and its label every 0.6 s (the free-coin, remove-ads and coin-pack lures).
class KSUILureBlink {
public:
    static constexpr float Interval = 0.6f;
    static void Swap(hl::Image* image, hl::Text* text);
};

class KSUIResultLureCoinFreeContainer : public hl::Component {
public:
    hl::Text* coinAmountText = nullptr;
    KSUIFocusEffectBg* coinFocusEffectBg = nullptr;
    hl::GameObject* btnFgGameObj = nullptr;
    hl::Image* btnImg = nullptr;
    hl::Text* btnText = nullptr;
    int addCoinCount = 0;

    void Bind(hl::FieldBinder& f) override;
    void Create();
    void Show();
    void Hide();
    void OnClickGetCoin();

private:
    hl::Routine EnuFocus();
};

class KSUIResultLureRateContainer : public hl::Component {
public:
    static constexpr float StarAniStartDuration = 1.0f;
    static constexpr float StarAniStartDelay = 0.5f;
    static constexpr float StarAniPingPongDuration = 0.5f;
    static constexpr int StarCount = 5;
    static constexpr int RequestDelayPlayCount = 10;
    hl::Transform* starContainerTrans = nullptr;
    std::array<hl::GameObject*, StarCount> arrStarObj{};
    hl::GameObject* rateBtnObj = nullptr;

    void Bind(hl::FieldBinder& f) override;
    void Create();
    void Show();
    void Hide();
    void OnClickRate();

private:
    hl::Routine EnuStarPingPong();
    hl::Routine EnuFocusBtn();
};

class KSUIResultLureRemoveAdsContainer : public hl::Component {
public:
    hl::Image* btnImg = nullptr;
    hl::Text* priceText = nullptr;
    hl::GameObject* btnFgGameObj = nullptr;
    std::string currLanguage;

    void Bind(hl::FieldBinder& f) override;
    void Create();
    void Show();
    void Hide();
    void UpdatePrice();
    void OnClickBuyIAP();

private:
    hl::Routine EnuFocus();
    hl::Routine EnuUpdateLocalize();
    hl::Routine EnuCheckBuy();
};

class KSUIResultLureIAPCoinContainer : public hl::Component {
public:
    int iAPTier = 1;
    std::string productId;
    std::shared_ptr<hl::Sprite> coinSprite_01;
    std::shared_ptr<hl::Sprite> coinSprite_03;
    std::shared_ptr<hl::Sprite> coinSprite_06;
    hl::Image* coinImg = nullptr;
    hl::Text* coinAmountText = nullptr;
    KSUIFocusEffectBg* coinFocusEffectBg = nullptr;
    hl::Image* btnImg = nullptr;
    hl::Text* priceText = nullptr;
    std::string currLanguage;

    void Bind(hl::FieldBinder& f) override;
    void Create();
    void Show();
    void Hide();
    void UpdatePrice();
    void OnClickBuyIAP();

private:
    hl::Routine EnuFocus();
    hl::Routine EnuUpdateLocalize();
};

class KSUIResultLureCrossPromoContainer : public hl::Component {
public:
    hl::RectTransform* landscapeMaskRectTrans = nullptr;
    hl::RectTransform* landscapContainerRectTrans = nullptr;
    hl::RawImage* landscape_L_RawImg = nullptr;
    hl::RawImage* landscape_R_RawImg = nullptr;
    hl::RawImage* appIconRawImg = nullptr;
    hl::LocalizedText* appTitleLocalize = nullptr;
    hl::LocalizedText* appDescLocalize = nullptr;
    hl::GameObject* downloadBtnObj = nullptr;
    float landscapeMaskRatio = 0.5f;
    hl::Vector2 vec2LandscapeImgSize{0, 0};
    KSCrossPromoType crossPromoType = KSCrossPromoType::None;

    void Bind(hl::FieldBinder& f) override;
    void Create();
    void Show();
    void Hide();
    void OnClickDownload();

private:
    hl::Routine EnuCheckAd();
    hl::Routine EnuFocusBtn();
};

class KSUIResultLureContainer : public hl::SingletonComponent<KSUIResultLureContainer> {
public:
    hl::CanvasGroup* canvasGroup = nullptr;
    KSUIResultLureCrossPromoContainer* crossPromoContainer = nullptr;
    KSUIResultShareBtn* bigShareBtn = nullptr;
    KSUIResultLureCoinFreeContainer* coinFreeContainer = nullptr;
    KSUIResultLureRemoveAdsContainer* removeAdsContainer = nullptr;
    KSUIResultLureIAPCoinContainer* iAPCoinContainer = nullptr;
    KSUIResultLeaderboardContainer* leaderboardContainer = nullptr;
    KSUIResultLureRateContainer* rateContainer = nullptr;

    void Bind(hl::FieldBinder& f) override;
    void Create();
    void StartResultBeginState();
    void Show();
    void Hide();
};

// Starts the pulse shared by the rate and cross-promotion buttons.
hl::Routine EnuPulseButton(hl::GameObject* button);

}  // namespace game
