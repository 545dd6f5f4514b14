// Analytics: every event with its parameters, the absent-argument rules, the purchase gate, the
// collection switch and its dependency check, the data-protection answer, and the desktop event
// log that keeps events only while collection is on.
#include <fstream>

#include <gtest/gtest.h>

#include "../game/spine_fixture.h"
#include "fake_services.h"
#include "platform/local/analytics/event_log.h"
#include "platform/engine/trace.h"
#include "services/ks_analytics_manager.h"
#include "ui/ks_ui_gdpr_panel.h"
#include "monetisation/ks_ad_manager.h"

namespace game::test {
namespace {

using nlohmann::json;

// Puts a fake service behind a real manager with one back end. A call on the manager goes through
// the back end to the current hl::Analytics service, and the tests read what arrived from
// sdk.events.
class AnalyticsEvents : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Analytics::SetCurrent(&sdk);
        // The manager starts without back ends and would log nothing without this one.
        manager.lAnalytics.push_back(std::make_unique<KSAnalyticsBackend>());
    }
    // The current service is a plain pointer to a member of this fixture, so it is cleared before
    // the fixture is destroyed.
    void TearDown() override { hl::Analytics::SetCurrent(nullptr); }
    FakeAnalytics sdk;
    KSAnalyticsManager manager;
};

TEST_F(AnalyticsEvents, EachCallLogsItsEventAndParameters) {
    struct Case {
        std::function<void(KSAnalyticsManager&)> call;
        std::string name;
        json params;
    };
    // Parameters are compared as whole objects, so one too many fails as well. The two Progress
    // rows for level 7 expect the same event: neither the \"Start\" or \"Complete\" nor the last
    // number is sent. An empty challenge or share type becomes \"None\", and a price of 0 is still
    // logged.
    const std::vector<Case> cases = {
        {[](auto& m) { m.Continue(100); }, "Continue", {{"price", 100}}},
        {[](auto& m) { m.Continue(0); }, "Continue", {{"price", 0}}},
        {[](auto& m) { m.UseItem("Magnet"); }, "Item", {{"Use", "Magnet"}}},
        {[](auto& m) { m.BuyCharacter("Fox"); }, "Buy", {{"Product", "Fox"}}},
        {[](auto& m) { m.Progress("Start", "ScoreDailyBest", 7, 0); }, "Progress",
         {{"ChallengeType", "ScoreDailyBest"}, {"UserLevel", 7}}},
        {[](auto& m) { m.Progress("Complete", "ScoreDailyBest", 7, 100); }, "Progress",
         {{"ChallengeType", "ScoreDailyBest"}, {"UserLevel", 7}}},
        {[](auto& m) { m.Progress("Start", "", 2, 0); }, "Progress", {{"ChallengeType", "None"}, {"UserLevel", 2}}},
        {[](auto& m) { m.AdRewardVideoShow("ShopCoin", "Coin"); }, "AdRewardVideoShow",
         {{"Placement", "ShopCoin"}, {"RewardType", "Coin"}}},
        {[](auto& m) { m.AdRewardVideoClick("Result", "Continue"); }, "AdRewardVideoClick",
         {{"Placement", "Result"}, {"RewardType", "Continue"}}},
        {[](auto& m) { m.AdInterstitialShow("Home"); }, "AdInterstitialShow", {{"Placement", "Home"}}},
        {[](auto& m) { m.AdInterstitialClick("Home"); }, "AdInterstitialClick", {{"Placement", "Home"}}},
        {[](auto& m) { m.AdBannerShow("Home"); }, "AdBannerShow", {{"Placement", "Home"}}},
        {[](auto& m) { m.AdBannerClick("Home"); }, "AdBannerClick", {{"Placement", "Home"}}},
        {[](auto& m) { m.AdMRecShow("Result"); }, "AdMRecShow", {{"Placement", "Result"}}},
        {[](auto& m) { m.AdMRecClick("Result"); }, "AdMRecClick", {{"Placement", "Result"}}},
        {[](auto& m) { m.AdNativeShow("Home"); }, "AdNativeShow", {{"Placement", "Home"}}},
        {[](auto& m) { m.AdNativeClick("Home"); }, "AdNativeClick", {{"Placement", "Home"}}},
        {[](auto& m) { m.AdAppWallShow("Home"); }, "AdAppWallShow", {{"Placement", "Home"}}},
        {[](auto& m) { m.AdAppWallClick("Home"); }, "AdAppWallClick", {{"Placement", "Home"}}},
        {[](auto& m) { m.AdCrossPromoClick("Dunk"); }, "AdCrossPromoClick", {{"CrossPromoType", "Dunk"}}},
        {[](auto& m) { m.ClickKESTROStore(); }, "OpenUrl", {{"Site", "KESTRO-Store"}}},
        {[](auto& m) { m.ClickKESTROSite(); }, "OpenUrl", {{"Site", "KESTRO-Site"}}},
        {[](auto& m) { m.LaunchWithLocalNotification(); }, "LaunchWith", {{"NotiType", "Local"}}},
        {[](auto& m) { m.LaunchWithRemoteNotification(); }, "LaunchWith", {{"NotiType", "Remote"}}},
        {[](auto& m) { m.Share("Result"); }, "Share", {{"ShareType", "Result"}}},
        {[](auto& m) { m.Share(""); }, "Share", {{"ShareType", "None"}}},
        {[](auto& m) { m.ShareGIF("Play"); }, "Share", {{"ShareType", "GIF-Play"}}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count of one below means that this call logged exactly one
        // event.
        sdk.events.clear();
        c.call(manager);
        ASSERT_EQ(sdk.events.size(), 1u) << c.name;
        EXPECT_EQ(sdk.events[0].name, c.name);
        EXPECT_EQ(sdk.events[0].params, c.params) << c.name;
    }
}

// These calls drop the event when the name is empty, unlike Share and Progress, which send
// \"None\" in its place.
TEST_F(AnalyticsEvents, AbsentNamesSkipTheirEvents) {
    manager.BuyCharacter("");
    manager.UseItem("");
    manager.OpenUrl("");
    EXPECT_TRUE(sdk.events.empty());
}

TEST_F(AnalyticsEvents, PurchaseWithoutCurrencySendsNoneAndPasses) {
    // The result tells the caller whether the purchase may go through; a missing currency does not
    // stop it.
    EXPECT_TRUE(manager.BuyIAPProduct("skylet.coin01", 0.99f, "", true, "receipt", "sig"));
    ASSERT_EQ(sdk.events.size(), 1u);
    EXPECT_EQ(sdk.events[0].name, hl::AnalyticsSdk::EventPurchase);
    EXPECT_EQ(sdk.events[0].params["Product"], "skylet.coin01");
    EXPECT_EQ(sdk.events[0].params["Currency"], "None");
    // The price starts as a float, and 0.99f widened to double is not exactly 0.99.
    EXPECT_NEAR(sdk.events[0].params["Price"].get<double>(), 0.99, 1e-6);
    EXPECT_FALSE(sdk.events[0].params.contains("receipt"));
}


// Does without the fixture, since that adds a back end. With none to ask, the purchase must still
// pass, and Enable must not reach the service at all, which collectionCalls shows.
TEST(AnalyticsManager, NoBackEndsPassesPurchasesAndDoesNothingElse) {
    FakeAnalytics sdk;
    hl::Analytics::SetCurrent(&sdk);
    KSAnalyticsManager empty;
    EXPECT_TRUE(empty.BuyIAPProduct("skylet.noads", 1.99f, "USD", false, "", ""));
    empty.Share("Native");
    empty.Enable();
    EXPECT_TRUE(sdk.events.empty());
    EXPECT_EQ(sdk.collectionCalls, 0);
    hl::Analytics::SetCurrent(nullptr);
}

TEST_F(AnalyticsEvents, EnableWaitsForTheDependencyFixAndLogsWhenItFails) {
    // Available at once.
    manager.Enable();
    EXPECT_TRUE(sdk.collecting);
    manager.Disable();
    EXPECT_FALSE(sdk.collecting);
    // Fixed later: collection follows the fix.
    sdk.status = hl::AnalyticsDependencyStatus::UnavailableUpdating;
    manager.Enable();
    EXPECT_FALSE(sdk.collecting);
    sdk.FinishFix();
    EXPECT_TRUE(sdk.collecting);
    // Still missing after the fix: collection stays as it was and events still go to the service.
    manager.Disable();
    // Both values are set, so the service is missing before the fix and still missing after it.
    // Disable above had turned collection off, so a wrong switch-on would be noticed.
    sdk.status = sdk.statusAfterFix = hl::AnalyticsDependencyStatus::UnavailableMissing;
    manager.Enable();
    sdk.FinishFix();
    EXPECT_FALSE(sdk.collecting);
    manager.Share("Native");
    // This is the first event of the test, so a count of one shows that it was passed on although
    // collection is off.
    EXPECT_EQ(sdk.events.size(), 1u);
}

// ---- the desktop event log ----

class EventLog : public SpineTest {};

// Four events are logged, two of them while collection is on. The export must hold just those two,
// while the trace must hold all four.
TEST_F(EventLog, KeepsEventsOnlyWhileCollectingTracesThemAllAndExports) {
    const auto tracePath = dir / "trace.jsonl";
    ASSERT_TRUE(hl::Trace::Open(tracePath.string()));
    hl::analytics::DesktopEventLog log;
    hl::Analytics::SetCurrent(&log);
    KSAnalyticsManager m;
    m.lAnalytics.push_back(std::make_unique<KSAnalyticsBackend>());
    m.Share("Result");  // before any answer: not kept
    m.Enable();
    m.Continue(100);
    m.AdInterstitialShow("Home");
    m.Disable();
    m.Share("Native");  // after a denial: not kept
    // The log is a local object, so it is taken out of use here, and the trace is closed so that
    // its file is complete when it is read below.
    hl::Analytics::SetCurrent(nullptr);
    hl::Trace::Close();

    std::size_t count = 0;
    std::string error;
    const auto out = dir / "events.jsonl";
    ASSERT_TRUE(hl::analytics::ExportEventLog(dir, out, count, error)) << error;
    EXPECT_EQ(count, 2u);
    std::ifstream in(out);
    std::vector<json> lines;
    // The export holds one JSON object on each line, so every line has to parse by itself.
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["name"], "Continue");
    EXPECT_EQ(lines[0]["params"], (json{{"price", 100}}));
    EXPECT_EQ(lines[1]["name"], "AdInterstitialShow");
    EXPECT_FALSE(lines[0]["time"].get<std::string>().empty());

    int traced = 0;
    std::ifstream trace(tracePath);
    for (std::string line; std::getline(trace, line);)
        if (json::parse(line)["event"] == "analytics") ++traced;
    EXPECT_EQ(traced, 4);
}

TEST_F(EventLog, ExportOfAFolderWithoutALogIsEmpty) {
    // Starts at a value other than zero, so the check below proves that the export sets it.
    std::size_t count = 9;
    std::string error;
    // A folder without a log is not an error: the export succeeds and still creates the output
    // file, with nothing in it.
    ASSERT_TRUE(hl::analytics::ExportEventLog(dir / "nothing-here", dir / "out.jsonl", count, error));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(std::filesystem::file_size(dir / "out.jsonl"), 0u);
    // The export does not create missing folders for its output; it reports failure.
    EXPECT_FALSE(hl::analytics::ExportEventLog(dir, dir / "no-such-folder" / "out.jsonl", count, error));
}

// The answer to the data-protection question reaches analytics and the adverts, and the next launch
// starts collecting from the stored answer.
TEST_F(EventLog, DataProtectionAnswerSwitchesCollectionAndAdverts) {
    FakeAnalytics sdk;
    // The fake must be in place before Launch, because start-up already decides about collection.
    hl::Analytics::SetCurrent(&sdk);
    Launch();
    EXPECT_FALSE(sdk.collecting) << "collection stays off until the question is answered";
    ASSERT_NE(KSUIGDPRPanel::Instance, nullptr);
    KSUIGDPRPanel::Instance->Show();
    KSUIGDPRPanel::Instance->OnClickAccepted();
    EXPECT_TRUE(sdk.collecting);
    EXPECT_TRUE(data()->IsGDPRAccepted());
    KSUIGDPRPanel::Instance->Show();
    KSUIGDPRPanel::Instance->OnClickDenied();
    EXPECT_FALSE(sdk.collecting);
    // Accepted once more after the denial, so that the answer stored when the game quits is a yes.
    KSUIGDPRPanel::Instance->OnClickAccepted();
    Quit();
    // The fake outlives the game, so its flag is still on from the first run. Clearing it means
    // that only the second launch can set it again.
    sdk.collecting = false;
    Launch();
    EXPECT_TRUE(sdk.collecting) << "a stored acceptance switches collection on at start-up";
    hl::Analytics::SetCurrent(nullptr);
}

}  // namespace
}  // namespace game::test
