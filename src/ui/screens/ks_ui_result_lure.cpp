/*
 * Drives the offers in the result screen's lure area, from the random draws to the tap on the
 * button. KSUIResultLureContainer creates its widgets out of sight, then its Show and Hide pick
 * the widget that KSGameManager's lureType names, so that value must stay the same between the two
 * calls. A widget's Show fills its texts and state before it starts its named routines for
 * blinking, pulsing or polling, and the tap handlers work with what Show stored, such as the coin
 * count, product id or promoted app. Hide stops those routines and their tweens.
 */
#include "ui/screens/ks_ui_result_lure.h"

#include <cmath>

#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "game/ks_game_manager.h"
#include "monetisation/ks_ad_format_managers.h"
#include "monetisation/ks_iap_manager.h"
#include "platform/localization.h"
#include "platform/tween.h"
#include "services/ks_analytics_manager.h"
#include "ui/ks_ui_navi.h"
#include "ui/ks_ui_screen_block_btn.h"
#include "ui/screens/ks_ui_result_panel.h"
#include "ui/screens/ks_ui_shop_panel.h"

namespace game {

namespace {

constexpr float ContainerFadeSeconds = 0.3f;
// Time between two looks at the purchase flag, so the button's cover can come about half a second
// after the flag turns true.
constexpr float CheckBuySeconds = 0.5f;
// The rest is counted from the start of the growth, so pulses begin about 1 s, 6 s and 11 s after
// the routine does. Up and down together take 0.9 s and must stay below the 5 s rest, or a new
// pulse would start over the old one.
constexpr float PulseStartDelay = 1.0f;
constexpr float PulseUpSeconds = 0.3f;
constexpr float PulseDownSeconds = 0.6f;
constexpr float PulseRestSeconds = 5.0f;
constexpr hl::Vector3 PulseScale{1.1f, 1.3f, 1};
// The stars settle at 1.2 and the later pulse starts from there, so they swing between 1.2 and
// 0.9.
constexpr hl::Vector3 StarShownScale{1.2f, 1.2f, 1};
constexpr hl::Vector3 StarPulseScale{0.9f, 0.9f, 1};

// productId is a view and owns no text; it points at a static id of KSIAPManager, and Show copies
// it into a string before keeping it.
struct CoinPackOffer {
    int tier;
    std::string_view productId;
};

// A tier other than 1 or 3 gives pack 6, so the returned tier can differ from the argument.
// Callers should keep the returned one, as Show does.
CoinPackOffer OfferOfTier(int tier) {
    if (tier == 1) return {1, KSIAPManager::ProductID_Coin01};
    if (tier == 3) return {3, KSIAPManager::ProductID_Coin03};
    return {6, KSIAPManager::ProductID_Coin06};
}

// An empty price stands for "not known", and a missing manager gives the same result, so both
// cases end in the fallback and the button is not left without a price.
std::string PriceOr(std::string_view productId, std::string fallback) {
    std::string price = KSIAPManager::Instance ? KSIAPManager::Instance->GetLocalizedPrice(productId) : std::string();
    return price.empty() ? fallback : price;
}

}  // namespace

// The cast drops the fraction, so the amount is rounded down: with a base count of 100, a draw of
// 0.255 would give 25 coins.
int KSLureRules::CoinFreeAmount(float draw) {
    return static_cast<int>(draw * static_cast<float>(KSDataManager::MinSuddenRewardADCoinCount));
}

// Both limits are inclusive. With even draws from 0 to 99, 31 of 100 first draws give tier 1; of
// the other 69, 51 in 100 give tier 3 and 49 in 100 tier 6, or about 31, 35 and 34 percent
// overall. Draws of 45 and 60 give tier 6.
int KSLureRules::CoinPackTier(int firstDraw, int secondDraw) {
    if (firstDraw <= 30) return 1;
    return secondDraw <= 50 ? 3 : 6;
}

// Exchanges the two colours in place, so no original colours need to be stored: a second call
// restores the first state. With either part missing nothing changes, because half a swap would
// lose a colour.
void KSUILureBlink::Swap(hl::Image* image, hl::Text* text) {
    if (!image || !text) return;
    const hl::Color imageColor = image->color;
    image->color = text->color;
    text->color = imageColor;
}

// The loop has no end of its own for a real button; the owner has to stop the routine and cancel
// the button's tween. A null button ends it after the first delay. Waits and tweens both ignore
// the time scale, so they keep step while the game is paused.
hl::Routine EnuPulseButton(hl::GameObject* button) {
    co_await hl::WaitForSecondsRealtime(PulseStartDelay);
    while (button) {
        hl::GameObject* b = button;
        // Scale returns at once and the shrink hangs on its completion. The callback captures the
        // pointer by value, so it does not reach into the routine's frame, which may be gone by
        // then.
        hl::Tween::Scale(*b, PulseScale, PulseUpSeconds)
            .SetEase(hl::Ease::InOutQuad)
            .SetIgnoreTimeScale()
            .OnComplete([b] { hl::Tween::Scale(*b, {1, 1, 1}, PulseDownSeconds).SetEase(hl::Ease::OutElastic).SetIgnoreTimeScale(); });
        co_await hl::WaitForSecondsRealtime(PulseRestSeconds);
    }
}

// ---- free coins ----

void KSUIResultLureCoinFreeContainer::Bind(hl::FieldBinder& f) {
    f("coinAmountText", coinAmountText);
    f("coinFocusEffectBg", coinFocusEffectBg);
    f("btnFgGameObj", btnFgGameObj);
    f("btnImg", btnImg);
    f("btnText", btnText);
}

// The object starts switched off, and its own Show turns it on when this lure is the chosen one.
void KSUIResultLureCoinFreeContainer::Create() { gameObject().SetActive(false); }

void KSUIResultLureCoinFreeContainer::Show() {
    gameObject().SetActive(true);
    // Without a data manager the play count is 0, which selects the higher range of 0.2 to 0.5.
    const int plays = KSDataManager::Instance ? KSDataManager::Instance->playCountAllTime() : 0;
    const float x = hl::Random::Range(KSLureRules::CoinFreeDrawMin(plays), KSLureRules::CoinFreeDrawMax(plays));
    // The amount is fixed here and kept, so the tap pays exactly what the label promised.
    addCoinCount = KSLureRules::CoinFreeAmount(x);
    if (coinAmountText) coinAmountText->SetText("+ " + std::to_string(addCoinCount));
    if (coinFocusEffectBg) coinFocusEffectBg->Show();
    // The cover object doubles as the "already taken" flag that OnClickGetCoin reads, so a new
    // Show must clear it.
    if (btnFgGameObj) btnFgGameObj->SetActive(false);
    // Stopping by name first restarts the blink interval and keeps a repeated Show from leaving an
    // older blink running, which would swap the colours back out of turn.
    StopRoutine("EnuFocus");
    StartRoutine(EnuFocus(), "EnuFocus");
}

hl::Routine KSUIResultLureCoinFreeContainer::EnuFocus() {
    while (true) {
        co_await hl::WaitForSecondsRealtime(KSUILureBlink::Interval);
        KSUILureBlink::Swap(btnImg, btnText);
    }
}

// Pays out once per Show. The cover goes on before the coins are added, so a second tap ends in
// the warning sound.
void KSUIResultLureCoinFreeContainer::OnClickGetCoin() {
    if (btnFgGameObj && btnFgGameObj->activeSelf()) {
        PlayClickWarning();
        return;
    }
    StopRoutine("EnuFocus");
    if (btnFgGameObj) btnFgGameObj->SetActive(true);  // taken once
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundBuyCoin();
    KSDataManager* data = KSDataManager::Instance;
    if (!data) return;
    data->AddCoin(addCoinCount, "lure");
    // The balance is read after AddCoin, so the counter gets the new total together with the gain
    // that led to it.
    if (KSUINaviCoinContainer::Instance) KSUINaviCoinContainer::Instance->SetCoinCount(data->GetCurrCoin(), addCoinCount);
}

void KSUIResultLureCoinFreeContainer::Hide() {
    StopRoutine("EnuFocus");
    if (coinFocusEffectBg) coinFocusEffectBg->Hide();
    gameObject().SetActive(false);
}

// ---- rate ----

void KSUIResultLureRateContainer::Bind(hl::FieldBinder& f) {
    f("starContainerTrans", starContainerTrans);
    f("rateBtnObj", rateBtnObj);
}

// Looks up "Star 0" to "Star 4" by name. A missing one leaves a null in its slot, which the loops
// below skip, so the remaining stars keep their index and their timing.
void KSUIResultLureRateContainer::Create() {
    for (int i = 0; i < StarCount; ++i) {
        hl::Transform* star = starContainerTrans ? starContainerTrans->Find("Star " + std::to_string(i)) : nullptr;
        arrStarObj[static_cast<std::size_t>(i)] = star ? &star->gameObject() : nullptr;
    }
    gameObject().SetActive(false);
}

// Star i starts to grow after i times 0.5 s and takes 1 s, so the fifth begins at 2 s and is full
// at 3 s. All stars are set to zero scale first, since a delayed tween would otherwise leave them
// visible while they wait.
void KSUIResultLureRateContainer::Show() {
    gameObject().SetActive(true);
    // The next request comes ten plays later, whether or not the player taps.
    if (KSDataManager::Instance) KSDataManager::Instance->AddRequestLureRatePlayCount(RequestDelayPlayCount);
    for (int i = 0; i < StarCount; ++i) {
        hl::GameObject* star = arrStarObj[static_cast<std::size_t>(i)];
        if (!star) continue;
        star->transform().SetLocalScale({0, 0, 0});
        hl::Tween::Scale(*star, StarShownScale, StarAniStartDuration)
            .SetEase(hl::Ease::OutElastic)
            .SetIgnoreTimeScale()
            .SetDelay(static_cast<float>(i) * StarAniStartDelay);
    }
    // Hide may have cancelled a pulse halfway, so the button goes back to its normal size here.
    if (rateBtnObj) rateBtnObj->transform().SetLocalScale({1, 1, 1});
    StopRoutine("EnuStarPingPong");
    StopRoutine("EnuFocusBtn");
    StartRoutine(EnuStarPingPong(), "EnuStarPingPong");
    StartRoutine(EnuFocusBtn(), "EnuFocusBtn");
}

// Waits 2.5 s, then starts one star each 0.5 s. Star i has finished growing at 1 + 0.5i seconds
// and begins to pulse at 2.5 + 0.5i, so the two animations stay 1.5 s apart. Shortening the first
// wait or lengthening the growth eats into that gap.
hl::Routine KSUIResultLureRateContainer::EnuStarPingPong() {
    co_await hl::WaitForSecondsRealtime(StarAniStartDelay * StarCount);
    for (hl::GameObject* star : arrStarObj) {
        if (star) {
            // Two scale tweens on one star would fight over its size, so the old one ends before
            // the endless one starts.
            hl::Tween::Cancel(*star);
            hl::Tween::Scale(*star, StarPulseScale, StarAniPingPongDuration)
                .SetEase(hl::Ease::InOutQuad)
                .SetIgnoreTimeScale()
                .SetLoopPingPong(-1);
        }
        // The wait stands outside the null check, so a missing star leaves a gap in the wave
        // instead of shifting the stars after it.
        co_await hl::WaitForSecondsRealtime(StarAniPingPongDuration);
    }
}

// Runs the shared pulse under this widget's own routine name, which is what Hide uses to stop it.
hl::Routine KSUIResultLureRateContainer::EnuFocusBtn() { co_await EnuPulseButton(rateBtnObj); }

void KSUIResultLureRateContainer::OnClickRate() {
    PlayClickNormal();
    // Stores the play count at the moment of the tap, before the store page takes the player out
    // of the game.
    if (KSDataManager::Instance) KSDataManager::Instance->SetRequestLureRate(KSDataManager::Instance->playCountAllTime());
    hl::Application::OpenURL(KSPromotionSettings::Get().thisGameStoreUrl);
}

// Stopping the routines does not end tweens they have already started, and the star pulses loop
// without end, so both have to be stopped.
void KSUIResultLureRateContainer::Hide() {
    StopRoutine("EnuFocusBtn");
    StopRoutine("EnuStarPingPong");
    if (rateBtnObj) hl::Tween::Cancel(*rateBtnObj);
    for (hl::GameObject* star : arrStarObj)
        if (star) hl::Tween::Cancel(*star);
    gameObject().SetActive(false);
}

// ---- remove ads ----

void KSUIResultLureRemoveAdsContainer::Bind(hl::FieldBinder& f) {
    f("btnImg", btnImg);
    f("priceText", priceText);
    f("btnFgGameObj", btnFgGameObj);
}

void KSUIResultLureRemoveAdsContainer::Create() { gameObject().SetActive(false); }

void KSUIResultLureRemoveAdsContainer::Show() {
    gameObject().SetActive(true);
    // Fills currLanguage as well as the price, so it must come before EnuUpdateLocalize starts,
    // which is given that language to compare with.
    UpdatePrice();
    if (btnFgGameObj) btnFgGameObj->SetActive(false);
    StopRoutine("EnuFocus");
    StopRoutine("EnuUpdateLocalize");
    StartRoutine(EnuFocus(), "EnuFocus");
    StartRoutine(EnuUpdateLocalize(), "EnuUpdateLocalize");
}

// Language and price text are updated together; RefreshOnLanguageChange calls this again through
// the callback, and currLanguage then matches what is on the button.
void KSUIResultLureRemoveAdsContainer::UpdatePrice() {
    currLanguage = hl::Localization::currentLanguage();
    if (priceText) priceText->SetText(PriceOr(KSIAPManager::ProductID_NoADs, std::string(FallbackNoAdsPrice)));
}

hl::Routine KSUIResultLureRemoveAdsContainer::EnuFocus() {
    while (true) {
        co_await hl::WaitForSecondsRealtime(KSUILureBlink::Interval);
        KSUILureBlink::Swap(btnImg, priceText);
    }
}

hl::Routine KSUIResultLureRemoveAdsContainer::EnuUpdateLocalize() {
    return RefreshOnLanguageChange(currLanguage, [this] { UpdatePrice(); });
}

// BuyNoADs hands no result back to this widget, so the outcome is read from the data manager twice
// a second. A purchase that is not completed keeps the routine waiting until Hide stops it.
hl::Routine KSUIResultLureRemoveAdsContainer::EnuCheckBuy() {
    while (true) {
        co_await hl::WaitForSecondsRealtime(CheckBuySeconds);
        if (KSDataManager::Instance && KSDataManager::Instance->HasBuyIAPNOADS()) {
            if (btnFgGameObj) btnFgGameObj->SetActive(true);
            co_return;
        }
    }
}

void KSUIResultLureRemoveAdsContainer::OnClickBuyIAP() {
    if (KSDataManager::Instance && KSDataManager::Instance->HasBuyIAPNOADS()) {
        PlayClickWarning();
        return;
    }
    // The blink stops for good until the next Show. A repeated tap restarts the check instead of
    // adding another one beside it.
    StopRoutine("EnuFocus");
    StopRoutine("EnuCheckBuy");
    StartRoutine(EnuCheckBuy(), "EnuCheckBuy");
    PlayClickNormal();
    // The waiting screen goes up before the purchase call, so it already covers the buttons when
    // the purchase begins.
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->ShowIAPWaiting();
    if (KSIAPManager::Instance) KSIAPManager::Instance->BuyNoADs();
}

void KSUIResultLureRemoveAdsContainer::Hide() {
    StopRoutine("EnuFocus");
    StopRoutine("EnuUpdateLocalize");
    // This routine is started by a tap and not by Show, but it must not outlive the widget either.
    StopRoutine("EnuCheckBuy");
    gameObject().SetActive(false);
}

// ---- coin pack ----

void KSUIResultLureIAPCoinContainer::Bind(hl::FieldBinder& f) {
    f("coinSprite_01", coinSprite_01);
    f("coinSprite_03", coinSprite_03);
    f("coinSprite_06", coinSprite_06);
    f("coinImg", coinImg);
    f("coinAmountText", coinAmountText);
    f("coinFocusEffectBg", coinFocusEffectBg);
    f("btnImg", btnImg);
    f("priceText", priceText);
}

void KSUIResultLureIAPCoinContainer::Create() { gameObject().SetActive(false); }

void KSUIResultLureIAPCoinContainer::Show() {
    gameObject().SetActive(true);
    const int first = hl::Random::Range(0, 100);
    // The second draw is made only when the first one passed over the small pack.
    const int second = first <= 30 ? 0 : hl::Random::Range(0, 100);
    // The returned offer sets tier and product id together; picture, coin amount, price and the
    // later purchase all come from this one pair, so they agree.
    const CoinPackOffer offer = OfferOfTier(KSLureRules::CoinPackTier(first, second));
    iAPTier = offer.tier;
    productId = std::string(offer.productId);
    if (coinImg) coinImg->sprite = iAPTier == 1 ? coinSprite_01 : iAPTier == 3 ? coinSprite_03 : coinSprite_06;
    if (coinAmountText) coinAmountText->SetText("+ " + hl::Localization::FormatGrouped(KSIAPManager::CoinCountOf(productId)));
    if (coinFocusEffectBg) coinFocusEffectBg->Show();
    // Needs productId and iAPTier from above: the first finds the store price, the second the
    // fallback.
    UpdatePrice();
    StopRoutine("EnuFocus");
    StopRoutine("EnuUpdateLocalize");
    StartRoutine(EnuFocus(), "EnuFocus");
    StartRoutine(EnuUpdateLocalize(), "EnuUpdateLocalize");
}

void KSUIResultLureIAPCoinContainer::UpdatePrice() {
    currLanguage = hl::Localization::currentLanguage();
    if (priceText) priceText->SetText(PriceOr(productId, FallbackCoinPackPrice(iAPTier)));
}

hl::Routine KSUIResultLureIAPCoinContainer::EnuFocus() {
    while (true) {
        co_await hl::WaitForSecondsRealtime(KSUILureBlink::Interval);
        KSUILureBlink::Swap(btnImg, priceText);
    }
}

hl::Routine KSUIResultLureIAPCoinContainer::EnuUpdateLocalize() {
    return RefreshOnLanguageChange(currLanguage, [this] { UpdatePrice(); });
}

// There is no check for an earlier purchase, as the remove-ads button has, because a coin pack is
// consumable and can be bought again.
void KSUIResultLureIAPCoinContainer::OnClickBuyIAP() {
    StopRoutine("EnuFocus");
    PlayClickNormal();
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->ShowIAPWaiting();
    if (KSIAPManager::Instance) KSIAPManager::Instance->BuyCounsumableItem(productId);
}

void KSUIResultLureIAPCoinContainer::Hide() {
    StopRoutine("EnuFocus");
    StopRoutine("EnuUpdateLocalize");
    if (coinFocusEffectBg) coinFocusEffectBg->Hide();
    gameObject().SetActive(false);
}

// ---- cross promotion ----

void KSUIResultLureCrossPromoContainer::Bind(hl::FieldBinder& f) {
    f("landscapeMaskRectTrans", landscapeMaskRectTrans);
    f("landscapContainerRectTrans", landscapContainerRectTrans);
    f("landscape_L_RawImg", landscape_L_RawImg);
    f("landscape_R_RawImg", landscape_R_RawImg);
    f("appIconRawImg", appIconRawImg);
    f("appTitleLocalize", appTitleLocalize);
    f("appDescLocalize", appDescLocalize);
    f("downloadBtnObj", downloadBtnObj);
}

// The mask is measured once, after a forced layout pass so that its size is up to date, and before
// the object is switched off. The ratio is height over width; a mask without width gets 0.5, the
// shape of a 2:1 picture.
void KSUIResultLureCrossPromoContainer::Create() {
    if (landscapeMaskRectTrans) {
        hl::EventSystem::LayoutAll();
        const hl::Vector2 mask = landscapeMaskRectTrans->size();
        vec2LandscapeImgSize = mask;
        landscapeMaskRatio = mask.x > 0 ? mask.y / mask.x : 0.5f;
    }
    gameObject().SetActive(false);
}

void KSUIResultLureCrossPromoContainer::Show() {
    gameObject().SetActive(true);
    if (downloadBtnObj) downloadBtnObj->transform().SetLocalScale({1, 1, 1});
    KSCrossPromoManager* promo = KSCrossPromoManager::Instance;
    // The type is asked for once per Show and kept, so the pictures, the texts and the download
    // link belong to the same app.
    crossPromoType = promo ? promo->GetNextCrossPromoType() : KSCrossPromoType::None;
    auto left = promo ? promo->GetLandscapeTextureLeft(crossPromoType) : nullptr;
    auto right = promo ? promo->GetLandscapeTextureRight(crossPromoType) : nullptr;
    auto icon = promo ? promo->GetAppIconTexture(crossPromoType) : nullptr;
    if (landscape_L_RawImg) landscape_L_RawImg->texture = left;
    if (landscape_R_RawImg) landscape_R_RawImg->texture = right;
    if (appIconRawImg) appIconRawImg->texture = icon;
    // All three pictures are needed. This exit comes before any routine starts, so a missing
    // picture leaves nothing running.
    if (!left || !right || !icon) {
        Hide();  // the lure area stays empty
        return;
    }
    // The strip of two 2:1 pictures covers the mask.
    hl::Vector2 strip = vec2LandscapeImgSize;
    // Keeps one side of the mask and enlarges the other. A mask of 800 by 300 has ratio 0.375, so
    // the strip becomes 800 by 400; one of 800 by 600 has ratio 0.75 and gives 1200 by 600. The
    // overhang lies outside the mask.
    if (landscapeMaskRatio < 0.5f) strip.y = vec2LandscapeImgSize.x * 0.5f;
    else strip.x = vec2LandscapeImgSize.y * 2.0f;
    if (landscapContainerRectTrans) landscapContainerRectTrans->sizeDelta = strip;
    const std::string name(ToString(crossPromoType));
    if (appTitleLocalize) appTitleLocalize->SetTerm("CrossPromo/" + name + " Title");
    if (appDescLocalize) appDescLocalize->SetTerm("CrossPromo/" + name + " Desc");
    StopRoutine("EnuCheckAd");
    StopRoutine("EnuFocusBtn");
    StartRoutine(EnuCheckAd(), "EnuCheckAd");
    StartRoutine(EnuFocusBtn(), "EnuFocusBtn");
}

// Looks once a frame, because an advert can become ready long after this widget came on.
hl::Routine KSUIResultLureCrossPromoContainer::EnuCheckAd() {
    while (true) {
        // A real advert takes precedence over cross promotion.
        const bool mrec = KSADMRecManager::Instance && KSADMRecManager::Instance->IsShown();
        const bool banner = KSADBannerManager::Instance && KSADBannerManager::Instance->needShowNow;
        if (mrec || banner) {
            // Hide stops this very routine by name, so nothing but the return may follow it.
            Hide();
            co_return;
        }
        co_await hl::NextFrame();
    }
}

hl::Routine KSUIResultLureCrossPromoContainer::EnuFocusBtn() { co_await EnuPulseButton(downloadBtnObj); }

void KSUIResultLureCrossPromoContainer::OnClickDownload() {
    PlayClickNormal();
    // The click is reported before the link opens and the player leaves the game.
    if (KSAnalyticsManager::Instance) KSAnalyticsManager::Instance->AdCrossPromoClick(ToString(crossPromoType));
    if (KSCrossPromoManager::Instance) hl::Application::OpenURL(KSCrossPromoManager::Instance->GetDownloadUrl(crossPromoType));
}

void KSUIResultLureCrossPromoContainer::Hide() {
    StopRoutine("EnuCheckAd");
    StopRoutine("EnuFocusBtn");
    if (downloadBtnObj) hl::Tween::Cancel(*downloadBtnObj);
    gameObject().SetActive(false);
}

// ---- the area ----

void KSUIResultLureContainer::Bind(hl::FieldBinder& f) {
    f("crossPromoContainer", crossPromoContainer);
    f("bigShareBtn", bigShareBtn);
    f("coinFreeContainer", coinFreeContainer);
    f("removeAdsContainer", removeAdsContainer);
    f("iAPCoinContainer", iAPCoinContainer);
    f("leaderboardContainer", leaderboardContainer);
    f("rateContainer", rateContainer);
}

// Sets up all widgets, not just the chosen one, because the lure is not read until Show. Each must
// have been through Create before its first Show.
void KSUIResultLureContainer::Create() {
    canvasGroup = GetComponent<hl::CanvasGroup>();
    if (canvasGroup) canvasGroup->alpha = 0;
    if (crossPromoContainer) crossPromoContainer->Create();
    if (bigShareBtn) bigShareBtn->Create();
    if (coinFreeContainer) coinFreeContainer->Create();
    if (removeAdsContainer) removeAdsContainer->Create();
    if (iAPCoinContainer) iAPCoinContainer->Create();
    if (leaderboardContainer) leaderboardContainer->Create();
    if (rateContainer) rateContainer->Create();
}

// Keeps the area invisible from the start of the result state until the panel reaches its lure
// step and calls Show.
void KSUIResultLureContainer::StartResultBeginState() {
    if (canvasGroup) canvasGroup->alpha = 0;
}

void KSUIResultLureContainer::Show() {
    hl::CanvasGroup* group = canvasGroup;
    if (group) group->alpha = 0;
    // The callback holds the group pointer itself. The tween belongs to this game object, which
    // lets Hide cancel it.
    hl::Tween::Value(gameObject(), 0.0f, 1.0f, ContainerFadeSeconds).OnUpdate([group](float v) {
        if (group) group->alpha = v;
    });
    const KSResultLureType lure = KSGameManager::Instance ? KSGameManager::Instance->lureType : KSResultLureType::None;
    HL_TRACE("lure", {{"action", "show"}, {"lure", std::string(ToString(lure))}});
    switch (lure) {
        case KSResultLureType::Share: if (bigShareBtn) bigShareBtn->Show(); break;
        case KSResultLureType::CoinFree: if (coinFreeContainer) coinFreeContainer->Show(); break;
        case KSResultLureType::Leaderboard: if (leaderboardContainer) leaderboardContainer->Show(); break;
        case KSResultLureType::Rate: if (rateContainer) rateContainer->Show(); break;
        case KSResultLureType::IAPRemoveAds: if (removeAdsContainer) removeAdsContainer->Show(); break;
        case KSResultLureType::IAPCoin: if (iAPCoinContainer) iAPCoinContainer->Show(); break;
        case KSResultLureType::CrossPromo: if (crossPromoContainer) crossPromoContainer->Show(); break;
        // None and the advert lures have no widget, so the area fades in empty.
        default: break;
    }
}

void KSUIResultLureContainer::Hide() {
    // The fade has to end before alpha is set to 0, or its next update would make the area visible
    // again.
    hl::Tween::Cancel(gameObject());
    if (canvasGroup) canvasGroup->alpha = 0;
    // The lure type is read afresh here; if it had changed since Show, the widget on screen would
    // keep running and another would be hidden in its place.
    const KSResultLureType lure = KSGameManager::Instance ? KSGameManager::Instance->lureType : KSResultLureType::None;
    switch (lure) {
        case KSResultLureType::Share: if (bigShareBtn) bigShareBtn->Hide(); break;
        case KSResultLureType::CoinFree: if (coinFreeContainer) coinFreeContainer->Hide(); break;
        case KSResultLureType::Leaderboard: if (leaderboardContainer) leaderboardContainer->Hide(); break;
        case KSResultLureType::Rate: if (rateContainer) rateContainer->Hide(); break;
        case KSResultLureType::IAPRemoveAds: if (removeAdsContainer) removeAdsContainer->Hide(); break;
        case KSResultLureType::IAPCoin: if (iAPCoinContainer) iAPCoinContainer->Hide(); break;
        case KSResultLureType::CrossPromo: if (crossPromoContainer) crossPromoContainer->Hide(); break;
        default: break;
    }
}

// The two lures without an entry here, share and leaderboard, are registered with the result
// panel's components. Tap handlers are listed by class and method, since two classes have an
// OnClickBuyIAP.
HL_REGISTER_COMPONENT(KSUIResultLureContainer);
HL_REGISTER_COMPONENT(KSUIResultLureCoinFreeContainer);
HL_REGISTER_COMPONENT(KSUIResultLureRateContainer);
HL_REGISTER_COMPONENT(KSUIResultLureRemoveAdsContainer);
HL_REGISTER_COMPONENT(KSUIResultLureIAPCoinContainer);
HL_REGISTER_COMPONENT(KSUIResultLureCrossPromoContainer);
HL_REGISTER_UI_METHOD(KSUIResultLureCoinFreeContainer, OnClickGetCoin);
HL_REGISTER_UI_METHOD(KSUIResultLureRateContainer, OnClickRate);
HL_REGISTER_UI_METHOD(KSUIResultLureRemoveAdsContainer, OnClickBuyIAP);
HL_REGISTER_UI_METHOD(KSUIResultLureIAPCoinContainer, OnClickBuyIAP);
HL_REGISTER_UI_METHOD(KSUIResultLureCrossPromoContainer, OnClickDownload);

}  // namespace game
