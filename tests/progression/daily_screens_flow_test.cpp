// Both daily screens driven through the real scenes by scripted clicks, checked on the trace: a run
// reaches today's best-score goal, its challenge is claimed on the challenge screen (a second tap is
// refused), then the clock moves four hours and the first daily reward is claimed on the reward screen.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/ks_daily_challenge_manager.h"
#include "data/ks_data_manager.h"
#include "engine/core/platform_state.h"
#include "game/boot.h"
#include "game/ks_game_manager.h"
#include "platform/engine.h"
#include "platform/engine/ui.h"
#include "platform/localization.h"
#include "platform/native_services.h"
#include "platform/save_file.h"
#include "runtime/headless/script.h"
#include "ui/ks_ui_container.h"
#include "ui/screens/ks_ui_daily_challenge_panel.h"
#include "ui/screens/ks_ui_daily_reward_panel.h"
#include "ui/screens/ks_ui_home_panel.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using S = KSGameState;
using T = KSChallengeType;

// Runs the whole game without a window in a temporary directory. SetUp prepares the platform but
// doesn't start the game, so a test can write saved data before it calls Boot; after that the game
// moves on only through Step.
class DailyScreensFlow : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files;
        // anything left under the same name is removed first.
        dir = fs::temp_directory_path() / ("hl_daily_flow_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // Kept for TearDown, because the resource root is shared by the whole process.
        oldRoot = hl::Resources::root();
        hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
        hl::PlatformState& p = hl::Platform();
        p.persistentDataPath = (dir / "data").string();
        p.headless = true;
        p.screenWidth = 1080;
        p.screenHeight = 1920;
        p.dpi = 480;
        // A fixed seed makes the random choices repeat from run to run.
        hl::Random::InitState(11);
        hl::Localization::SetPersistence(false);
        hl::Localization::Reset();
        hl::Resources::UnloadUnusedAssets();
        hl::Localization::Load();
        hl::Clock::Set(*hl::DateTime::Parse("2026-12-22T10:00:00"));
        hl::Trace::Open((dir / "trace.jsonl").string());
        // Scripts name a button by its path in the scene; the resolver turns that path into the
        // screen point to click.
        hl::ScriptPlayer::SetClickResolver([](const std::string& path) { return hl::UiScreenCentreOf(path); });
    }
    void TearDown() override {
        hl::ScriptPlayer::SetClickResolver(nullptr);
        // There is no engine if the test stopped before Boot. It quits before the trace and the
        // save files are closed and the directory is removed, so its shutdown can still write to
        // them.
        if (engine) engine->Quit();
        engine.reset();
        hl::Trace::Close();
        hl::SaveFile::CloseAll();
        hl::LocalNotificationService::ResetDesktopService();
        hl::Resources::SetRoot(oldRoot);
        hl::Platform().dpi = 0;
        hl::Clock::UseSystemClock();
        fs::remove_all(dir);
    }
    void Boot() {
        engine = std::make_unique<hl::Engine>();
        game::Boot({});
    }
    KSGameManager* gm() { return KSGameManager::Instance; }
    // Runs one frame and moves the test's own time along with it. RunFor, RunUntil and Script all
    // measure by that time.
    void Step() {
        engine->Frame(engine->DesiredFrameSeconds());
        now += engine->DesiredFrameSeconds();
    }
    void RunFor(double seconds) {
        // The loop's small slack absorbs rounding in the sum of frame times: if 18 frames of 1/60
        // s add up to a hair under 0.3 s, no 19th frame is run.
        const double end = now + seconds;
        while (now < end - 1e-9) Step();
    }
    // The limit is in game seconds. The manager may not exist yet while the game boots, so it is
    // checked for null on every pass; the last check tells reaching the state from running out of
    // time.
    bool RunUntil(S state, double limit) {
        const double end = now + limit;
        while (now < end && !(gm() && gm()->currGameState == state)) Step();
        return gm() && gm()->currGameState == state;
    }
    // Plays one action at the present time and then runs a frame so the game can react. A failed
    // ASSERT here leaves only this helper, not the test that called it.
    void Script(const std::string& action) {
        std::string error;
        auto actions = hl::ParseScript("t=" + std::to_string(now) + " " + action, error);
        ASSERT_TRUE(actions) << error;
        hl::ScriptPlayer player(std::move(*actions));
        // The time was written into the script with six decimals and may have been rounded up, so
        // the player is asked for a millisecond later to be sure the action is due.
        player.Update(now + 1e-3, *engine);
        Step();
    }
    // Closes the trace so that its lines are complete in the file, then collects the matching
    // ones. An empty action matches every action of the event.
    std::vector<nlohmann::json> Trace(const std::string& event, const std::string& action = {}) {
        hl::Trace::Close();
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            // With exceptions off, a line that isn't valid JSON gives a discarded value, which the
            // is_object check skips.
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.value("event", "") == event && (action.empty() || j.value("action", "") == action))
                out.push_back(j);
        }
        // Later events go to a second file that is never read back, so call this only after the
        // last action a test wants to see.
        hl::Trace::Open((dir / "trace-more.jsonl").string());
        return out;
    }

    fs::path dir;
    std::string oldRoot;
    std::unique_ptr<hl::Engine> engine;
    double now = 0;
};

TEST_F(DailyScreensFlow, ClaimAChallengeAfterARunAndARewardFourHoursLater) {
    // Today's challenges as yesterday's launch left them: the best score of the day first.
    hl::SaveFile::SetDataDirectory(dir / "data");
    // The stored day has to equal today, so that the launch takes these challenges as today's own.
    const int today = KSDailyChallengeManager::DayNumber(hl::Clock::Now());
    hl::Preferences::SetInt(KSDailyChallengeManager::strDailyChallengeDays, today);
    // The first number belongs to the challenge shown as item 0, the one clicked below.
    hl::Preferences::SetString(KSDailyChallengeManager::strDailyChallengeTypeOrder, "1,4");
    for (int i = 0; i < ChallengeTypeCount; ++i) {
        const auto t = static_cast<T>(i);
        const bool on = t == T::ScoreDailyBest || t == T::JumpDailyTotal;
        hl::Preferences::SetInt(KSDailyChallengeManager::StateKey(t), on ? 0 : -1);
        // A score of 100 is within reach of the run below; 510 jumps are not, so just one
        // challenge can succeed.
        hl::Preferences::SetInt(KSDailyChallengeManager::GoalKey(t), t == T::ScoreDailyBest ? 100 : 510);
        hl::Preferences::SetInt(KSDailyChallengeManager::OngoingKey(t), 0);
    }
    hl::SaveFile::Save(KSDataManager::strGDPRConsent, 1, "SaveData");  // asked and answered earlier
    // Closing the files here makes Boot open them afresh, as a new launch would.
    hl::SaveFile::CloseAll();
    Boot();
    ASSERT_TRUE(RunUntil(S::Home, 8.0));
    RunFor(1.0);

    // A run that reaches the goal.
    Script("click Main/UI/Home Panel/Play Btn");
    ASSERT_TRUE(RunUntil(S::Play, 5.0));
    // Sets the score directly, over the goal of 100, so the run needs no actual play.
    KSDataManager::Instance->SetCurrentScore(150);
    gm()->StartPlayDeadBeginState();
    RunFor(0.4);
    // The game may have left the dying state by itself within 0.4 s; only if it hasn't is the end
    // of the run forced.
    if (gm()->currGameState == S::PlayDeadBegin) gm()->StartPlayEndState();
    ASSERT_TRUE(RunUntil(S::Result, 5.0));
    RunFor(3.0);
    Script("click Main/UI/Result Panel/Continue Container/Close Btn");
    ASSERT_TRUE(RunUntil(S::Home, 5.0));
    RunFor(3.0);
    EXPECT_EQ(KSUIHomePanel::Instance->dailyChallengeBtn->rewardNotiCount, 1);

    // The challenge screen: claim, then a refused second tap, then back home.
    const std::string item = "Main/UI/Daily Challenge Panel/Content Container/Challenge Item 0/Reward Btn";
    Script("click Main/UI/Home Panel/Menu/Daily Challenge Btn");
    RunFor(0.5);
    EXPECT_EQ(KSUIContainer::Instance->GetLastShownScenePanel(), KSUIDailyChallengePanel::Instance);
    // Later amounts are compared with this balance, so coins gained before this point don't
    // matter.
    const int coinsBefore = KSDataManager::Instance->GetCurrCoin();
    Script("click " + item);
    RunFor(0.3);
    Script("click " + item);
    RunFor(0.3);
    // Exactly one payment of 100: the second tap added nothing.
    EXPECT_EQ(KSDataManager::Instance->GetCurrCoin(), coinsBefore + 100);
    EXPECT_EQ(KSUIHomePanel::Instance->dailyChallengeBtn->rewardNotiCount, 0);
    Script("key back");
    RunFor(3.0);  // the home panel fades in and its buttons pop in again
    EXPECT_EQ(KSUIContainer::Instance->GetLastShownScenePanel(), KSUIHomePanel::Instance);

    // The reward screen: reward 0 is waiting; four hours later it can be claimed.
    const std::string reward = "Main/UI/Daily Reward Panel/Content Container/Reward Content Item 0/Content Btn";
    Script("click Main/UI/Home Panel/Menu/Daily Reward Btn");
    RunFor(0.5);
    Script("click " + reward);  // still waiting: refused
    RunFor(0.3);
    // Moves the wall clock by reward 0's full wait of 14400 s without running frames for it; the
    // test's own time stays where it was.
    Script("clock +14400");
    RunFor(0.5);
    Script("click " + reward);
    RunFor(0.5);
    Script("key back");
    RunFor(0.5);

    const auto success = Trace("challenge", "success");
    ASSERT_EQ(success.size(), 1u);
    EXPECT_EQ(success[0]["kind"], "ScoreDailyBest");
    const auto claims = Trace("challenge", "claim");
    // Two taps on the item, yet a single claim in the trace.
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]["kind"], "ScoreDailyBest");
    const auto rewards = Trace("reward", "claim");
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0]["index"], 0);
    // The traced time left is that of the new wait, so the claim restarted the full four hours.
    EXPECT_NEAR(rewards[0]["remaining"].get<double>(), 14400, 1);
    // 100 from the challenge plus 50 from the reward; the early tap on the reward paid nothing.
    EXPECT_EQ(KSDataManager::Instance->GetCurrCoin(), coinsBefore + 150);
    std::vector<std::string> refused;
    for (const auto& s : Trace("sound"))
        if (s.value("clip", "") == "Buttons_04") refused.push_back(s.dump());  // the warning click
    // One refusal comes from the second tap on the challenge and one from the early tap on the
    // reward. The bound is a minimum, as other clicks may play the same clip.
    EXPECT_GE(refused.size(), 2u);
}

}  // namespace
}  // namespace game::test
