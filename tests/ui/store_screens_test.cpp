// The shop, remove-ads and sudden-reward screens, the result lures and cross promotion: prices and
// their fallbacks, language changes, covers and warning clicks, the rules with draws, and which lure
// widget each lure kind shows.
#include <fstream>

#include "../game/spine_fixture.h"
#include "monetisation/ks_ad_format_managers.h"
#include "monetisation/ks_cross_promo_manager.h"
#include "monetisation/ks_iap_manager.h"
#include "platform/engine/ui.h"
#include "platform/localization.h"
#include "runtime/headless/script.h"
#include "ui/ks_ui_common.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_navi.h"
#include "ui/ks_ui_screen_block_btn.h"
#include "ui/screens/ks_ui_home_panel.h"
#include "ui/screens/ks_ui_result_lure.h"
#include "ui/screens/ks_ui_result_panel.h"
#include "ui/screens/ks_ui_settings_panel.h"
#include "ui/screens/ks_ui_shop_panel.h"

namespace game::test {
namespace {

// A store that never answers: every price is a fallback.
class SilentBilling : public hl::BillingService {
public:
    // Left empty so that no products ever arrive; the price checks below rely on GetProduct()
    // staying null for the whole test.
    void RequestProducts() override {}
    const hl::StoreProduct* GetProduct(std::string_view) const override { return nullptr; }
    // Only the remove-ads id can count as owned, and only once a test sets noAdsOwned. Coin packs
    // therefore read as not bought in every test.
    bool IsPurchased(std::string_view id) const override { return noAdsOwned && id == KSIAPManager::ProductID_NoADs; }
    // Records the id and reports nothing back. A test that needs a finished purchase has to build
    // the transaction and hand it to KSIAPManager itself.
    void Purchase(std::string_view id) override { purchases.emplace_back(id); }
    void RestorePurchases() override {}
    void DeliverUnfinished() override {}
    std::vector<std::string> purchases;
    bool noAdsOwned = false;
};

// Runs the launched game against the silent store and a fake video service. Tests press buttons by
// their scene path, let simulated time pass with RunFor(), then read the panels' texts and active
// flags, while the purchases and videos lists show what the game asked for.
class StoreScreensTest : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        // The fake store and the video hooks go in before Launch(), so the launch and the first
        // second already run against them.
        hl::BillingService::SetCurrent(&billing);
        // The hook reads videoReady at each call, so a test can make a video available halfway
        // through by changing the flag.
        KSRewardVideoService::hasAd = [this] { return videoReady; };
        // Logs the request as placement/reward, for example "Shop/ShopCoin", and returns. No
        // reward or closing is reported, so whatever the game puts up for the length of a video
        // stays until the test takes it down.
        KSRewardVideoService::showAd = [this](KSAdPlacement p, KSAdRewardType r) {
            videos.push_back(std::string(ToString(p)) + "/" + std::string(ToString(r)));
        };
        // Lets a script name a UI object by path: the click is sent to the centre of that object
        // on the screen.
        hl::ScriptPlayer::SetClickResolver([](const std::string& path) { return hl::UiScreenCentreOf(path); });
        Launch();
        RunFor(1.0);
    }
    // The video hooks are static and capture this fixture, so they must be cleared before it goes
    // away. The store is taken out only after the base TearDown(), so anything that runs there
    // still finds one; billing is a member and outlives this call.
    void TearDown() override {
        KSRewardVideoService::hasAd = nullptr;
        KSRewardVideoService::showAd = nullptr;
        hl::ScriptPlayer::SetClickResolver(nullptr);
        SpineTest::TearDown();
        hl::BillingService::SetCurrent(nullptr);
    }
    // Presses through the same script player as a scripted run, then steps one frame. The time in
    // the script is rounded to six decimals and may land just after now, so the player is updated
    // a millisecond ahead to make the click due. A parse error leaves only this helper, not the
    // calling test.
    void Click(const std::string& path) {
        std::string error;
        auto actions = hl::ParseScript("t=" + std::to_string(now) + " click " + path, error);
        ASSERT_TRUE(actions) << error;
        hl::ScriptPlayer player(std::move(*actions));
        player.Update(now + 1e-3, *engine);
        Step();
    }
    // The path is relative to the given component. A missing object and an object with no Text
    // both give "<missing>", so a wrong path fails as a readable mismatch instead of a null
    // access.
    static std::string TextAt(hl::Component& from, std::string_view path) {
        hl::Transform* t = from.transform().Find(path);
        auto* text = t ? t->gameObject().GetComponent<hl::Text>() : nullptr;
        return text ? text->GetText() : "<missing>";
    }
    // Looks at the whole parent chain, so an object under a hidden parent counts as inactive. A
    // path that is not found is also false; the shop test sees the same cover path as true first,
    // so its later false means hidden.
    static bool ActiveAt(hl::Component& from, std::string_view path) {
        hl::Transform* t = from.transform().Find(path);
        return t && t->gameObject().activeInHierarchy();
    }
    SilentBilling billing;
    bool videoReady = false;
    std::vector<std::string> videos;
};

TEST_F(StoreScreensTest, ShopShowsFallbackPricesFollowsTheLanguageAndSwapsTheBarsShopButton) {
    // Taken before the shop opens, because the bar switches this button off while the shop is up
    // and on again when it closes.
    KSUINaviShopBtn* shopBtn = KSUINaviCoinContainer::Instance->shopBtn();
    ASSERT_NE(shopBtn, nullptr);
    Click("Main/UI/Navi Container/Coin Container/Shop Btn");
    RunFor(0.5);
    auto& shop = *KSUIShopPanel::Instance;
    ASSERT_TRUE(shop.isShown());
    EXPECT_EQ(TextAt(shop, "Buy Coin Container/IAP Btn 1/Buy Btn/Text"), "$0.99");
    EXPECT_EQ(TextAt(shop, "Buy Coin Container/IAP Btn 3/Buy Btn/Text"), "$2.99");
    EXPECT_EQ(TextAt(shop, "Buy Coin Container/IAP Btn 6/Buy Btn/Text"), "$5.99");
    EXPECT_EQ(TextAt(shop, "Buy Coin Container/IAP Btn 6/Coin Count"), "+ 10,000");
    EXPECT_FALSE(shopBtn->gameObject().activeSelf());

    // A price the store gives later shows after a language change, within a second.
    hl::Preferences::SetString(KSIAPManager::ProductID_Coin01, "0,99 €");
    // GetProduct() still returns null here, so the new text can only come from the preference
    // stored under the product id. It is shown as stored, with its own comma and currency sign.
    ASSERT_TRUE(hl::Localization::SetCurrentLanguage("German"));
    // Just over the second the refresh may take; the wait for the video cover further down has the
    // same margin.
    RunFor(1.1);
    EXPECT_EQ(TextAt(shop, "Buy Coin Container/IAP Btn 1/Buy Btn/Text"), "0,99 €");

    // Free coins: no video, the cover stays and a tap is refused; a ready video lifts it within a second.
    EXPECT_TRUE(ActiveAt(shop, "Reward Video Btn/Fg"));
    Click("Main/UI/Shop Panel/Reward Video Btn");
    EXPECT_TRUE(videos.empty());
    videoReady = true;
    RunFor(1.1);
    EXPECT_FALSE(ActiveAt(shop, "Reward Video Btn/Fg"));
    // videoReady stays true through this tap, so the cover that is back right after it comes from
    // the tap and not from a lack of videos.
    Click("Main/UI/Shop Panel/Reward Video Btn");
    EXPECT_EQ(videos, std::vector<std::string>{"Shop/ShopCoin"});
    EXPECT_TRUE(ActiveAt(shop, "Reward Video Btn/Fg"));
    EXPECT_TRUE(KSUIScreenBlockBtn::Instance->isShown());
    KSUIScreenBlockBtn::Instance->Hide();  // the video has closed

    Click("Main/UI/Shop Panel/Buy Coin Container/IAP Btn 3/Buy Btn");
    // The whole list is compared, so this also proves that the earlier taps in the shop bought
    // nothing and that one press sends one request.
    EXPECT_EQ(billing.purchases, std::vector<std::string>{"skylet.coin03"});
    gm()->BackNavigation();
    RunFor(0.5);
    EXPECT_FALSE(shop.isShown());
    EXPECT_TRUE(shopBtn->gameObject().activeSelf());
}

TEST_F(StoreScreensTest, RemoveAdsScreenClosesByBackNavigationOnceBought) {
    RunFor(2.0);  // the home menu has grown in
    Click("Main/UI/Home Panel/Menu/No Ads Btn");
    RunFor(0.5);
    auto& panel = *KSUIRemoveAdsPanel::Instance;
    ASSERT_TRUE(panel.isShown());
    EXPECT_EQ(panel.priceText->GetText(), "$1.99");
    Click("Main/UI/Remove Ads Panel/Buy Btn");
    EXPECT_EQ(billing.purchases, std::vector<std::string>{"skylet.noads"});
    // Stands in for the store's answer, since the fake only noted the request. The transaction is
    // a local passed by address, so it is valid just for the duration of the call.
    hl::StoreTransaction t;
    t.transactionId = "n-1";
    t.productIdentifier = "skylet.noads";
    t.state = hl::StoreTransactionState::Purchased;
    t.verificationState = hl::StoreVerificationState::Success;
    KSIAPManager::Instance->OnDidFinishTransaction(&t);
    RunFor(0.5);
    // One finished transaction has to do three things: close the screen, record the ownership in
    // the save, and take the restore button out of the settings panel.
    EXPECT_FALSE(panel.isShown());
    EXPECT_TRUE(data()->HasBuyIAPNOADS());
    EXPECT_FALSE(KSUISettingsPanel::Instance->restorePurchasesBtnObj->activeSelf());
}

TEST_F(StoreScreensTest, AlreadyPurchasedStaysUpWhileTheRemoveAdsScreenGivesWayToHome) {
    billing.noAdsOwned = true;  // bought on another data folder: the store knows, the save does not
    RunFor(2.0);
    Click("Main/UI/Home Panel/Menu/No Ads Btn");
    RunFor(0.5);
    auto& panel = *KSUIRemoveAdsPanel::Instance;
    ASSERT_TRUE(panel.isShown());
    Click("Main/UI/Remove Ads Panel/Buy Btn");
    // Long enough for the remove-ads screen to go and home to return, so a dialog that was swept
    // away together with the screen would be noticed.
    RunFor(1.0);
    auto& dialog = *KSUIDialogPanel::Instance;
    ASSERT_TRUE(dialog.isShown()) << "the dialog closed in the frame it opened";
    EXPECT_EQ(dialog.titleText->GetText(), hl::Localization::GetTerm(KSIAPManager::strAlreadyPurchasedTerm));
    EXPECT_EQ(dialog.messageText->GetText(), hl::Localization::GetTerm(KSIAPManager::strRemoveAdsTerm));
    // Since IsPurchased() already says yes, no purchase may be sent to the store; the ownership is
    // copied into the save instead.
    EXPECT_TRUE(billing.purchases.empty());
    EXPECT_TRUE(data()->HasBuyIAPNOADS());
    EXPECT_FALSE(panel.isShown());
    EXPECT_TRUE(KSUIHomePanel::Instance->isShown());
    dialog.OnClickClose();
    RunFor(0.5);
    // With the dialog gone, home has to be the only scene panel the container still counts. A
    // count of 2 would mean the remove-ads panel was hidden but left registered.
    EXPECT_EQ(KSUIContainer::Instance->GetLastShownScenePanel(), KSUIHomePanel::Instance);
    EXPECT_EQ(KSUIContainer::Instance->GetShownScenePanelCount(), 1);
}

TEST_F(StoreScreensTest, SuddenRewardDrawsAnOfferAtEachOpeningAndTakesOneVideo) {
    auto& panel = *KSUISuddenRewardAdPanel::Instance;
    std::vector<int> offers;
    // The second round shows that the limit of one video belongs to an opening: the same button
    // works again after the panel was closed and reopened.
    for (int i = 0; i < 2; ++i) {
        panel.Show();
        RunFor(0.5);
        // The drawn amount is kept in the game data, and the label has to show that same number.
        // Both ends of the 50 to 100 range are allowed.
        offers.push_back(data()->currSuddenRewardADCoinCount);
        EXPECT_EQ(TextAt(panel, "Content Container/Content/Coin Amount"), "+ " + std::to_string(offers.back()));
        EXPECT_GE(offers.back(), 50);
        EXPECT_LE(offers.back(), 100);
        Click("Main/UI/Sudden Reward Ad Panel/Content Container/Content/Video Watch Btn");
        Click("Main/UI/Sudden Reward Ad Panel/Content Container/Content/Video Watch Btn");  // refused
        // Two taps in each round add one entry, so the list holds 1 video after the first opening
        // and 2 after the second.
        EXPECT_EQ(videos.size(), static_cast<std::size_t>(i + 1));
        gm()->BackNavigation();
        RunFor(0.5);
    }
    EXPECT_EQ(videos[0], "SuddenReward/SuddenReward");
}

TEST(LureRulesTest, FreeCoinsAndCoinPackDraws) {
    // The draw range moves down between 4 and 5, from 0.2-0.5 to 0.1-0.4. By the amounts checked
    // below, that takes the offer from 10-25 coins to 5-20.
    EXPECT_FLOAT_EQ(KSLureRules::CoinFreeDrawMin(4), 0.2f);
    EXPECT_FLOAT_EQ(KSLureRules::CoinFreeDrawMax(4), 0.5f);
    EXPECT_FLOAT_EQ(KSLureRules::CoinFreeDrawMin(5), 0.1f);
    EXPECT_FLOAT_EQ(KSLureRules::CoinFreeDrawMax(5), 0.4f);
    struct Coins {
        float draw;
        int coins;
    };
    // The amounts fit fifty times the draw, rounded down: 0.399 gives 19.95 and so 19 coins, while
    // 0.4 gives 20.
    for (const Coins c : {Coins{0.1f, 5}, Coins{0.2f, 10}, Coins{0.399f, 19}, Coins{0.4f, 20}, Coins{0.5f, 25}})
        EXPECT_EQ(KSLureRules::CoinFreeAmount(c.draw), c.coins) << c.draw;
    struct Pack {
        int first, second, tier;
    };
    // The pairs sit on the edges of the two draws. A first draw up to 30 gives tier 1 whatever the
    // second is; from 31 on, the second decides, with up to 50 giving tier 3 and 51 or more tier
    // 6.
    for (const Pack p : {Pack{0, 99, 1}, Pack{30, 0, 1}, Pack{31, 0, 3}, Pack{99, 50, 3}, Pack{31, 51, 6}, Pack{99, 99, 6}})
        EXPECT_EQ(KSLureRules::CoinPackTier(p.first, p.second), p.tier) << p.first << "," << p.second;
    // These have to agree with the prices the shop screen shows on its buttons 1 and 6 when the
    // store is silent.
    EXPECT_EQ(FallbackCoinPackPrice(1), "$0.99");
    EXPECT_EQ(FallbackCoinPackPrice(6), "$5.99");
}

class LureTest : public StoreScreensTest {
protected:
    // Reopens the lure area for one kind. It is hidden first so each call starts from a closed
    // area, and lureType is set before Show(), which chooses the widget by it. The result panel is
    // switched on directly, without playing a run, because the area is its child and would stay
    // invisible under an inactive parent. The wait lets the area reach full opacity.
    void ShowLure(KSResultLureType lure) {
        KSUIResultLureContainer::Instance->Hide();
        gm()->lureType = lure;
        KSUIResultPanel::Instance->gameObject().SetActive(true);
        KSUIResultLureContainer::Instance->Show();
        RunFor(0.4);
    }
    // Reads the widget's own flag and ignores its parents; a null widget counts as not shown.
    static bool Shown(hl::Component* c) { return c && c->gameObject().activeSelf(); }
};

TEST_F(LureTest, EachLureKindShowsItsOwnWidgetOnly) {
    auto& area = *KSUIResultLureContainer::Instance;
    struct Case {
        KSResultLureType lure;
        hl::Component* widget;
    };
    // A null widget means that none of the six may be active: for the two advert kinds the
    // comparison in the loop is false for every widget.
    const Case cases[] = {
        {KSResultLureType::CoinFree, area.coinFreeContainer},
        {KSResultLureType::Leaderboard, reinterpret_cast<hl::Component*>(area.leaderboardContainer)},
        {KSResultLureType::Rate, area.rateContainer},
        {KSResultLureType::IAPRemoveAds, area.removeAdsContainer},
        {KSResultLureType::IAPCoin, area.iAPCoinContainer},
        {KSResultLureType::CrossPromo, area.crossPromoContainer},
        {KSResultLureType::MRec, nullptr},
        {KSResultLureType::Banner, nullptr},
    };
    hl::Component* widgets[] = {area.coinFreeContainer, reinterpret_cast<hl::Component*>(area.leaderboardContainer),
                                area.rateContainer, area.removeAdsContainer, area.iAPCoinContainer, area.crossPromoContainer};
    // The kinds run one after another in the same game, so a widget left on from the previous kind
    // fails the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ToString(c.lure)));
        ShowLure(c.lure);
        EXPECT_FLOAT_EQ(area.canvasGroup->alpha, 1.0f);
        for (hl::Component* w : widgets) EXPECT_EQ(Shown(w), w == c.widget) << w->gameObject().name();
    }
    // The share button is not among the widgets above, so it is judged by whether its canvas group
    // accepts input.
    ShowLure(KSResultLureType::Share);
    auto* share = reinterpret_cast<hl::Component*>(area.bigShareBtn)->gameObject().GetComponent<hl::CanvasGroup>();
    ASSERT_NE(share, nullptr);
    EXPECT_TRUE(share->interactable);
}

TEST_F(LureTest, TapsOnTheLures) {
    auto& area = *KSUIResultLureContainer::Instance;
    const std::string base = "Main/UI/Result Panel/Lure Container/";
    // Free coins are taken once.
    ShowLure(KSResultLureType::CoinFree);
    const int before = data()->GetCurrCoin();
    const int offered = area.coinFreeContainer->addCoinCount;
    // These bounds are the 0.2-0.5 draw range turned into coins.
    EXPECT_GE(offered, 10);
    EXPECT_LE(offered, 25);  // a first run
    Click(base + "Coin Free Container/Get Btn");
    Click(base + "Coin Free Container/Get Btn");
    // The second tap must add nothing: with 100 coins and an offer of 10, the balance is 110 and
    // not 120.
    EXPECT_EQ(data()->GetCurrCoin(), before + offered);

    // Rate pushes the next request ten plays on as soon as it shows.
    const int request = data()->lastRequestLureRatePlayCountAllTime();
    ShowLure(KSResultLureType::Rate);
    EXPECT_EQ(data()->lastRequestLureRatePlayCountAllTime(), request + 10);

    ShowLure(KSResultLureType::IAPRemoveAds);
    EXPECT_EQ(area.removeAdsContainer->priceText->GetText(), "$1.99");
    Click(base + "Remove Ads Container/Buy Btn");
    // The list grows through the whole test, so only its last entry belongs to the tap just made.
    EXPECT_EQ(billing.purchases.back(), "skylet.noads");
    KSUIScreenBlockBtn::Instance->Hide();  // the store has answered

    ShowLure(KSResultLureType::IAPCoin);
    // The tier is drawn at random, so the test reads what was picked and checks that price, tier
    // and product id belong together.
    const auto* pack = area.iAPCoinContainer;
    EXPECT_EQ(pack->priceText->GetText(), FallbackCoinPackPrice(pack->iAPTier));
    Click(base + "IAP Coin Container/Buy Btn");
    EXPECT_EQ(billing.purchases.back(), pack->productId);

    ShowLure(KSResultLureType::CrossPromo);
    ASSERT_TRUE(Shown(area.crossPromoContainer));
    // The game is picked by the lure itself, so the expected title term is built from the type it
    // reports, for example "CrossPromo/Orbanet Title".
    const KSCrossPromoType type = area.crossPromoContainer->crossPromoType;
    EXPECT_EQ(area.crossPromoContainer->appTitleLocalize->term, "CrossPromo/" + std::string(ToString(type)) + " Title");
    Click(base + "Cross Promo Container/Download Btn");
    // The address is looked up by the numeric value of the type, so the order of gameStoreUrls
    // must follow the enum.
    EXPECT_EQ(KSCrossPromoManager::Instance->GetDownloadUrl(type), KSPromotionSettings::Get().gameStoreUrls[static_cast<std::size_t>(type)]);
    // A real advert takes the area from cross promotion at the next frame.
    KSADBannerManager* banner = KSADBannerManager::Instance;
    ASSERT_NE(banner, nullptr);
    banner->needShowNow = true;
    Step();
    Step();
    EXPECT_FALSE(Shown(area.crossPromoContainer));
    banner->needShowNow = false;
}

// Uses the base fixture without launching the game, because the manager has to load its pictures
// from a folder prepared here.
TEST_F(SpineTest, CrossPromotionLoadsEachGameUpToItsFirstMissingPicture) {
    // A resource folder with every picture but Orbanet's right landscape.
    const std::filesystem::path root = dir / "res";
    std::filesystem::create_directories(root / "Textures/CrossPromo");
    for (const char* game : {"Veltrip", "Orbanet", "Cindral"})
        for (const char* suffix : {"_Landscape_L", "_Landscape_R", "_AppIcon"}) {
            const std::string name = std::string(game) + suffix + ".png";
            if (name == "Orbanet_Landscape_R.png") continue;
            std::filesystem::copy_file(std::filesystem::path(HOPLARK_RESOURCE_DIR) / "Textures/CrossPromo" / name,
                                       root / "Textures/CrossPromo" / name);
        }
    engine = std::make_unique<hl::Engine>();
    // The root is shared by the whole process and must be put back at the end, or later tests
    // would look in this temporary folder. The checks in between are all EXPECT, so a failed one
    // still reaches the restore.
    const std::string previousRoot = hl::Resources::root();
    hl::Resources::SetRoot(root.string());
    hl::Resources::UnloadUnusedAssets();  // pictures earlier tests loaded from the game's own folder
    auto* promo = hl::GameObject::Create("Promo")->AddComponent<KSCrossPromoManager>();
    promo->Create();
    EXPECT_EQ(sink->lines.size(), 1u);
    EXPECT_TRUE(Logged("Orbanet doesn't have texture"));
    // Each game loads left, right, then icon, and stops at the first gap. Orbanet gets its left
    // picture, misses the right one and never tries its icon, which makes 3, 2 and 2 entries and a
    // single log line.
    EXPECT_EQ(promo->dicCrossPromoLandscape_L.size(), 3u);
    EXPECT_EQ(promo->dicCrossPromoLandscape_R.size(), 2u);
    EXPECT_EQ(promo->dicCrossPromoAppIcon.size(), 2u);
    EXPECT_NE(promo->GetAppIconTexture(KSCrossPromoType::Orbanet), nullptr);  // looked up again, found
    // The icon file was there all along; asking for it loads it and adds it to the table, so the
    // count rises from 2 to 3.
    EXPECT_EQ(promo->dicCrossPromoAppIcon.size(), 3u);
    EXPECT_EQ(promo->GetLandscapeTextureRight(KSCrossPromoType::Orbanet), nullptr);
    // None has no store page, so the maker's site is returned and the call is logged.
    EXPECT_EQ(promo->GetDownloadUrl(KSCrossPromoType::None), KSPromotionSettings::Get().makerSiteUrl);
    EXPECT_TRUE(Logged("GetDownloadUrl() None is not definded."));
    hl::Resources::SetRoot(previousRoot);
}

}  // namespace
}  // namespace game::test
