// A store that could not be opened at launch (full or read-only disk) never writes the defaults it
// read in place of the player's data, and the player is told once that progress cannot be saved.
#include "../game/spine_fixture.h"
#include "data/ks_daily_reward_manager.h"
#include "platform/localization.h"
#include "support/small_disk.h"
#include "ui/ks_ui_common.h"

namespace game::test {
namespace {

struct DiskFault {
    const char* name;
    void (*apply)(testsupport::SmallDisk& disk);
    void (*mend)(testsupport::SmallDisk& disk);
};

class SaveProblemTest : public SpineTest, public ::testing::WithParamInterface<DiskFault> {};

TEST_P(SaveProblemTest, StoredCoinsAndCountsSurviveALaunchThatCouldNotReadThem) {
    testsupport::SmallDisk disk(dir);
    Launch();
    data()->AddCoin(204, "test");
    data()->SetPlayCountAllTime(16);
    data()->SetBestScore(321);
    Quit();

    GetParam().apply(disk);
    Launch();
    EXPECT_GT(hl::SaveFile::ProblemCount(), 0);
    EXPECT_TRUE(Logged("it stays closed for the rest of this session")) << ::testing::PrintToString(sink->lines);
    ASSERT_TRUE(RunUntil(KSGameState::Home, 3.0));
    RunFor(0.1);
    ASSERT_NE(KSUIDialogPanel::Instance, nullptr);
    EXPECT_TRUE(KSUIDialogPanel::Instance->isShown());
    EXPECT_EQ(KSUIDialogPanel::Instance->titleText->GetText(),
              hl::Localization::GetTerm(KSDataManager::strSaveProblemTitleTerm));
    EXPECT_NE(KSUIDialogPanel::Instance->messageText->GetText(), "Save/Unavailable Message");

    // Play goes on; the space comes back in the middle of it, and the next coins are earned then.
    data()->AddCoin(5, "test");
    data()->StartPlayBeginState();
    GetParam().mend(disk);
    data()->AddCoin(5, "test");
    data()->StartPlayBeginState();
    data()->SetCurrentScore(50);
    data()->StartPlayDeadBeginState();
    KSUIDialogPanel::Instance->Hide(true);
    RunFor(1.0);
    EXPECT_FALSE(KSUIDialogPanel::Instance->isShown()) << "told twice";
    Quit();

    sink->lines.clear();
    Launch();
    EXPECT_EQ(hl::SaveFile::ProblemCount(), 0);
    EXPECT_EQ(data()->GetCurrCoin(), 204);
    EXPECT_EQ(data()->playCountAllTime(), 16);
    EXPECT_EQ(data()->GetBestScore(), 321);
    EXPECT_TRUE(sink->lines.empty()) << ::testing::PrintToString(sink->lines);
    Quit();
}

// The disk fills while the game runs: a reward claimed then is not paid, and the player hears so at
// once, not at some later screen; the claim is still there once the disk has room.
TEST_F(SpineTest, AClaimThatCannotBeStoredSaysSoAtOnceAndStaysClaimable) {
    Launch();
    ASSERT_TRUE(RunUntil(KSGameState::Home, 3.0));
    RunFor(0.5);
    data()->SetDailyRewardStartDate(0, hl::Clock::Now().AddSeconds(-5 * 3600).ticks);
    ASSERT_LE(KSDailyRewardManager::RemainingSeconds(0), 0.0f);
    auto& dialog = *KSUIDialogPanel::Instance;
    ASSERT_FALSE(dialog.isShown());
    {
        testsupport::FullDiskWrites full;
        EXPECT_FALSE(KSDailyRewardManager::Claim(0));
        EXPECT_TRUE(dialog.isShown()) << "a claim failed and nobody was told";
        EXPECT_EQ(dialog.titleText->GetText(), hl::Localization::GetTerm(KSDataManager::strSaveProblemTitleTerm));
        EXPECT_EQ(data()->GetCurrCoin(), 0);
        EXPECT_LE(KSDailyRewardManager::RemainingSeconds(0), 0.0f);
    }
    dialog.Hide(true);
    RunFor(0.5);
    EXPECT_TRUE(KSDailyRewardManager::Claim(0));
    EXPECT_EQ(data()->GetCurrCoin(), KSDataManager::DailyRewardCoinCount_0);
    EXPECT_FALSE(dialog.isShown()) << "told twice";
}

INSTANTIATE_TEST_SUITE_P(
    Disk, SaveProblemTest,
    ::testing::Values(DiskFault{"Full", [](testsupport::SmallDisk& d) { d.Fill(); },
                                [](testsupport::SmallDisk& d) { d.Free(); }},
                      DiskFault{"ReadOnly", [](testsupport::SmallDisk& d) { d.SetReadOnly(true); },
                                [](testsupport::SmallDisk& d) { d.SetReadOnly(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
