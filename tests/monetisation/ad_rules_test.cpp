// Advert rules as tables, and the format managers with their adapters driven through network doubles.
#include <gtest/gtest.h>

#include "../game/spine_fixture.h"
#include "fake_ad_networks.h"
#include "monetisation/ks_ad_format_managers.h"
#include "monetisation/ks_ad_manager.h"
#include "monetisation/ks_ad_networks.h"
#include "platform/local/ads/ad_service_settings.h"
#include "ui/ks_ui_screen_block_btn.h"

namespace game::test {
namespace {

// Any row fits one sum: the clock minus the last show must reach 120 s. 90 - (-30) and 320 - 200
// both give exactly 120, while 89.9 + 30 gives 119.9 and 300 - 200 gives 100. The request rows sit
// the same way on either side of four, so moving a limit by one step breaks a row.
TEST(AdRules, InterstitialFrequency) {
    struct Case {
        // A lastShown of -30 places the last show before the clock started, which lets the first
        // interstitial through at 90 s instead of 120 s after launch.
        float clock, lastShown;
        bool hasAd;
        int requests;
        bool available;
    } cases[] = {
        {90.0f, -30.0f, true, 3, false},    // first request after launch: 2 + 1
        {90.0f, -30.0f, true, 4, true},     // second request, clock at 90 s
        {89.9f, -30.0f, true, 4, false},    // inside the cap
        {500.0f, -30.0f, false, 9, false},  // nothing loaded
        {300.0f, 200.0f, true, 9, false},   // 100 s after a close
        {320.0f, 200.0f, true, 4, true},    // 120 s after, the fourth request since the show
        {320.0f, 200.0f, true, 3, false},   // only three requests since the show
    };
    for (const Case& c : cases)
        EXPECT_EQ(KSADInterstitialManager::IsAvailable(c.clock, c.lastShown, c.hasAd, c.requests), c.available)
            << c.clock << " " << c.lastShown << " " << c.requests;
}

// The table fixes the order of the tests as well as the result. The sudden reward is weighed
// first, and the random draw is taken only after the video, the screen and the session count have
// passed. A reordering that still gave the right choice would be caught by the number of draws.
TEST(AdRules, HomeChoiceFirstMatchWinsAndDrawsOnlyWhenNeeded) {
    struct Case {
        bool video, screen;
        // Both counts decide something different. A session count of 1 skips the sudden reward
        // without a draw, while an all-time count of 3 blocks the interstitial that a count of 5
        // allows, so that row ends with Nothing after its lost draw.
        int all, session;
        bool noAds, inter;
        // A draw of 20 wins the sudden reward and 21 loses it, so the limit is inclusive. Rows
        // that expect no draw still carry a value, which must not matter.
        int draw;
        KSHomeAdChoice choice;
        int draws;
    } cases[] = {
        {true, true, 5, 2, false, true, 20, KSHomeAdChoice::SuddenReward, 1},
        {true, true, 5, 2, false, true, 21, KSHomeAdChoice::Interstitial, 1},
        {true, true, 5, 1, false, true, 0, KSHomeAdChoice::Interstitial, 0},   // second session run not over
        {false, true, 5, 9, false, true, 0, KSHomeAdChoice::Interstitial, 0},  // no video ready
        {true, true, 3, 3, false, true, 99, KSHomeAdChoice::Nothing, 1},       // interstitial from the fourth run
        {true, true, 9, 3, true, false, 0, KSHomeAdChoice::SuddenReward, 1},   // remove-ads keeps the offer
        {true, true, 9, 3, true, false, 50, KSHomeAdChoice::Nothing, 1},
        {true, false, 9, 3, false, true, 0, KSHomeAdChoice::Interstitial, 0},  // no sudden-reward screen
    };
    for (const Case& c : cases) {
        KSHomeAdInputs in{c.video, c.screen, c.all, c.session, c.noAds, c.inter};
        int draws = 0;
        // The draw is passed as a function so that the rule can decide whether to ask for it. Here
        // it returns the row's number and counts the calls, which makes a random choice
        // repeatable.
        const KSHomeAdChoice got = KSADManager::ChooseHomeAd(in, [&] {
            ++draws;
            return c.draw;
        });
        EXPECT_EQ(got, c.choice) << c.all << "/" << c.session << " draw " << c.draw;
        EXPECT_EQ(draws, c.draws);
    }
}

// The expected numbers come from a scale of dpi / 160, rounded to a whole number with halves going
// to even. The width in scaled units centres the 300-wide advert, and the top lies at 0.6 of the
// scaled height. For 1536 x 2048 at 320 dpi the scale is 2, so x = (768 - 300) / 2 = 234 and y =
// 1024 * 0.6 = 614.4.
TEST(AdRules, MediumRectangleGeometry) {
    struct Case {
        int w, h;
        float dpi;
        double x, y;
    } cases[] = {
        {1080, 1920, 480, 30, 384},   // scale 3: 360 x 640
        {720, 1280, 240, 30, 384},    // 1.5 rounds to 2
        {800, 1280, 400, 50, 384},    // 2.5 rounds to 2 (halves to even)
        {1536, 2048, 320, 234, 614.4},
    };
    for (const Case& c : cases) {
        const KSADMRecGeometry g = KSADMRecManager::ComputeGeometry(c.w, c.h, c.dpi);
        EXPECT_DOUBLE_EQ(g.AdScreenWidth, 300);
        EXPECT_DOUBLE_EQ(g.AdScreenHeight, 250);
        // A tolerance is used because a value such as 614.4 has no exact binary form, unlike the
        // advert's size above.
        EXPECT_NEAR(g.AdPosX, c.x, 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(g.AdPosY, c.y, 1e-9) << c.w << "x" << c.h;
    }
}

// Readiness is a plain flag that the test flips, so the rotation can be checked without a network,
// a request or a clock.
struct StubFrame : KSADFrame {
    bool ready = false;
    bool HasInterstitial() override { return ready; }
    std::string_view networkName() const override { return "stub"; }
};

// HasAd does more than answer: when it finds a ready network it leaves the index on it, so Current
// names the one to show. Callers therefore have to ask HasAd before they use Current for a show.
TEST(AdRules, RotationFindsTheReadyNetworkThenStartsOverFromTheNext) {
    StubFrame a, b, c;
    KSADRotation r;
    auto has = [](KSADFrame& f) { return f.HasInterstitial(); };
    EXPECT_FALSE(r.HasAd(has));  // before the start-up routine: absent
    r.Reset();
    r.lAdFrame = {&a, &b, &c};
    EXPECT_FALSE(r.HasAd(has));
    // A search that finds nothing must leave the index where it began, or the turn would drift
    // with every unanswered question.
    EXPECT_EQ(r.showIndex, 0);
    c.ready = true;
    EXPECT_TRUE(r.HasAd(has));
    EXPECT_EQ(r.Current(), &c);
    // The index goes from 2 back to 0. The frame it lands on is not ready, which shows that
    // Advance passes the turn on without looking at readiness; the next HasAd does that.
    r.Advance();  // a show
    EXPECT_EQ(r.Current(), &a);
}

// Bad values are put beside good ones to show how far a fallback reaches. In the video group the
// length of -3 is replaced while the skip time of 4 survives, and the rewarded entry, which is
// wholly in range, comes through unchanged.
TEST(AdRules, ServiceSettingsKeepDefaultsForAbsurdValuesWithOneWarning) {
    std::string warning;
    const auto s = hl::AdServiceSettings::Parse(R"({
      "networks": {"main": {"banner": {"latency": [-1, 2], "fill": 0.5, "failure": 0},
                            "interstitial": {"latency": [1, 2], "fill": 1.5, "failure": 0},
                            "rewarded": {"latency": [2, 3], "fill": 0.25, "failure": 0.5}}},
      "interstitial": {"closeAfter": 1},
      "video": {"length": -3, "skipAfter": 4, "showFailure": 0},
      "promotions": [{"art": "A", "url": "https://a.example/"}]})",
                                                warning);
    // Comparing with a default-built object keeps the test valid when the default numbers are
    // changed.
    const hl::AdLoadBehaviour d;
    EXPECT_EQ(s.For(hl::AdNetworkId::Main, hl::AdFormatId::Banner).latencyMin, d.latencyMin);
    // The 0.5 in the text is in range by itself, yet the default is what is expected here, in the
    // entry whose latency was refused.
    EXPECT_EQ(s.For(hl::AdNetworkId::Main, hl::AdFormatId::Banner).fillRate, d.fillRate);
    EXPECT_EQ(s.For(hl::AdNetworkId::Main, hl::AdFormatId::Interstitial).fillRate, d.fillRate);
    EXPECT_EQ(s.For(hl::AdNetworkId::Main, hl::AdFormatId::Rewarded).fillRate, 0.25);
    EXPECT_EQ(s.For(hl::AdNetworkId::Main, hl::AdFormatId::Rewarded).latencyMax, 3.0);
    EXPECT_EQ(s.videoLength, hl::AdServiceSettings{}.videoLength);
    EXPECT_EQ(s.videoSkipAfter, 4.0);
    ASSERT_EQ(s.promotions.size(), 1u);
    EXPECT_NE(warning.find("main.banner.latency"), std::string::npos) << warning;
    EXPECT_NE(warning.find("main.interstitial.fill"), std::string::npos);
    EXPECT_NE(warning.find("video.length"), std::string::npos);
    hl::AdServiceSettings::Parse("[1]", warning);
    EXPECT_FALSE(warning.empty());
}

// ---- managers and adapters over the doubles ----

class AdManagers : public SpineTest {
protected:
    // The doubles have to be in place before Launch, because the adapters are created during
    // start-up and take whichever networks are current then.
    void SetUp() override {
        SpineTest::SetUp();
        hl::AdNetworks::SetCurrent(&fake, &fake, &fake);
        Launch();
        // Every adapter is created once the start-up routines have run their rounds.
        RunFor(7.0);
    }
    // The game is torn down while the doubles are still installed, so adapters that call their
    // network on the way out find it. The pointers are cleared afterwards because the doubles die
    // with this fixture, and the hooks are static and would otherwise reach into the next test.
    void TearDown() override {
        SpineTest::TearDown();
        hl::AdNetworks::SetCurrent(nullptr, nullptr, nullptr);
        KSADRewardVideoManager::hooks = {};
    }
    KSADRewardVideoManager* video() { return KSADRewardVideoManager::Instance; }
    // Relies on the banner view being created before any other view. The medium rectangle's view
    // is fetched through its adapter instead.
    FakeView* banner() { return fake.views.empty() ? nullptr : fake.views.front(); }

    FakeAdNetworks fake;
};

// The test plays the network's part: it calls the view's callbacks by hand and counts the requests
// that follow. A play count of 1 means the second run, which must stay silent, and 2 means the
// third, which sends the first request.
TEST_F(AdManagers, BannerFromTheThirdRunRetriesThreeSecondsAfterAFailureAndHidesAtPlay) {
    ASSERT_NE(KSADBannerManager::Instance, nullptr);
    ASSERT_NE(banner(), nullptr);  // created at start-up, nothing requested
    EXPECT_TRUE(banner()->requests.empty());
    data()->SetPlayCountAllTime(1);
    KSADManager::Instance->StartHomeBeginState();
    RunFor(0.1);
    EXPECT_TRUE(banner()->requests.empty());

    data()->SetPlayCountAllTime(2);
    KSADManager::Instance->StartHomeBeginState();
    RunFor(0.1);
    ASSERT_EQ(banner()->requests.size(), 1u);
    EXPECT_EQ(KSADMainNetwork::Instance->bannerStatus, KSADStatus::Loading);
    // A second show while one is up is ignored; a second fetch while loading sends nothing.
    KSADBannerManager::Instance->ShowAd(KSAdPlacement::Home, 0);
    KSADMainNetwork::Instance->ShowBanner();
    EXPECT_EQ(banner()->requests.size(), 1u);

    banner()->onAdFailedToLoad();
    EXPECT_EQ(KSADMainNetwork::Instance->bannerStatus, KSADStatus::LoadFail);
    // The wait is split around the limit: no request at 2.9 s after the failure, one by 3.1 s.
    RunFor(2.9);
    EXPECT_EQ(banner()->requests.size(), 1u);
    RunFor(0.2);
    ASSERT_EQ(banner()->requests.size(), 2u);
    EXPECT_FALSE(banner()->shown);  // hidden when the first load failed
    banner()->onAdLoaded();
    // The wish to show the banner outlives the failed load. That is why the retry appears on its
    // own, without another ShowAd.
    EXPECT_TRUE(KSADBannerManager::Instance->needShowNow);
    EXPECT_TRUE(KSADBannerManager::Instance->HasAd());
    EXPECT_TRUE(banner()->shown) << "the retry loaded while the banner is wanted";

    KSADManager::Instance->StartPlayBeginState();
    EXPECT_FALSE(KSADBannerManager::Instance->needShowNow);
    EXPECT_EQ(KSADBannerManager::Instance->shownADFrame, nullptr);
}

// Unlike the banner, a failure here clears needShowNow, so the next attempt has to come from a new
// ShowAd. The second request proves that the earlier failure does not block it.
TEST_F(AdManagers, MediumRectangleThatFailedShowsWhenTheNextResultLoadsIt) {
    // The cast holds because the view was made by the double installed in SetUp.
    auto* mrec = static_cast<FakeView*>(KSADMainNetwork::Instance->mrecView.get());
    ASSERT_NE(mrec, nullptr);
    KSADMRecManager::Instance->ShowAd(KSAdPlacement::Result, 0);
    RunFor(0.1);
    ASSERT_EQ(mrec->requests.size(), 1u);
    mrec->onAdFailedToLoad();  // given up until the next result
    EXPECT_FALSE(KSADMRecManager::Instance->needShowNow);
    EXPECT_FALSE(mrec->shown);

    KSADMRecManager::Instance->ShowAd(KSAdPlacement::Result, 0);
    RunFor(0.1);
    ASSERT_EQ(mrec->requests.size(), 2u);
    mrec->onAdLoaded();
    EXPECT_TRUE(mrec->shown);
    EXPECT_TRUE(KSADMRecManager::Instance->IsShown());
    // A load nobody waits for any more stays hidden.
    KSADMRecManager::Instance->HideAd(false);
    mrec->onAdLoaded();
    EXPECT_FALSE(mrec->shown);
}

// Timeline from the first failure: the second comes at 10 s, so a reload is due at 70 s. Nothing
// may happen by 69.8 s, which rules out a timer left over from the first failure at 60 s, and
// exactly one interstitial must have been created by 70.2 s.
TEST_F(AdManagers, TwoInterstitialFailuresTenSecondsApartReloadOnceSixtySecondsAfterTheSecond) {
    RunFor(300.0);  // the interstitial manager has created all three networks
    KSADMainNetwork* main = KSADMainNetwork::Instance;
    ASSERT_NE(main, nullptr);
    main->CreateInterstitial();
    const int created = fake.interstitialsCreated;
    fake.interstitials.back()->onAdFailedToLoad();
    RunFor(10.0);
    // This is the same object as before, since no interstitial was created in between; one request
    // may report failure twice.
    fake.interstitials.back()->onAdFailedToLoad();
    RunFor(59.8);
    EXPECT_EQ(fake.interstitialsCreated, created);
    RunFor(0.4);
    EXPECT_EQ(fake.interstitialsCreated, created + 1);
    // Another 70 s would expose a second reload still waiting behind the first.
    RunFor(70.0);
    EXPECT_EQ(fake.interstitialsCreated, created + 1);
}

// Consent is read when a request is built, so each change must show in the next build. The end of
// the test checks a banner request sent by the manager, to prove that the real path uses the same
// builder.
TEST_F(AdManagers, NonPersonalisedExtraFollowsConsent) {
    KSADMainNetwork* main = KSADMainNetwork::Instance;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->CreateAdBuilder().Build().Extra("npa"), "1");  // not asked yet: non-personalised
    EXPECT_EQ(fake.consent, "false");
    KSADManager::Instance->EnablePersonalizedAds();
    const hl::AdRequest r = main->CreateAdBuilder().Build();
    EXPECT_EQ(r.Extra("npa"), "0");
    EXPECT_EQ(r.keywords, (std::vector<std::string>{"game", "casual", "arcade", "puzzle"}));
    ASSERT_EQ(r.testDevices.size(), 1u);
    EXPECT_EQ(r.testDevices[0].size(), 36u);
    EXPECT_EQ(fake.consent, "true");
    KSADManager::Instance->DisablePersonalizedAds();
    data()->SetPlayCountAllTime(2);
    KSADManager::Instance->StartHomeBeginState();
    RunFor(0.1);
    ASSERT_FALSE(banner()->requests.empty());
    EXPECT_EQ(banner()->requests.back().Extra("npa"), "1");
    EXPECT_EQ(fake.consent, "false");
}

// The approval only notes that a reward is due and the close pays it. Sending the approval twice
// before one close must therefore still pay once.
TEST_F(AdManagers, AltNetworkApprovedThenClosedPaysOnceAndPreloadsTheNext) {
    fake.altRewardReady = true;
    ASSERT_TRUE(video()->HasAd());
    ASSERT_EQ(video()->rotation.Current(), static_cast<KSADFrame*>(KSADAltNetwork::Instance));
    const int coins = data()->GetCurrCoin();
    const int loads = fake.altRewardLoads;
    video()->ShowAd(KSAdPlacement::Shop, KSAdRewardType::ShopCoin);
    EXPECT_TRUE(fake.altRewardShown);
    // True means the back press was consumed. While the video is up it must not reach the screen
    // behind, and the last line checks that the block ends with the show.
    EXPECT_TRUE(KSADManager::Instance->OnClickBack());
    EXPECT_TRUE(KSUIScreenBlockBtn::Instance->isShown());
    KSADAltNetwork::Instance->OnAltAdNetworkEvent("REWARDAPPROVED");
    KSADAltNetwork::Instance->OnAltAdNetworkEvent("REWARDAPPROVED");
    KSADAltNetwork::Instance->OnAltAdNetworkEvent("OnRewardVideoClosed");
    EXPECT_EQ(fake.altRewardLoads, loads + 1);
    EXPECT_EQ(data()->GetCurrCoin(), coins);  // paid one frame after the close
    Step();
    Step();
    // The amount is drawn at random, so only its range can be checked here. It is kept to show
    // that the stray events below add nothing to it.
    const int paid = data()->GetCurrCoin() - coins;
    EXPECT_GE(paid, 5);
    EXPECT_LE(paid, 50);
    // A second close without an approval, an empty event and an unknown one must all be harmless.
    KSADAltNetwork::Instance->OnAltAdNetworkEvent("OnRewardVideoClosed");
    KSADAltNetwork::Instance->OnAltAdNetworkEvent("");
    KSADAltNetwork::Instance->OnAltAdNetworkEvent("SOMETHINGELSE");
    RunFor(0.1);
    EXPECT_EQ(data()->GetCurrCoin() - coins, paid);
    EXPECT_FALSE(KSADManager::Instance->OnClickBack());
}

TEST_F(AdManagers, VideoResultsPayOnlyWhenFinished) {
    fake.videoReady = true;
    int delays = 0;
    // The hook stands in for the payment. It counts the calls and checks the arguments that belong
    // to DailyRewardDelay_1.
    KSADRewardVideoManager::hooks.dailyRewardDelay = [&](int item, int reduce, int reminder) {
        ++delays;
        EXPECT_EQ(item, 1);
        EXPECT_EQ(reduce, 10800);
        EXPECT_EQ(reminder, 64800);
    };
    struct Case {
        hl::VideoAdResult result;
        int paid;
    } cases[] = {{hl::VideoAdResult::Skipped, 0}, {hl::VideoAdResult::Failed, 0}, {hl::VideoAdResult::Finished, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(video()->HasAd());
        video()->ShowAd(KSAdPlacement::DailyRewardDelay, KSAdRewardType::DailyRewardDelay_1);
        ASSERT_TRUE(fake.pendingResult);
        // The callback is taken out and the slot emptied before it runs. A moved-from function has
        // no defined content, so without the reset the next round's check could pass on a
        // leftover.
        auto result = std::move(fake.pendingResult);
        fake.pendingResult = nullptr;
        result(c.result);
        RunFor(0.1);
        EXPECT_FALSE(video()->isShown());
        EXPECT_EQ(delays, c.paid);
        delays = 0;
    }
}

// The order of callbacks is the network's: first the reward, then the close. Payment and the
// lowering of the blocker both wait for a frame after the close, hence the steps before the
// checks.
TEST_F(AdManagers, MainNetworkCompletedVideoContinuesTheRunAndBlockerFollowsTheShow) {
    fake.video.loaded = true;
    ASSERT_TRUE(video()->HasAd());
    ASSERT_EQ(video()->rotation.Current(), static_cast<KSADFrame*>(KSADMainNetwork::Instance));
    video()->ShowAd(KSAdPlacement::Continue, KSAdRewardType::Continue);
    EXPECT_TRUE(fake.video.shown);
    // The blocker is up but fully transparent, so the video is not darkened by it.
    EXPECT_EQ(KSUIScreenBlockBtn::Instance->color().a, 0.0f);
    fake.video.onAdRewarded(1);
    fake.video.onAdClosed();
    EXPECT_TRUE(KSUIScreenBlockBtn::Instance->isShown());  // lowered one frame after the close
    Step();
    Step();
    EXPECT_EQ(gm()->rewardVideoContinueCount, 1);
    EXPECT_FALSE(KSUIScreenBlockBtn::Instance->isShown());
    EXPECT_GT(fake.video.loads, 1);  // the next one is fetched at the close
    // A closed video restarts the interstitial cap.
    EXPECT_NEAR(KSADInterstitialManager::Instance->lastAdShownTime, hl::Time::time(), 0.1f);
}

// A play count of 5 lies past the first-runs limit of the banner, so the silence checked below
// comes from the purchase and not from a low count. The state calls are made with three managers
// gone, which proves that the advert manager copes with their absence.
TEST_F(AdManagers, RemoveAdsSilencesEverythingButTheRewardedVideo) {
    data()->SetPlayCountAllTime(5);
    const int requests = fake.viewRequests;
    data()->SuccessIAPNOADS();
    EXPECT_GE(fake.viewsDestroyed, 2);  // banner and medium rectangle
    // The views go at once, but the managers are looked at after a short run, when their removal
    // has taken effect.
    RunFor(0.1);
    EXPECT_EQ(KSADBannerManager::Instance, nullptr);
    EXPECT_EQ(KSADMRecManager::Instance, nullptr);
    EXPECT_EQ(KSADInterstitialManager::Instance, nullptr);
    KSADManager::Instance->StartHomeBeginState();
    KSADManager::Instance->StartHomeState();
    KSADManager::Instance->StartPlayBeginState();
    KSADManager::Instance->StartPlayEndState();
    KSADManager::Instance->StartResultEndState();
    RunFor(0.5);
    EXPECT_EQ(fake.viewRequests, requests);
    fake.altRewardReady = true;
    EXPECT_TRUE(video()->HasAd());
}

// Covers the other path: here the purchase is read from the saved data at launch, so the managers
// must not be created in the first place.
TEST_F(AdManagers, NoManagersAreAddedAfterRemoveAdsWasBought) {
    data()->SuccessIAPNOADS();
    Quit();
    Launch();
    RunFor(1.0);
    EXPECT_EQ(KSADBannerManager::Instance, nullptr);
    EXPECT_EQ(KSADInterstitialManager::Instance, nullptr);
    ASSERT_NE(KSADRewardVideoManager::Instance, nullptr);
}

}  // namespace
}  // namespace game::test
