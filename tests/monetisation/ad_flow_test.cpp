// The desktop advert service end to end, scripted as a player would: a continue by watching a video,
// the interstitial on the second home visit past the fourth run, and Escape on an advert at home
// (closing it, never quitting). Checked on the trace.
#include <fstream>

#include <gtest/gtest.h>

#include "../game/spine_fixture.h"
#include "monetisation/ks_ad_format_managers.h"
#include "platform/ad_networks.h"
#include "platform/game_service.h"
#include "platform/engine/ui.h"
#include "platform/local/ads/desktop_ad_service.h"
#include "runtime/headless/script.h"

namespace game::test {
namespace {

using S = KSGameState;

class AdFlow : public SpineTest {
protected:
    void SetUp() override {
        SpineTest::SetUp();
        hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
        // Every request fills quickly, so the flow does not hang on the draws.
        hl::AdServiceSettings s = hl::AdServiceSettings::Defaults();
        for (auto& network : s.load)
            for (auto& f : network) f = {0.2, 0.6, 1.0, 0.0};
        s.videoLength = 6.0;
        s.videoSkipAfter = 2.0;
        s.interstitialCloseAfter = 2.0;
        hl::DesktopAdService::OverrideSettings(&s);
        tracePath = (dir / "trace.jsonl").string();
        ASSERT_TRUE(hl::Trace::Open(tracePath));
        hl::ScriptPlayer::SetClickResolver([](const std::string& path) -> std::optional<hl::Vector2> {
            float x = 0, y = 0;
            if (path.rfind("Ads/", 0) == 0) {
                if (hl::AdNetworks::ControlScreenPoint(path, x, y)) return hl::Vector2{x, y};
                return std::nullopt;
            }
            return hl::UiScreenCentreOf(path);
        });
    }
    void TearDown() override {
        SpineTest::TearDown();
        hl::Trace::Close();
        hl::ScriptPlayer::SetClickResolver(nullptr);
        hl::DesktopAdService::OverrideSettings(nullptr);
    }
    void Script(const std::string& action) {
        std::string error;
        auto actions = hl::ParseScript("t=" + std::to_string(now) + " " + action, error);
        ASSERT_TRUE(actions) << error;
        hl::ScriptPlayer player(std::move(*actions));
        player.Update(now + 1e-3, *engine);
        Step();
    }
    void PlayAndDie() {
        Script("click Main/UI/Home Panel/Play Btn");
        ASSERT_TRUE(RunUntil(S::Play, 4.0));
        data()->SetCurrentScore(12);
        gm()->StartPlayDeadBeginState();
        ASSERT_TRUE(RunUntil(S::Result, 4.0));
        RunFor(3.0);  // the continue offers fade in
    }
    std::vector<nlohmann::json> Events(std::string_view event) {
        hl::Trace::Close();
        std::vector<nlohmann::json> out;
        std::ifstream in(tracePath);
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.value("event", "") == event) out.push_back(j);
        }
        return out;
    }
    std::string tracePath;
};

TEST_F(AdFlow, ContinueByVideoInterstitialAfterTheRightRunsAndEscapeOnTheAdvertAtHome) {
    struct Off : hl::GameService {
        bool isAvailable() const override { return false; }
        bool isSignedIn() const override { return false; }
        void Authenticate(Done) override {}
        void SignOut(Done) override {}
        void LoadScores(const hl::LeaderboardQuery&, ScoresDone) override {}
        void ReportScore(std::string_view, std::int64_t, Done) override {}
        void LoadAchievements(AchievementsDone) override {}
        std::shared_ptr<hl::Achievement> CreateAchievement(std::string_view) override { return nullptr; }
        void ReportProgress(const std::shared_ptr<hl::Achievement>&, Done) override {}
        void ShowLeaderboard(std::string_view, hl::LeaderboardTimeScope, Closed) override {}
        void ShowAchievements(Closed) override {}
    } off;
    hl::GameServices::SetCurrent(&off);
    Launch();
    data()->SetGDPRAccepted();
    data()->SetPlayCountAllTime(3);
    ASSERT_TRUE(RunUntil(S::Home, 3.0));
    RunFor(10.0);  // the rewarded networks are created and loaded

    // Run 4: lost, continued by watching the video to its end.
    PlayAndDie();
    Script("click Main/UI/Result Panel/Continue Container/Reward Video Btn");
    ASSERT_TRUE(hl::AdNetworks::FullScreenShown());
    RunFor(1.0);
    Script("key back");  // too early to close: swallowed, the result screen stays
    EXPECT_TRUE(hl::AdNetworks::FullScreenShown());
    EXPECT_EQ(gm()->currGameState, S::Result);
    RunFor(6.0);
    Script("click Ads/Close Btn");
    EXPECT_FALSE(hl::AdNetworks::FullScreenShown());
    ASSERT_TRUE(RunUntil(S::Play, 4.0));
    EXPECT_EQ(gm()->rewardVideoContinueCount, 1);
    gm()->StartPlayDeadBeginState();
    ASSERT_TRUE(RunUntil(S::Result, 4.0));
    RunFor(3.0);
    Script("click Main/UI/Result Panel/Continue Container/Close Btn");

    // Home after run 5 (the continue counted): the first request after launch never shows.
    ASSERT_TRUE(RunUntil(S::Home, 3.0)) << ToString(gm()->currGameState) << " lure " << ToString(gm()->lureType);
    RunFor(0.5);
    EXPECT_FALSE(hl::AdNetworks::FullScreenShown());
    ASSERT_NE(KSADInterstitialManager::Instance, nullptr);
    EXPECT_EQ(KSADInterstitialManager::Instance->showCount(), 0);
    RunFor(125.0);  // past the cap the video's close restarted

    PlayAndDie();
    Script("click Main/UI/Result Panel/Continue Container/Close Btn");
    ASSERT_TRUE(RunUntil(S::Home, 3.0));
    RunFor(0.2);
    ASSERT_TRUE(hl::AdNetworks::FullScreenShown());
    EXPECT_EQ(KSADInterstitialManager::Instance->showCount(), 1);
    Script("key back");  // before its close button: swallowed
    RunFor(2.5);
    Script("key back");  // closes the advert, and the game does not take it as back at home
    RunFor(0.5);
    EXPECT_FALSE(hl::AdNetworks::FullScreenShown());
    EXPECT_FALSE(engine->quitRequested());
    EXPECT_EQ(gm()->currGameState, S::Home);

    std::vector<std::string> seen;
    for (const auto& e : Events("ad")) {
        const std::string what = e.value("what", "");
        if (what == "shown" || what == "completed" || what == "closed" || what == "rewarded")
            seen.push_back(what + " " + e.value("format", "") + (e.contains("reward") ? " " + e["reward"].get<std::string>() : ""));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"shown rewarded", "completed rewarded", "closed rewarded",
                                              "rewarded rewarded Continue", "shown interstitial", "closed interstitial"}));
    std::vector<std::string> analytics;
    for (const auto& e : Events("analytics"))
        if (e["name"].get<std::string>().rfind("Ad", 0) == 0)
            analytics.push_back(e["name"].get<std::string>() + " " + e["params"]["Placement"].get<std::string>());
    EXPECT_EQ(analytics, (std::vector<std::string>{"AdRewardVideoShow Continue", "AdInterstitialShow Home"}));
}

TEST_F(AdFlow, VideoEndsWhilePlayIsPausedAndItsDrawsLeaveTheGamesRandomAlone) {
    Launch();
    ASSERT_TRUE(RunUntil(S::Home, 3.0));
    RunFor(10.0);
    auto* video = KSADRewardVideoManager::Instance;
    ASSERT_TRUE(video->HasAd());
    hl::Time::SetTimeScale(0);
    video->ShowAd(KSAdPlacement::Shop, KSAdRewardType::ShopCoin);
    RunFor(6.5);  // unscaled time runs on
    EXPECT_TRUE(video->isCompleted);
    Script("key back");
    EXPECT_FALSE(hl::AdNetworks::FullScreenShown());
    hl::Time::SetTimeScale(1);

    // The service's own stream: asking it for adverts draws nothing from the game's source.
    hl::Random::InitState(99);
    const int expected = hl::Random::Range(0, 1 << 30);
    hl::Random::InitState(99);
    hl::DesktopAds().PreloadInterstitial();
    hl::DesktopAds().LoadRewardedInterstitial();
    EXPECT_EQ(hl::Random::Range(0, 1 << 30), expected);
}

}  // namespace
}  // namespace game::test
