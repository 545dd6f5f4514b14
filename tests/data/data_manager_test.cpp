// The player data store: first-launch defaults, level and leaderboard rules, coins, and the catalogue.
#include "../game/spine_fixture.h"

#include <fstream>

#include "memory_cloud_store.h"
#include "platform/local/cloud/local_cloud_store.h"
#include "services/ks_cloud_services_manager.h"

namespace game::test {
namespace {

using CT = KSCharacterType;

// Pins what a player sees with no saved data. The catalogue sizes and first names depend on the
// sprites in the resource folder, so adding or removing a character image means changing the
// numbers here too.
TEST_F(SpineTest, FirstLaunchDefaultsAndCatalogue) {
    Launch();
    KSDataManager& d = *data();
    EXPECT_EQ(d.GetCurrCoin(), 0);
    EXPECT_EQ(d.GetBestScore(), 0);
    EXPECT_EQ(d.GetUserLevel(), 1);
    EXPECT_EQ(d.GetDifficulty(), 1);
    EXPECT_EQ(d.GetSelectedPlayMode(), KSPlayMode::UpOneTap);
    EXPECT_FALSE(d.GetSoundFXMute());
    EXPECT_FALSE(d.GetBGMMute());
    EXPECT_FALSE(d.HasBuyIAPNOADS());
    EXPECT_FALSE(d.IsGDPRAsked());
    EXPECT_EQ(d.GetLastSelectedCharacterName(), "Pattern00");
    EXPECT_EQ(d.GetLastSelectedCharacterType(), CT::Pattern);
    EXPECT_EQ(d.GetLastSelectedTailName(), "Tail00");
    // With no score yet the player's own entry equals the empty one.
    EXPECT_EQ(d.leaderboardLocalUserDataAllTime, d.emptyLeaderboardUserData);
    EXPECT_EQ(d.GetUnlockedCharacterCount(CT::Pattern), 1);
    EXPECT_EQ(d.GetUnlockedCharacterCount(CT::Monster), 0);
    EXPECT_EQ(d.GetUnlockedCharacterCount(CT::Flag), 0);
    EXPECT_EQ(d.GetUnlockedCharacterCount(CT::Tail), 1);
    // End closes the list of types and has no characters, so its count is 0.
    EXPECT_EQ(d.GetUnlockedCharacterCount(CT::End), 0);

    EXPECT_EQ(d.totalCharacterPatternCount(), 32);
    EXPECT_EQ(d.totalCharacterMonsterCount(), 12);
    EXPECT_EQ(d.totalCharacterFlagCount(), 50);
    EXPECT_EQ(d.totalCharacterTailCount(), 20);
    EXPECT_EQ(d.arrPatternCharacterName().front(), "Pattern00");
    EXPECT_EQ(d.arrMonsterCharacterName().front(), "MonAlien");
    EXPECT_EQ(d.arrFlagCharacterName().front(), "FlagAustria");
    EXPECT_EQ(d.arrTailCharacterName().front(), "Tail00");
    int owned = 0;
    for (const auto& [name, entry] : d.dicCharacterData()) owned += entry.isPurchased ? 1 : 0;
    // The starting pattern and the starting tail, which agrees with the two counts of 1 above.
    EXPECT_EQ(owned, 2);
    const KSCharacterData& first = d.dicCharacterData().at("Pattern00");
    // A pattern character has two different textures, a flag only one.
    ASSERT_EQ(first.arrTexture.size(), 2u);
    EXPECT_NE(first.arrTexture[0], first.arrTexture[1]);
    EXPECT_EQ(d.dicCharacterData().at("FlagAustria").arrTexture.size(), 1u);
}

TEST_F(SpineTest, StoredLevelAboveTenComesBackToTen) {
    hl::SaveFile::SetDataDirectory(dir);
    // Written straight to the file before the launch, because the value has to be there when the
    // data manager loads.
    hl::SaveFile::Save("userLv", 12);
    // Closes the store, so that the launch opens the file anew and reads the level from it.
    hl::SaveFile::CloseAll();
    Launch();
    EXPECT_EQ(data()->GetUserLevel(), 10);
}

// The table holds one level for each full hundred points, at most 10, and a level that isn't
// lowered by a poor run. From level 2 a score of 350 gives 3, but from level 5 it changes nothing.
// 1200 would be 12 and stops at 10, and 99 doesn't reach a hundred, so level 1 stays.
TEST_F(SpineTest, DeathSettlesBestScoreAndLevel) {
    Launch();
    struct Case {
        std::int64_t score;
        int levelBefore, levelAfter;
    };
    const Case cases[] = {{1099, 3, 10}, {1200, 9, 10}, {99, 1, 1}, {350, 5, 5}, {350, 2, 3}, {5000, 10, 10}};
    for (const Case& c : cases) {
        data()->SetUserLevel(c.levelBefore);
        data()->SetCurrentScore(c.score);
        data()->StartPlayDeadBeginState();
        EXPECT_EQ(data()->GetUserLevel(), c.levelAfter) << c.score << " from level " << c.levelBefore;
    }
    // The cases share one launch, so the best score is the highest of them all.
    EXPECT_EQ(data()->GetBestScore(), 5000);
    // Leaving the home state clears the mark of a new best, so the check after the next death
    // can't pass or fail on an old value.
    data()->StartHomeEndState();
    EXPECT_FALSE(data()->isLastPlayScoreBest());
    data()->SetCurrentScore(5000);  // equal to the best: not a new best
    data()->StartPlayDeadBeginState();
    EXPECT_FALSE(data()->isLastPlayScoreBest());
}

// Follows the counter through one full cycle. A report sets it to 1 and each skipped run adds one,
// so five skipped runs take it to 6. The next run is reported even though its 50 is below the 100
// reported before, and the counter is back at 1.
TEST_F(SpineTest, LeaderboardReportsABetterScoreOrAfterFiveSkippedRuns) {
    Launch();
    // Lowers the flag before the death, so what it returns belongs to this run and not to an
    // earlier report.
    auto die = [this](std::int64_t score) {
        gm()->needShowWeeklyRanking = false;
        data()->SetCurrentScore(score);
        data()->StartPlayDeadBeginState();
        return gm()->needShowWeeklyRanking;  // raised only by a report
    };
    EXPECT_FALSE(die(0));
    EXPECT_EQ(data()->leaderboardScoreReportTryIndex(), 0);  // score 0 never moves the counter
    EXPECT_TRUE(die(100));
    EXPECT_EQ(data()->leaderboardScoreReportTryIndex(), 1);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(die(50)) << "skipped run " << i + 1;
    EXPECT_EQ(data()->leaderboardScoreReportTryIndex(), 6);
    EXPECT_TRUE(die(50));
    // The lower score replaces the 100, so later runs are measured against 50.
    EXPECT_EQ(data()->lastReportedLeaderboardScore(), 50);
    EXPECT_EQ(data()->leaderboardScoreReportTryIndex(), 1);
}

// Tries both sides of the price. With 99 coins the call is refused and the balance stays as it
// was; with exactly 100 it succeeds and leaves 0.
TEST_F(SpineTest, ContinueByCoinNeedsAHundred) {
    Launch();
    data()->AddCoin(99);
    EXPECT_FALSE(data()->ContinueByUsingCoin());
    EXPECT_EQ(data()->GetCurrCoin(), 99);
    data()->AddCoin(1);
    EXPECT_TRUE(data()->ContinueByUsingCoin());
    EXPECT_EQ(data()->GetCurrCoin(), 0);
}

TEST_F(SpineTest, UnlockBuyAndRestoreThroughTheCloudStore) {
    MemoryCloudStore cloud;
    // The store is on this test's stack and only its address is handed over. It has to be set
    // before the launch and must outlive the game, which is why the test ends with a Quit.
    hl::CloudKeyValueStore::SetCurrent(&cloud);
    Launch();
    KSDataManager& d = *data();

    d.SetCharacterUnlocked(CT::Pattern, "Pattern00");  // already owned
    EXPECT_EQ(d.GetUnlockedCharacterCount(CT::Pattern), 1);
    // Unlocking what is owned already raises no count and writes nothing to the cloud.
    EXPECT_EQ(cloud.writes, 0);

    d.AddCoin(500);
    const int monsterPrice = KSDataManager::GetCharacterPrice(CT::Monster);
    // The balance goes from 500 to exactly 0, so this also fixes the price of a monster at 500.
    EXPECT_TRUE(d.BuyCharacter(CT::Monster, "MonBear", monsterPrice));
    EXPECT_EQ(d.GetCurrCoin(), 0);
    EXPECT_EQ(d.GetUnlockedCharacterCount(CT::Monster), 1);
    // Refused, nothing taken: an item owned already, or a price above the balance.
    d.AddCoin(monsterPrice);
    // The balance covers the price here, so owning the item is the only ground for refusing it.
    EXPECT_FALSE(d.BuyCharacter(CT::Monster, "MonBear", monsterPrice));
    // One coin short, for an item that isn't owned.
    EXPECT_FALSE(d.BuyCharacter(CT::Monster, "MonCat", monsterPrice + 1));
    EXPECT_FALSE(d.IsCharacterPurchased("MonCat"));
    EXPECT_EQ(d.GetCurrCoin(), monsterPrice);
    EXPECT_EQ(d.GetUnlockedCharacterCount(CT::Monster), 1);
    // A negative amount takes the coins off again.
    d.AddCoin(-monsterPrice);
    EXPECT_TRUE(d.dicCharacterData().at("MonBear").isPurchased);
    // The purchase went to the cloud store under the character's name as well as into the local
    // data.
    EXPECT_TRUE(cloud.GetBool("MonBear"));

    // Set in the cloud only; the local data doesn't know these flags until the restore.
    for (const char* flag : {"FlagAustria", "FlagChad", "FlagVietnam"}) cloud.SetBool(flag, true);
    cloud.SetBool("Pattern00", true);  // owned here too: nothing to do
    // Setting values above counted as writes too. From here the counter shows only what the
    // restore does.
    cloud.writes = 0;
    d.RestoreCharacters();
    EXPECT_EQ(d.GetUnlockedCharacterCount(CT::Flag), 3);
    EXPECT_EQ(d.GetUnlockedCharacterCount(CT::Pattern), 1);
    for (const char* flag : {"FlagAustria", "FlagChad", "FlagVietnam"}) {
        // The catalogue entry and the purchase query are checked separately, so the two can't
        // drift apart after a restore.
        EXPECT_TRUE(d.dicCharacterData().at(flag).isPurchased) << flag;
        EXPECT_TRUE(d.IsCharacterPurchased(flag)) << flag;
    }
    // One write for each flag newly unlocked. Pattern00 and MonBear are in the cloud too but were
    // owned here, so they add none.
    EXPECT_EQ(cloud.writes, 3);
    d.RestoreCharacters();  // a second refresh changes nothing
    EXPECT_EQ(d.GetUnlockedCharacterCount(CT::Flag), 3);

    // Ownership survives the next launch.
    Quit();
    Launch();
    EXPECT_TRUE(data()->dicCharacterData().at("FlagChad").isPurchased);
    EXPECT_EQ(data()->GetUnlockedCharacterCount(CT::Monster), 1);
    Quit();  // the game lets go of the cloud store before the store goes
}

// Builds the catalogue from a small folder made for the test, where each name and pairing is
// known, and leaves the last pattern sprite without its second image.
TEST_F(SpineTest, CatalogueFromAFolderWithAnOddNumberOfPatternSprites) {
    const std::filesystem::path res = dir / "res";
    const std::filesystem::path src = std::filesystem::path(HOPLARK_RESOURCE_DIR) / "Textures/Character/Pattern/00.png";
    // Copies one real image under each given name, so the files load properly while only their
    // names differ.
    auto put = [&](const char* folder, std::initializer_list<const char*> stems) {
        std::filesystem::create_directories(res / "Textures/Character" / folder);
        for (const char* stem : stems)
            std::filesystem::copy_file(src, res / "Textures/Character" / folder / (std::string(stem) + ".png"));
    };
    put("Pattern", {"q1", "q1b", "q2", "q2b", "q3"});
    put("Mon", {"MonQuux"});
    put("Flag", {"Qa", "Qb"});
    put("Tail", {"q0"});
    // The resource root is shared by the whole process. It is put back as soon as the catalogue is
    // built, before the checks, so a failing ASSERT can't leave later tests on this folder.
    const std::string previousRoot = hl::Resources::root();
    hl::Resources::SetRoot(res.string());
    hl::SaveFile::SetDataDirectory(dir / "data");
    // Only an engine and the one component are made, and the catalogue is built by a direct call,
    // without the launch of the whole game.
    engine = std::make_unique<hl::Engine>();
    auto* d = hl::GameObject::Create("Data")->AddComponent<KSDataManager>();
    d->BuildCharacterCatalogue();
    hl::Resources::SetRoot(previousRoot);

    EXPECT_EQ(d->totalCharacterPatternCount(), 2);  // the fifth sprite has no partner
    // Sprites are taken two at a time and the first one names the character. The type is put
    // before the file name for patterns, flags and tails, while MonQuux keeps its file name as it
    // is.
    EXPECT_EQ(d->arrPatternCharacterName(), (std::vector<std::string>{"Patternq1", "Patternq2"}));
    EXPECT_EQ(d->arrMonsterCharacterName(), (std::vector<std::string>{"MonQuux"}));
    EXPECT_EQ(d->arrFlagCharacterName(), (std::vector<std::string>{"FlagQa", "FlagQb"}));
    EXPECT_EQ(d->arrTailCharacterName(), (std::vector<std::string>{"Tailq0"}));
    // Two patterns, one monster, two flags and one tail.
    EXPECT_EQ(d->dicCharacterData().size(), 6u);
    const KSCharacterData& q2 = d->dicCharacterData().at("Patternq2");
    ASSERT_EQ(q2.arrTexture.size(), 2u);
    // The first texture is that of the sprite shown for the character, the second comes from its
    // partner q2b.
    EXPECT_EQ(q2.arrTexture[0], q2.sprite->texture);
    EXPECT_NE(q2.arrTexture[1], q2.arrTexture[0]);
}

TEST_F(SpineTest, LocalCloudStoreKeepsValuesAcrossReopening) {
    hl::SaveFile::SetDataDirectory(dir);
    {
        // The block ends the life of this store, so the one opened below has to read the values
        // from the file.
        hl::LocalCloudStore store(dir / "cloud.sqlite");
        store.SetBool("FlagChad", true);
        store.SetLong("n", 7);
        store.SetList("l", nlohmann::json::array({1, 2}));
    }
    hl::LocalCloudStore store(dir / "cloud.sqlite");
    EXPECT_TRUE(store.GetBool("FlagChad"));
    EXPECT_FALSE(store.GetBool("FlagCuba"));
    EXPECT_FALSE(store.GetBool("n"));  // another type reads as absent
    EXPECT_EQ(store.GetLong("n"), 7);
    EXPECT_EQ(store.GetList("l"), nlohmann::json::array({1, 2}));
    // A list read as a dictionary is null, in the same way.
    EXPECT_TRUE(store.GetDictionary("l").is_null());

    // The manager keeps the last external change that named keys.
    engine = std::make_unique<hl::Engine>();
    auto* cloud = hl::GameObject::Create("Cloud")->AddComponent<KSCloudServicesManager>();
    // Called by hand in place of a real change from outside. The second call names no keys and
    // must not wipe out the key kept from the first.
    hl::CloudKeyValueStore::Current().onChangedExternally(1, {"FlagChad"});
    hl::CloudKeyValueStore::Current().onChangedExternally(1, {});
    EXPECT_EQ(cloud->arrKeyValueStoreChangedKeys, (std::vector<std::string>{"FlagChad"}));
    EXPECT_TRUE(cloud->HasChangedKeys());
}

TEST_F(SpineTest, TamperAlarmsResetTheData) {
    Launch();
    data()->AddCoin(250);
    data()->SetUserLevel(4);
    // Launching has to set this handler. The test stops here if it is empty, because calling an
    // empty std::function throws.
    ASSERT_TRUE(hl::ObscuredPrefs::onAlterationDetected);
    hl::ObscuredPrefs::onAlterationDetected();  // the protected store found an altered value
    // The alarm wipes coins and level back to their first values, and says so in the log.
    EXPECT_EQ(data()->GetCurrCoin(), 0);
    EXPECT_EQ(data()->GetUserLevel(), 1);
    EXPECT_TRUE(Logged("altered stored value"));
    Quit();
    EXPECT_FALSE(hl::ObscuredPrefs::onAlterationDetected);  // disarmed with the component
    Launch();
    // The reset reached the stored data: the 250 coins don't come back with the next launch.
    EXPECT_EQ(data()->GetCurrCoin(), 0);
}

}  // namespace
}  // namespace game::test
