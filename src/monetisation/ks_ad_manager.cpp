/*
 * Translates the game's state changes into orders for the format managers. Entering home may raise
 * the banner and then open the sudden reward or request an interstitial; starting play takes the
 * banner down, and the result states follow the lure chosen by the game manager. Any format
 * manager may be absent, for instance after remove-ads was bought, so each is tested before use.
 */
#include "monetisation/ks_ad_manager.h"

#include "data/ks_data_manager.h"
#include "game/ks_game_manager.h"
#include "monetisation/ks_ad_format_managers.h"
#include "monetisation/ks_ad_networks.h"
#include "ui/screens/ks_ui_home_panel.h"

namespace game {

namespace {
// Without a data manager this answers false, which counts as adverts allowed.
bool NoAdsBought() { return KSDataManager::Instance && KSDataManager::Instance->HasBuyIAPNOADS(); }
KSResultLureType Lure() { return KSGameManager::Instance ? KSGameManager::Instance->lureType : KSResultLureType::None; }
}  // namespace

KSHomeAdChoice KSADManager::ChooseHomeAd(const KSHomeAdInputs& in, hl::Function<int()> draw) {
    // The draw comes last, so a random number is used up only when the other conditions hold. The
    // limit is inclusive: a limit of N lets N + 1 of the 100 possible draws through. A failed draw
    // falls through to the interstitial test.
    if (in.canOpenSuddenReward && in.rewardVideoHasAd && in.playCountThisSession > MinSessionPlayCountForSuddenReward &&
        draw() <= SuddenRewardMaxDraw)
        return KSHomeAdChoice::SuddenReward;
    if (!in.hasBuyNoAds && in.playCountAllTime > MinPlayCountForInterstitial && in.hasInterstitialManager)
        return KSHomeAdChoice::Interstitial;
    return KSHomeAdChoice::Nothing;
}

void KSADManager::Create() {
    if (NoAdsBought()) return;
    gameObject().AddComponent<KSADBannerManager>();
    gameObject().AddComponent<KSADMRecManager>();
    gameObject().AddComponent<KSADInterstitialManager>();
}

void KSADManager::EnablePersonalizedAds() {
    if (KSADMainNetwork::Instance) KSADMainNetwork::Instance->EnablePersonalizedAds();
    if (KSADAltNetwork::Instance) KSADAltNetwork::Instance->EnablePersonalizedAds();
}

void KSADManager::DisablePersonalizedAds() {
    if (KSADMainNetwork::Instance) KSADMainNetwork::Instance->DisablePersonalizedAds();
    if (KSADAltNetwork::Instance) KSADAltNetwork::Instance->DisablePersonalizedAds();
}

void KSADManager::StartHomeBeginState() {
    KSDataManager* data = KSDataManager::Instance;
    // The purchase is tested again because it can happen after Create has already added the banner
    // manager.
    if (!data || data->playCountAllTime() <= MinPlayCountForBanner || NoAdsBought() || !KSADBannerManager::Instance) return;
    KSADBannerManager::Instance->ShowAd(KSAdPlacement::Always, 0);
}

void KSADManager::StartHomeState() {
    KSDataManager* data = KSDataManager::Instance;
    if (!data) return;
    KSHomeAdInputs in;
    // Besides answering, HasAd leaves the rewarded rotation on an adapter that has a video, ready
    // for a following ShowAd.
    in.rewardVideoHasAd = KSADRewardVideoManager::Instance && KSADRewardVideoManager::Instance->HasAd();
    in.canOpenSuddenReward = static_cast<bool>(openSuddenReward);
    in.playCountAllTime = data->playCountAllTime();
    in.playCountThisSession = data->playCountThisSession();
    in.hasBuyNoAds = NoAdsBought();
    in.hasInterstitialManager = KSADInterstitialManager::Instance != nullptr;
    switch (ChooseHomeAd(in, [] { return hl::Random::Range(0, 100); })) {
        case KSHomeAdChoice::SuddenReward:
            // ChooseHomeAd returns this choice only when canOpenSuddenReward is true, so the
            // function is set here.
            openSuddenReward();
            if (KSUIHomePanel::Instance) KSUIHomePanel::Instance->Hide(false);
            break;
        // The choice already proved that the manager exists. ShowIfAvailable may still refuse, but
        // the home visit then counts as one request.
        case KSHomeAdChoice::Interstitial: KSADInterstitialManager::Instance->ShowIfAvailable(KSAdPlacement::Home); break;
        case KSHomeAdChoice::Nothing: break;
    }
}

void KSADManager::StartPlayBeginState() {
    // This also withdraws the wish, so a pending retry cannot bring the banner back during play.
    if (KSADBannerManager::Instance) KSADBannerManager::Instance->HideAd(false);
}

void KSADManager::StartPlayEndState() {
    if (!KSADBannerManager::Instance) return;
    const KSResultLureType lure = Lure();
    if (lure == KSResultLureType::Rate || lure == KSResultLureType::CrossPromo || lure == KSResultLureType::MRec)
        KSADBannerManager::Instance->HideAd(false);
}

void KSADManager::StartResultState() {
    // The lure is MRec only while the medium-rectangle manager exists; a removal meanwhile is guarded.
    if (Lure() == KSResultLureType::MRec && KSADMRecManager::Instance)
        KSADMRecManager::Instance->ShowAd(KSAdPlacement::Result, 0);
}

void KSADManager::StartResultEndState() {
    // Hiding clears the wish too, so a rectangle that loads after the result screen is left gets
    // hidden on arrival.
    if (Lure() == KSResultLureType::MRec && KSADMRecManager::Instance) KSADMRecManager::Instance->HideAd(false);
}

// Only interstitials and rewarded videos count; a visible banner or rectangle leaves the answer
// false.
bool KSADManager::OnClickBack() {
    return (KSADInterstitialManager::Instance && KSADInterstitialManager::Instance->isShown()) ||
           (KSADRewardVideoManager::Instance && KSADRewardVideoManager::Instance->isShown());
}

HL_REGISTER_COMPONENT(KSADManager);

}  // namespace game
