// The play world driven through its states: placement, recycling, the dead line, deaths and continues.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include "world_fixture.h"

using game::KSGameState;
using game::KSPlayMode;

namespace {

TEST(WorldPlay, FirstLineWaitsForTheCharacterToRise) {
    worldtest::World w(KSPlayMode::UpLeftRight, 1);
    // The fixture leaves this null when there is no user container, so stop here before it is
    // dereferenced.
    ASSERT_NE(w.character, nullptr);
    w.StartRun();
    ASSERT_EQ(w.state(), KSGameState::PlayBegin);
    w.Seconds(1.0);
    EXPECT_TRUE(game::KSTDObstaclePool::Instance->llUsingObsLine.empty());  // standing still places nothing
    // Lift the character to 20 - 15.4 - 1/2: the first one-unit line comes within a 0.2 s poll.
    w.character->transform().SetPosition({0, 20 - 15.4f - 0.5f + 0.01f, 0});
    // Longer than one 0.2 s poll, so at least one poll sees the lifted character.
    w.Seconds(0.25);
    const auto& lines = game::KSTDObstaclePool::Instance->llUsingObsLine;
    ASSERT_FALSE(lines.empty());
    // The type is read back from the placed line, so the expected height holds whichever type was
    // chosen.
    const float b = w.obstacles->GetObstacleDistanceY(lines.front()->obsType, 1);
    EXPECT_NEAR(lines.front()->GetPosY(), 20 + b / 2, 1e-4f);
}

// Without a tap the character stays at 0.5 while the camera rig climbs, so the time of death
// follows from the rig's speed alone. The loop gives up after 40 s and leaves deathAt at -1, which
// the assertion below catches.
TEST(WorldPlay, APlayerWhoNeverTapsDiesAtTheDeadLine) {
    worldtest::World w(KSPlayMode::UpOneTap, 1);
    const std::string path = testing::TempDir() + "world_deadline.jsonl";
    hl::Trace::Open(path);
    w.StartRun();
    const float H = game::KSTDCamera::CamScreenHeightAtZero;
    double deathAt = -1;
    for (int i = 0; i < 60 * 40 && deathAt < 0; ++i) {
        w.Frames(1);
        EXPECT_NEAR(w.character->GetPosY(), 0.5f, 1e-4f);
        if (w.state() == KSGameState::PlayDeadBegin) deathAt = hl::Time::time();
    }
    // Closed before the assertion, which would leave the test early with the trace still open, and
    // before the file is read back.
    hl::Trace::Close();
    ASSERT_GT(deathAt, 0);
    // The rig creeps from 2.5 at one unit a second; the dead line slides in (1 s) once the rig passes
    // 0.5 H - 2.5; the run ends when the rig is 0.35 H above the character.
    const double startAt = 0.5 + 0.35;
    // Both conditions must hold, so the later one decides. The first is the climb from 2.5 to 0.5
    // H - 2.5 plus the 1 s slide, the second the climb from 2.5 to 0.35 H + 0.5. With H = 20 they
    // would take 6 s and 5 s, giving 6.
    const double creep = std::max(0.5 * H - 2.5 - 2.5 + 1.0, 0.35 * H + 0.5 - 2.5);
    EXPECT_NEAR(deathAt - startAt, creep, 0.3);
    bool traced = false;
    for (const auto& e : worldtest::ReadTrace(path))
        if (e.value("event", "") == "death") traced = e.value("cause", "") == "dead line";
    EXPECT_TRUE(traced);
}

// Row i starts at -25.5 + 4 i, so the 17 rows checked here span -25.5 to 38.5.
TEST(WorldPlay, WallRowsRecycleInOrderAfterAFortyUnitClimb) {
    worldtest::World w;
    w.StartRun();
    game::KSTDWallContainer& walls = *w.walls;
    EXPECT_FLOAT_EQ(walls.blockContainerLeft->GetBlockLinePosY(0), -25.5f);
    EXPECT_FLOAT_EQ(walls.blockContainerRight->GetBlockLinePosY(16), 38.5f);
    // The camera height is set directly and one update is run, so the whole climb is handled in a
    // single call: 40 / 4 = 10 rows have to move.
    walls.camPosY = 2.5f + 40;
    walls.UpdateBlockPos();
    EXPECT_EQ(walls.blockLineFloor, 10);
    EXPECT_EQ(walls.bottomBlockLineIndex, 10);
    // Rows 0 to 9 are stacked above the old top in their old order: row 0 lands at 42.5 and row 9
    // at 78.5. Row 10 has not moved and is now the lowest, at 14.5.
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(walls.blockContainerLeft->GetBlockLinePosY(i), 38.5f + 4 * (i + 1)) << i;
        EXPECT_FLOAT_EQ(walls.blockContainerRight->GetBlockLinePosY(i), 38.5f + 4 * (i + 1)) << i;
    }
    EXPECT_FLOAT_EQ(walls.bottomBlockLinePosY, -25.5f + 40);
}

TEST(WorldPlay, LinesBehindTheCameraGoBackToThePool) {
    worldtest::World w;
    w.StartRun();
    auto& pool = *game::KSTDObstaclePool::Instance;
    auto* line = pool.SpawnObstacleLine();
    line->Show(game::KSObstacleType::CubeStatic, 5, 7.5f, 1, 1, 1, 3, 0);
    EXPECT_EQ(pool.llUsingObstacle.size(), 3u);
    // The line sits at height 5 and is let go once the argument passes 5 + GoundWidth. The two
    // calls test 0.1 on either side of that limit. Releasing the line must hand back its three
    // obstacles too, which fills the pool up to 16 lines and 64 obstacles again.
    w.obstacles->CalcHideObstacle(5 + game::KSTDContainer::GoundWidth - 0.1f);
    EXPECT_EQ(pool.llUsingObsLine.size(), 1u);
    w.obstacles->CalcHideObstacle(5 + game::KSTDContainer::GoundWidth + 0.1f);
    EXPECT_TRUE(pool.llUsingObsLine.empty());
    EXPECT_TRUE(pool.llUsingObstacle.empty());
    EXPECT_EQ(pool.llUnusedObsLine.size(), 16u);
    EXPECT_EQ(pool.llUnusedObstacle.size(), 64u);
    // More than the pool holds makes it grow, for good.
    for (int i = 0; i < 20; ++i) pool.SpawnObstacleLine();
    // The 16 pooled lines run out, so four more are made, and ClearAll keeps all 20 for reuse.
    EXPECT_EQ(pool.madeLines(), 20);
    pool.ClearAll();
    EXPECT_EQ(pool.llUnusedObsLine.size(), 20u);
}

// A cube line right on the character: harmless while it pops in, deadly after.
TEST(WorldPlay, ObstaclesAreHarmlessForTheirFirstThreeTenths) {
    worldtest::World w;
    w.StartRun();
    w.character->TapRight();  // dynamic now
    w.Frames(2);
    auto& pool = *game::KSTDObstaclePool::Instance;
    auto* line = pool.SpawnObstacleLine();
    const hl::Vector3 p = w.character->GetPos();
    line->Show(game::KSObstacleType::BarShortStatic, 0, 0.5f, 1, 30, 30, 1, 0);  // a huge block
    line->transform().SetPosition({p.x, p.y, 0});
    // Clearing the local offset puts the block's centre on the character, and its size keeps the
    // two overlapping while the released body moves.
    for (auto* o : line->llObstacle) o->transform().SetLocalPosition({0, 0, 0});
    w.Frames(15);  // 0.25 s
    EXPECT_EQ(w.state(), KSGameState::PlayBegin);
    // 27 frames in all, or 0.45 s, which is past the 0.3 s grace.
    w.Frames(12);
    EXPECT_EQ(w.state(), KSGameState::PlayDeadBegin);
}

TEST(WorldPlay, TwoContactsInOneStepEndTheRunOnce) {
    worldtest::World w;
    const std::string path = testing::TempDir() + "world_twice.jsonl";
    w.StartRun();
    // Opened after StartRun so that the state changes of the start are not recorded; the one state
    // event counted below is the change to PlayDeadBegin.
    hl::Trace::Open(path);
    // A dynamic body that stays put, so only the obstacles decide.
    w.character->rigidbody2D->SetBodyType(hl::RigidbodyType2D::Dynamic);
    w.character->rigidbody2D->SetGravityScale(0);
    w.Frames(2);
    auto& pool = *game::KSTDObstaclePool::Instance;
    auto* line = pool.SpawnObstacleLine();
    const hl::Vector3 p = w.character->GetPos();
    line->Show(game::KSObstacleType::CubeStatic, p.y, 7.5f, 1, 1, 1, 2, 0);
    int i = 0;
    // The first cube goes 0.2 to the left of the character and the second 0.2 to the right, so
    // both overlap it when their grace ends together.
    for (auto* o : line->llObstacle) o->transform().SetLocalPosition({p.x + (i++ ? 0.2f : -0.2f), 0, 0});
    w.Seconds(0.35);
    // Extra time after the hit, in which a second death would show up in the trace.
    w.Seconds(0.2);
    hl::Trace::Close();
    EXPECT_EQ(w.state(), KSGameState::PlayDeadBegin);
    int deaths = 0, states = 0;
    for (const auto& e : worldtest::ReadTrace(path)) {
        deaths += e.value("event", "") == "death";
        states += e.value("event", "") == "state";
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(states, 1);
}

// Taps are tried in the home state, right after the home state is told to end, and in PlayBegin.
// Only the last may count as a jump.
TEST(WorldPlay, TapsReachTheCharacterOnlyInPlayBeginAndPlay) {
    worldtest::World w;
    w.flow.StartHomeBeginState();
    w.Seconds(0.5);
    w.user->TapRight();
    EXPECT_EQ(w.character->jumpCount, 0);
    w.flow.StartHomeEndState();
    w.user->TapRight();
    EXPECT_EQ(w.character->jumpCount, 0);
    w.Seconds(0.35);
    ASSERT_EQ(w.state(), KSGameState::PlayBegin);
    EXPECT_TRUE(w.character->rigidbody2D->isKinematic());
    w.user->TapRight();  // already jumps in PlayBegin and releases the body
    EXPECT_EQ(w.character->jumpCount, 1);
    EXPECT_FALSE(w.character->rigidbody2D->isKinematic());
    EXPECT_FLOAT_EQ(w.flow.playJumpDir(), 1.0f);
}

TEST(WorldPlay, OneTapZigzagsAwayFromTheWallItTouches) {
    worldtest::World w(KSPlayMode::UpOneTap);
    w.StartRun();
    w.flow.SetPlayJumpDir(-1);
    // Each pass jumps left and waits 0.35 s. The loop stops as soon as the direction turns, and
    // three jumps must be enough to reach the wall.
    for (int k = 0; k < 3 && w.flow.playJumpDir() < 0; ++k) {
        w.user->TapRight();  // either area jumps the current way
        w.Seconds(0.35);
    }
    EXPECT_FLOAT_EQ(w.flow.playJumpDir(), 1.0f);
    // Still in the left half, so it was the left wall that turned the direction.
    EXPECT_LT(w.character->GetPosX(), 0);
}

TEST(WorldPlay, AContinueKeepsWaveAndSpacingAndRevivesAtTheLastHeight) {
    worldtest::World w;
    w.StartRun();
    w.Seconds(2.0);
    ASSERT_EQ(w.state(), KSGameState::Play);
    // Known values written by hand, so the checks after the continue can tell kept values from
    // reset ones.
    w.playManager->wave = 3;
    w.obstacles->currObstaclesDistX = 5.7f;
    w.obstacles->currObstaclesDistY = 13.4f;
    // This jump releases the body, so finding it kinematic after the continue shows that reviving
    // holds it again.
    w.character->TapRight();
    w.Seconds(0.3);
    // Written directly, so a revival at 12 must come from this stored height.
    w.character->heighstPosY = 12;
    w.flow.StartPlayDeadBeginState();
    w.Seconds(2.0);
    ASSERT_EQ(w.state(), KSGameState::Result);
    w.flow.Continue();
    w.Seconds(0.35);
    ASSERT_EQ(w.state(), KSGameState::PlayBegin);
    EXPECT_EQ(w.playManager->wave, 3);
    EXPECT_FLOAT_EQ(w.obstacles->currObstaclesDistX, 5.7f);
    EXPECT_FLOAT_EQ(w.obstacles->currObstaclesDistY, 13.4f);
    EXPECT_NEAR(w.character->GetPosY(), 12, 1e-4f);
    EXPECT_TRUE(w.character->rigidbody2D->isKinematic());
    w.Seconds(1.0);
    EXPECT_NEAR(w.character->GetPosY(), 12, 1e-4f);  // hangs until the first tap
}

TEST(WorldPlay, CoinChainValuesRiseToFive) {
    worldtest::World w(KSPlayMode::UpLeftRight, 10);
    w.StartRun();
    int total = 0;
    for (int k = 0; k < 7; ++k) {
        // The index is read again on each pass because the coin to show next can change after a
        // pickup.
        auto* coin = w.coins->arrCoin[static_cast<std::size_t>(w.coins->currShownCoinIndex)];
        coin->Show();
        hl::Collider2D* body = w.character->collider2D;
        // The trigger is called by hand with the character's collider, so no frame or physics step
        // runs between pickups. Seven pickups give 1, 2, 3, 4, 5, 5, 5, or 25 coins.
        coin->OnTriggerEnter2D(*body);
        total += coin->coinCount;
    }
    EXPECT_EQ(total, 1 + 2 + 3 + 4 + 5 + 5 + 5);
    EXPECT_EQ(w.flow.GetCoin(), total);
}

// The run the autoplayer plays, continuing after each death: waves 1 to 4 end with 5, 6, 7 and 8 lines,
// and the whole trace is the same on a second run with the same seed.
TEST(WorldPlay, ScriptedAutoplayRunShowsTheFirstFourWavesTheSameEachTime) {
    std::vector<std::string> runs;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Created inside the loop, so the first world is gone before the second one seeds the
        // random numbers again with 2024.
        worldtest::World w(KSPlayMode::UpLeftRight, 1, 2024);
        game::KSTDAutoplayer player;
        // The process id keeps test processes running side by side apart. Both attempts share the
        // path, so each trace is read into memory before the next attempt opens it.
        const std::string path = testing::TempDir() + "world_autoplay-" + std::to_string(::getpid()) + ".jsonl";
        hl::Trace::Open(path);
        w.StartRun();
        // Ends when wave 5 begins, or after 600 s of frames, in which case the wave check below
        // fails.
        for (int i = 0; i < 60 * 600 && w.playManager->wave <= 4; ++i) {
            w.Frames(1, &player);
            if (w.state() == KSGameState::Result) w.flow.Continue();
        }
        hl::Trace::Close();
        std::vector<int> placed(6, 0);
        std::string all;
        for (const auto& e : worldtest::ReadTrace(path)) {
            if (e.value("event", "") == "wave_end") {
                const int wave = e.value("wave", 0);
                // The range check keeps the index inside the six slots; slot 0 is unused, and a
                // wave without an end event stays at 0.
                if (wave >= 1 && wave <= 5) placed[static_cast<std::size_t>(wave)] = e.value("placed", 0);
            }
            // Dumping writes the keys in sorted order, so equal events always give equal text.
            all += e.dump() + "\n";
        }
        EXPECT_GE(w.playManager->wave, 5);
        EXPECT_EQ(placed[1], 5);
        EXPECT_EQ(placed[2], 6);
        EXPECT_EQ(placed[3], 7);
        EXPECT_EQ(placed[4], 8);
        // Guards against a run that passes with the player hardly acting.
        EXPECT_GT(player.taps(), 20);
        runs.push_back(all);
    }
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
