/*
 * Sells coins and ad removal, and trades rewarded videos for coins. Each panel finds its children
 * by layout name in Create, starts their timed routines in Show and stops them in Hide, so Create
 * has to run before the first Show. Prices go from the purchase manager through one helper that
 * supplies a fallback text, and a language watcher draws them again. Taps go the other way: a
 * click raises the waiting blocker where a store or shop video is involved, then calls the
 * purchase manager or the video service. Missing children and managers are skipped by null checks.
 */
#include "ui/screens/ks_ui_shop_panel.h"

#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "monetisation/ks_ad_format_managers.h"
#include "monetisation/ks_ad_manager.h"
#include "monetisation/ks_iap_manager.h"
#include "platform/localization.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_navi.h"
#include "ui/ks_ui_screen_block_btn.h"

namespace game {

namespace {

constexpr float VideoCheckSeconds = 1.0f;
constexpr float VideoRecheckAfterTapSeconds = 3.0f;
constexpr float FocusBlinkSeconds = 0.6f;

// One row per coin button: the layout child that carries it, and what that button sells. The tier
// serves only the fallback price.
struct CoinPack {
    const char* child;
    int tier;
    std::string_view productId;
    int coins;
};
// The row's place here is also its place in arrCoinIAPBtn, which holds three. A fourth pack needs
// a larger array in the header as well, or Create would write past its end.
constexpr CoinPack CoinPacks[] = {
    {"IAP Btn 1", 1, KSIAPManager::ProductID_Coin01, KSDataManager::IAP_01_CoinCount},
    {"IAP Btn 3", 3, KSIAPManager::ProductID_Coin03, KSDataManager::IAP_03_CoinCount},
    {"IAP Btn 6", 6, KSIAPManager::ProductID_Coin06, KSDataManager::IAP_06_CoinCount},
};

// An absent manager and a store that gave no price both come out as an empty string, so one test
// covers the two cases and the label is never blank as long as the fallback has text.
std::string PriceOr(std::string_view productId, std::string fallback) {
    std::string price = KSIAPManager::Instance ? KSIAPManager::Instance->GetLocalizedPrice(productId) : std::string();
    return price.empty() ? fallback : price;
}

// A path that is not in the layout, or an object there without a Text, leaves the screen as it is.
void SetChildText(hl::Component& from, std::string_view path, std::string_view value) {
    if (hl::Transform* t = from.transform().Find(path))
        if (auto* text = t->gameObject().GetComponent<hl::Text>()) text->SetText(value);
}

// The button belongs to the navigation bar, not to these panels, so it may be absent when a panel
// opens or closes.
void ShowNaviShopBtn(bool show) {
    KSUINaviCoinContainer* coins = KSUINaviCoinContainer::Instance;
    if (!coins || !coins->shopBtn()) return;
    if (show) coins->shopBtn()->Show();
    else coins->shopBtn()->Hide();
}

void ShowNaviBackBtn() {
    if (KSUINaviContainer::Instance) KSUINaviContainer::Instance->ShowBackBtn();
}

void ShowIAPWaiting() {
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->ShowIAPWaiting();
}

}  // namespace

// The two doubles are tested separately: setting only hasAd still sends ShowAd to the real
// manager, so a test that must show nothing sets both.
bool KSRewardVideoService::HasAd() {
    if (hasAd) return hasAd();
    return KSADRewardVideoManager::Instance && KSADRewardVideoManager::Instance->HasAd();
}

void KSRewardVideoService::ShowAd(KSAdPlacement placement, KSAdRewardType rewardType) {
    if (showAd) showAd(placement, rewardType);
    else if (KSADRewardVideoManager::Instance) KSADRewardVideoManager::Instance->ShowAd(placement, rewardType);
}

// Tier 1 gives "$0.99", tier 3 "$2.99" and tier 6 "$5.99". Tiers start at 1; a tier of 0 would
// give "$-1.99".
std::string FallbackCoinPackPrice(int iAPTier) { return "$" + std::to_string(iAPTier - 1) + ".99"; }

// ---- shop ----

void KSUIShopCoinIAPBtn::Create(int tier, std::string_view product, int coins) {
    iAPTier = tier;
    productId = std::string(product);
    coinCount = coins;
    // The price label is only found here; its text comes later, when the container's Show calls
    // UpdatePrice.
    priceText = FindChildComponent<hl::Text>(*this, "Buy Btn/Text");
    SetChildText(*this, "Coin Count", "+ " + hl::Localization::FormatGrouped(coins));
}

void KSUIShopCoinIAPBtn::UpdatePrice() {
    if (priceText) priceText->SetText(PriceOr(productId, FallbackCoinPackPrice(iAPTier)));
}

// The blocker goes up before the purchase begins. In the other order, an answer given during the
// buy call would try to lower a blocker that is not there yet, and it would then go up and stay.
void KSUIShopCoinIAPBtn::OnClick() {
    PlayClickNormal();
    ShowIAPWaiting();
    if (KSIAPManager::Instance) KSIAPManager::Instance->BuyCounsumableItem(productId);
}

void KSUIShopBuyCoinContainer::Create() {
    for (std::size_t i = 0; i < std::size(CoinPacks); ++i) {
        // A child missing from the layout leaves null in its slot, which is why UpdatePrice tests
        // each entry.
        arrCoinIAPBtn[i] = FindChildComponent<KSUIShopCoinIAPBtn>(*this, CoinPacks[i].child);
        if (arrCoinIAPBtn[i]) arrCoinIAPBtn[i]->Create(CoinPacks[i].tier, CoinPacks[i].productId, CoinPacks[i].coins);
    }
}

// Prices are drawn at once, so the player does not wait for the watcher. Stopping the routine
// before starting it keeps a single watcher when Show is called twice without a Hide.
void KSUIShopBuyCoinContainer::Show() {
    UpdatePrice();
    StopRoutine("EnuUpdateLocalize");
    StartRoutine(EnuUpdateLocalize(), "EnuUpdateLocalize");
}

void KSUIShopBuyCoinContainer::Hide() { StopRoutine("EnuUpdateLocalize"); }

void KSUIShopBuyCoinContainer::UpdatePrice() {
    // The language is noted together with the prices drawn in it; the watcher is given this field
    // to tell when they are out of date.
    currLanguage = hl::Localization::currentLanguage();
    for (KSUIShopCoinIAPBtn* b : arrCoinIAPBtn)
        if (b) b->UpdatePrice();
}

hl::Routine KSUIShopBuyCoinContainer::EnuUpdateLocalize() {
    return RefreshOnLanguageChange(currLanguage, [this] { UpdatePrice(); });
}

void KSUIShopCoinRewardVideoBtn::Awake() {
    SetChildText(*this, "Coin Count",
                 "Random (" + std::to_string(KSDataManager::MinRewardADShopCoinCount) + " ~ " +
                     std::to_string(KSDataManager::MaxRewardADShopCoinCount) + ")");
    fgGameObj = FindChildObject(*this, "Fg");
}

// The cover ("Fg") starts up and means "no video to offer". The routine starts with no delay, so a
// video that is already there lifts the cover at its first check.
void KSUIShopCoinRewardVideoBtn::Show() {
    if (fgGameObj) fgGameObj->SetActive(true);
    StopRoutine("EnuCheckHasVideo");
    StartRoutine(EnuCheckHasVideo(0), "EnuCheckHasVideo");
}

void KSUIShopCoinRewardVideoBtn::Hide() { StopRoutine("EnuCheckHasVideo"); }

// Looks for a video once a second and ends as soon as it finds one. After that nothing watches
// whether the video is still there, so OnClick asks again. A positive delay only puts off the
// first look.
hl::Routine KSUIShopCoinRewardVideoBtn::EnuCheckHasVideo(float delay) {
    if (delay > 0) co_await hl::WaitForSecondsRealtime(delay);
    while (true) {
        if (KSRewardVideoService::HasAd()) {
            if (fgGameObj) fgGameObj->SetActive(false);
            co_return;
        }
        co_await hl::WaitForSecondsRealtime(VideoCheckSeconds);
    }
}

// The raised cover doubles as a lock: it goes up before the video is asked for, so a second tap
// gets the warning sound and not a second video.
void KSUIShopCoinRewardVideoBtn::OnClick() {
    if (!KSRewardVideoService::HasAd() || (fgGameObj && fgGameObj->activeSelf())) {
        PlayClickWarning();
        return;
    }
    if (fgGameObj) fgGameObj->SetActive(true);
    PlayClickNormal();
    ShowIAPWaiting();
    KSRewardVideoService::ShowAd(KSAdPlacement::Shop, KSAdRewardType::ShopCoin);
    StopRoutine("EnuCheckHasVideo");
    // The next look waits three seconds, not none, because an immediate check could still find the
    // video just asked for and lift the cover under it.
    StartRoutine(EnuCheckHasVideo(VideoRecheckAfterTapSeconds), "EnuCheckHasVideo");
}

void KSUIShopPanel::Create() {
    KSUIScenePanel::Create();
    if (auto* bg = FindChildComponent<hl::Image>(*this, "Bg"))
        if (KSUIContainer::Instance) bg->color = KSUIContainer::Instance->GetPanelBgColor();
    buyCoinContainer = FindChildComponent<KSUIShopBuyCoinContainer>(*this, "Buy Coin Container");
    if (buyCoinContainer) buyCoinContainer->Create();
    rewardVideoBtn = FindChildComponent<KSUIShopCoinRewardVideoBtn>(*this, "Reward Video Btn");
}

// The bar's shop button is hidden while the shop itself is open, and Hide brings it back. A new
// way of closing the panel has to go through Hide, or the button stays away and the two routines
// keep running.
void KSUIShopPanel::Show() {
    KSUIScenePanel::Show();
    if (buyCoinContainer) buyCoinContainer->Show();
    // The video check starts with the shop, so a cover left up by the layout never stays for good.
    if (rewardVideoBtn) rewardVideoBtn->Show();
    ShowNaviBackBtn();
    ShowNaviShopBtn(false);
}

void KSUIShopPanel::Hide(bool removeShownScenePanelStack) {
    KSUIScenePanel::Hide(removeShownScenePanelStack);
    if (buyCoinContainer) buyCoinContainer->Hide();
    if (rewardVideoBtn) rewardVideoBtn->Hide();
    ShowNaviShopBtn(true);
}

// ---- remove ads ----

void KSUIRemoveAdsPanel::Bind(hl::FieldBinder& f) { f("priceText", priceText); }

void KSUIRemoveAdsPanel::Create() {
    KSUIScenePanel::Create();
    bgImg = FindChildComponent<hl::Image>(*this, "Bg");
}

void KSUIRemoveAdsPanel::Show() {
    KSUIScenePanel::Show();
    // This screen sets its own white at 0.9 opacity, where the shop and the sudden-reward panel
    // take the container's panel colour.
    if (bgImg) bgImg->color = hl::Color(1, 1, 1, 0.9f);
    UpdatePrice();
    ShowNaviBackBtn();
    StopRoutine("EnuUpdateLocalize");
    StartRoutine(EnuUpdateLocalize(), "EnuUpdateLocalize");
}

void KSUIRemoveAdsPanel::UpdatePrice() {
    currLanguage = hl::Localization::currentLanguage();
    if (priceText) priceText->SetText(PriceOr(KSIAPManager::ProductID_NoADs, std::string(FallbackNoAdsPrice)));
}

hl::Routine KSUIRemoveAdsPanel::EnuUpdateLocalize() {
    return RefreshOnLanguageChange(currLanguage, [this] { UpdatePrice(); });
}

void KSUIRemoveAdsPanel::Hide(bool removeShownScenePanelStack) {
    KSUIScenePanel::Hide(removeShownScenePanelStack);
    StopRoutine("EnuUpdateLocalize");
    ShowNaviShopBtn(true);
}

void KSUIRemoveAdsPanel::OnClick() {
    PlayClickNormal();
    ShowIAPWaiting();
    if (KSIAPManager::Instance) KSIAPManager::Instance->BuyNoADs();
}

// ---- sudden reward ----

void KSUISuddenRewardAdVideoBtn::Awake() {
    fgGameObj = FindChildObject(*this, "Fg");
    btnImg = GetComponent<hl::Image>();
    iconImg = FindChildComponent<hl::Image>(*this, "Icon");
    text = FindChildComponent<hl::Text>(*this, "Text");
}

// Lowers the cover that a tap in an earlier opening left up, so every opening offers its video
// anew.
void KSUISuddenRewardAdVideoBtn::Show() {
    if (fgGameObj) fgGameObj->SetActive(false);
    StopRoutine("EnuFocus");
    StartRoutine(EnuFocus(), "EnuFocus");
}

void KSUISuddenRewardAdVideoBtn::Hide() { StopRoutine("EnuFocus"); }

// Swaps the colours of the button and its icon every 0.6 s, so a full cycle takes 1.2 s. The text
// takes the button's former colour, the same one the icon gets, and so stays readable on the new
// background. The wait comes first in the loop, so the continue for a missing image cannot spin
// without a pause.
hl::Routine KSUISuddenRewardAdVideoBtn::EnuFocus() {
    while (true) {
        co_await hl::WaitForSecondsRealtime(FocusBlinkSeconds);
        if (!btnImg || !iconImg) continue;
        const hl::Color button = btnImg->color;
        btnImg->color = iconImg->color;
        iconImg->color = button;
        if (text) text->color = button;
    }
}

void KSUISuddenRewardAdVideoBtn::OnClick() {
    if (fgGameObj && fgGameObj->activeSelf()) {
        PlayClickWarning();
        return;
    }
    if (fgGameObj) fgGameObj->SetActive(true);  // one video per opening
    StopRoutine("EnuFocus");
    PlayClickNormal();
    KSRewardVideoService::ShowAd(KSAdPlacement::SuddenReward, KSAdRewardType::SuddenReward);
}

void KSUISuddenRewardAdContentContainer::Create() {
    rewardCoinAmountText = FindChildComponent<hl::Text>(*this, "Content/Coin Amount");
    coinFocusEffectBg = FindChildComponent<KSUIFocusEffectBg>(*this, "Content/Coin Focus Effect Bg");
    videoBtn = FindChildComponent<KSUISuddenRewardAdVideoBtn>(*this, "Content/Video Watch Btn");
}

// Each opening draws a new amount. The same number goes to the data manager and to the label, so
// what is kept as the current offer matches what the player was shown.
void KSUISuddenRewardAdContentContainer::Show() {
    const int offer = hl::Random::Range(KSDataManager::MinSuddenRewardADCoinCount, KSDataManager::MaxSuddenRewardADCoinCount + 1);
    if (KSDataManager::Instance) KSDataManager::Instance->currSuddenRewardADCoinCount = offer;
    if (rewardCoinAmountText) rewardCoinAmountText->SetText("+ " + std::to_string(offer));
    if (coinFocusEffectBg) coinFocusEffectBg->Show();
    if (videoBtn) videoBtn->Show();
}

void KSUISuddenRewardAdContentContainer::Hide() {
    if (coinFocusEffectBg) coinFocusEffectBg->Hide();
    if (videoBtn) videoBtn->Hide();
}

void KSUISuddenRewardAdPanel::Create() {
    KSUIScenePanel::Create();
    // The advert rules open this offer at Home when a video is ready.
    KSADManager::openSuddenReward = [] {
        // The hook captures no panel and looks at Instance when it is called, so it does nothing
        // while no panel exists.
        if (Instance) Instance->Show();
    };
    ownsSuddenRewardHook_ = true;
    bgImg = FindChildComponent<hl::Image>(*this, "Bg");
    if (bgImg && KSUIContainer::Instance) bgImg->color = KSUIContainer::Instance->GetPanelBgColor();
    contentContainer = FindChildComponent<KSUISuddenRewardAdContentContainer>(*this, "Content Container");
    if (contentContainer) contentContainer->Create();
}

void KSUISuddenRewardAdPanel::Show() {
    KSUIScenePanel::Show();
    if (contentContainer) contentContainer->Show();
    ShowNaviBackBtn();
}

// Only a panel whose Create ran has set the hook, and only such a panel clears it. One destroyed
// before its Create leaves the hook of another in place.
void KSUISuddenRewardAdPanel::OnDestroy() {
    KSUIScenePanel::OnDestroy();
    if (ownsSuddenRewardHook_) KSADManager::openSuddenReward = nullptr;
}

void KSUISuddenRewardAdPanel::Hide(bool removeShownScenePanelStack) {
    KSUIScenePanel::Hide(removeShownScenePanelStack);
    if (contentContainer) contentContainer->Hide();
}

// ---- restore ----

void KSUIRestorePurchasesBtn::OnClick() {
    PlayClickNormal();
    ShowIAPWaiting();
    if (KSIAPManager::Instance) KSIAPManager::Instance->RestorePurchases();
}

// The classes whose OnClick answers a tap stand in both lists. The remove-ads panel is among them,
// since the panel itself handles the buy tap.
HL_REGISTER_COMPONENT(KSUIShopPanel);
HL_REGISTER_COMPONENT(KSUIShopBuyCoinContainer);
HL_REGISTER_COMPONENT(KSUIShopCoinIAPBtn);
HL_REGISTER_COMPONENT(KSUIShopCoinRewardVideoBtn);
HL_REGISTER_COMPONENT(KSUIRemoveAdsPanel);
HL_REGISTER_COMPONENT(KSUISuddenRewardAdPanel);
HL_REGISTER_COMPONENT(KSUISuddenRewardAdContentContainer);
HL_REGISTER_COMPONENT(KSUISuddenRewardAdVideoBtn);
HL_REGISTER_COMPONENT(KSUIRestorePurchasesBtn);
HL_REGISTER_UI_METHOD(KSUIShopCoinIAPBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIShopCoinRewardVideoBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIRemoveAdsPanel, OnClick);
HL_REGISTER_UI_METHOD(KSUISuddenRewardAdVideoBtn, OnClick);
HL_REGISTER_UI_METHOD(KSUIRestorePurchasesBtn, OnClick);

}  // namespace game
