// Tables of the world's rules: spacing by difficulty and wave, sizes, counts, coin delays and score.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ks_game_manager.h"
#include "world_fixture.h"

using game::KSObstacleType;
using game::KSPlayMode;
using game::KSTDObstacleContainer;

namespace {

// One row holds the start values for a mode and difficulty, the floors, and how many NarrowSpacing
// calls it takes to reach each floor. A count of 0 means that InitialSpacing already gives the
// floor.
struct SpacingCase {
    KSPlayMode mode;
    int difficulty;
    float gap0, spacing0;
    int gapFloorWave, spacingFloorWave;  // wave ends after which the floor is reached
    float gapFloor, spacingFloor;
};

TEST(WorldRules, SpacingStartsFromDifficultyAndNarrowsToTheFloorOfTheMode) {
    const SpacingCase cases[] = {
        {KSPlayMode::UpLeftRight, 1, 7.5f, 15.4f, 6, 7, 2.4f, 9.0f},
        {KSPlayMode::UpOneTap, 1, 7.5f, 15.4f, 6, 6, 2.5f, 10.0f},
        {KSPlayMode::UpOneTap, 10, 3.0f, 10.0f, 1, 0, 2.5f, 10.0f},
        {KSPlayMode::UpLeftRight, 10, 3.0f, 10.0f, 1, 1, 2.4f, 9.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " d " << c.difficulty);
        float x = 0, y = 0;
        int cubes = 0;
        KSTDObstacleContainer::InitialSpacing(c.difficulty, c.mode, x, y, cubes);
        EXPECT_NEAR(x, c.gap0, 1e-4f);
        EXPECT_NEAR(y, c.spacing0, 1e-4f);
        // -1 marks a floor not reached yet. For UpOneTap at difficulty 10 the spacing starts at
        // its floor of 10, so spacingAt is 0 at once, while the gap starts at 3.0 above 2.5 and
        // gapAt stays -1 until the first narrowing. A floor that is never reached leaves -1, which
        // fails the comparison after the loop.
        int gapAt = x <= c.gapFloor + 1e-4f ? 0 : -1, spacingAt = y <= c.spacingFloor + 1e-4f ? 0 : -1;
        // Twelve rounds go past the slowest row, which needs 7, so the checks after the loop also
        // prove that further narrowing stays on the floor instead of going below it.
        for (int wave = 1; wave <= 12; ++wave) {
            KSTDObstacleContainer::NarrowSpacing(c.mode, x, y);
            if (gapAt < 0 && x <= c.gapFloor + 1e-4f) gapAt = wave;
            if (spacingAt < 0 && y <= c.spacingFloor + 1e-4f) spacingAt = wave;
        }
        EXPECT_EQ(gapAt, c.gapFloorWave);
        EXPECT_EQ(spacingAt, c.spacingFloorWave);
        EXPECT_NEAR(x, c.gapFloor, 1e-4f);
        EXPECT_NEAR(y, c.spacingFloor, 1e-4f);
    }
}

TEST(WorldRules, DiamondLineFactorShrinksWithDifficultyPlusWave) {
    EXPECT_NEAR(game::DiamondLineFactor(2, 2), 7.2114f, 1e-3f);
    EXPECT_NEAR(game::DiamondLineFactor(2, 12), 3.7188f, 1e-3f);
    EXPECT_NEAR(game::DiamondLineFactor(3, 2), 12.8674f, 1e-3f);
    EXPECT_NEAR(game::DiamondLineFactor(3, 12), 5.9812f, 1e-3f);
    EXPECT_NEAR(game::DiamondLineFactor(2, 30), 3.7188f, 1e-3f);  // t is clamped
}

TEST(WorldRules, SizesCountsAndKindsByDifficultyPlusWave) {
    worldtest::World w;
    KSTDObstacleContainer& c = *w.obstacles;
    const float W = game::KSTDContainer::GoundWidth;
    // BarAniMoveHor: dw - 2, at least 1, at most W / 2.
    const std::pair<int, float> widths[] = {{2, 1}, {3, 1}, {4, 2}, {6, 4}, {7, 5}, {12, 5}};
    // At 2 the difference is 0 and is raised to 1; at 7 it is exactly 5; at 12 it would be 10 and
    // is held at 5.
    for (auto [dw, width] : widths) {
        c.currDifficultyPlusWave = dw;
        EXPECT_FLOAT_EQ(c.GetObstacleScaleX(KSObstacleType::BarAniMoveHor, 1), width) << dw;
    }
    // The loop above leaves 12 here, where the factor for two diamonds is 3.7188; the 7.2114
    // expected below belongs to 2.
    c.currDifficultyPlusWave = 2;
    EXPECT_NEAR(c.GetObstacleScaleX(KSObstacleType::DiamondRot, 2), W / 7.2114f, 1e-3f);
    EXPECT_FLOAT_EQ(c.GetObstacleScaleY(KSObstacleType::DiamondRot, 2), c.GetObstacleScaleX(KSObstacleType::DiamondRot, 2));
    EXPECT_FLOAT_EQ(c.GetObstacleDistanceY(KSObstacleType::DiagonalStatic, 1), 6);
    EXPECT_FLOAT_EQ(c.GetObstacleDistanceY(KSObstacleType::CubeAniMoveVer, 3), 6);
    EXPECT_FLOAT_EQ(c.GetObstacleDistanceY(KSObstacleType::Compressor, 1), 6);
    EXPECT_FLOAT_EQ(c.GetObstacleDistanceY(KSObstacleType::BarShortStatic, 1), 1);

    // Cubes per line: minCubeStaticCount + wave / 3, capped per kind.
    struct CubeCase { int difficulty, wave, statics, moving; };
    // With a minimum of 1, wave 12 gives 1 + 4 = 5 for both kinds. Wave 15 gives 6, which the
    // moving cubes keep while the static ones stop at 5. Wave 1 adds nothing, so the last two rows
    // show the minimum for their difficulty.
    const CubeCase cubes[] = {{1, 1, 1, 1}, {1, 3, 2, 2}, {1, 12, 5, 5}, {1, 15, 5, 6}, {5, 1, 2, 2}, {10, 1, 3, 3}};
    for (const auto& cc : cubes) {
        float x, y;
        // Called for its last output: it writes the container's own minCubeStaticCount, on which
        // the counts below depend. The two spacings are ignored.
        KSTDObstacleContainer::InitialSpacing(cc.difficulty, KSPlayMode::UpOneTap, x, y, c.minCubeStaticCount);
        EXPECT_EQ(c.DrawObstacleCount(KSObstacleType::CubeStatic, cc.wave), cc.statics) << cc.difficulty << "/" << cc.wave;
        EXPECT_EQ(c.DrawObstacleCount(KSObstacleType::CubeAniMoveVer, cc.wave), cc.moving) << cc.difficulty << "/" << cc.wave;
    }
    // The count is drawn at random, so repeated draws check its range; they do not require that
    // both 2 and 3 turn up.
    for (int i = 0; i < 50; ++i) {
        const int n = c.DrawObstacleCount(KSObstacleType::DiamondRot, 1);
        EXPECT_TRUE(n == 2 || n == 3);
    }
    // Unknown kinds paint white and say so.
    hl::Color col;
    // The false result reports the unknown kind, yet the colour is still filled in, so a caller
    // that ignores the result paints white.
    EXPECT_FALSE(game::ObstacleColor(KSObstacleType::End, col));
    EXPECT_EQ(col, hl::Color::White());
}

TEST(WorldRules, KindsDrawnGrowOneByOneWithDifficultyPlusWave) {
    worldtest::World w(KSPlayMode::UpLeftRight, 1);
    w.StartRun();
    EXPECT_EQ(w.obstacles->maxShowObsType, 2);  // difficulty 1, wave 1: CubeStatic and BarShortStatic
    // The wave is raised before the obstacles pass through their dead and begin states, so that
    // the new limit is worked out from it. One kind for each step of difficulty plus wave would
    // give 16 here, but the limit stops at 12.
    w.playManager->wave = 15;
    w.obstacles->StartPlayDeadBeginState();
    w.obstacles->StartPlayBeginState();
    EXPECT_EQ(w.obstacles->maxShowObsType, 12);
}

TEST(WorldRules, MotionEasingsByWave) {
    for (int i = 0; i < 20; ++i) EXPECT_EQ(game::DrawMoveEase(9), hl::Ease::Linear);
    int inOut = 0;
    // Each comparison adds 0 or 1. An even choice between two easings would average 200 hits with
    // a standard deviation of 10, so the bounds below sit six deviations away and chance alone
    // should hardly ever fail them.
    for (int i = 0; i < 400; ++i) inOut += game::DrawMoveEase(10) == hl::Ease::InOutQuad;
    EXPECT_GT(inOut, 140);
    EXPECT_LT(inOut, 260);
}

TEST(WorldRules, CoinDelayByDifficulty) {
    const std::pair<int, float> delays[] = {{1, 14}, {2, 9}, {5, 6}, {10, 5}};
    for (auto [d, s] : delays) EXPECT_FLOAT_EQ(game::KSTDCoinContainer::CoinShowDelay(d), s) << d;
}

TEST(WorldRules, ScoreAtHeightHundredFollowsTheGamesMultiplier) {
    game::KSTDLocalFlow flow;
    // The flow used by the tests has its own multiplier, so it is compared with the game's at each
    // difficulty; otherwise score tests could pass on numbers the game does not use.
    for (int d = 1; d <= 10; ++d) {
        flow.difficulty = d;
        EXPECT_EQ(flow.difficultyScoreMultiply(), game::KSGameManager::GetDifficultyScoreMultiply(d)) << d;
    }
    flow.difficulty = 10;
    // The cast drops the fraction, so this accepts products from 570 up to but not including 571;
    // a rounding error just below 570 would give 569 and fail.
    EXPECT_EQ(static_cast<std::int64_t>(100.0f * flow.difficultyScoreMultiply()), 570);
    flow.difficulty = 1;
    EXPECT_EQ(static_cast<std::int64_t>(100.0f * flow.difficultyScoreMultiply()), 52);
}

// The stand-in keeps the game's death guard: a death ends only a run in progress, and the death
// effect ends only a dying run.
TEST(WorldRules, StandInFlowTakesADeathOnlyDuringARun) {
    using S = game::KSGameState;
    const struct Case {
        S from;
        bool death;  // else the death effect's end
        S expected;
    } cases[] = {
        {S::PlayBegin, true, S::PlayDeadBegin},   {S::Play, true, S::PlayDeadBegin},
        {S::PlayDeadBegin, true, S::PlayDeadBegin}, {S::PlayEnd, true, S::PlayEnd},
        {S::Result, true, S::Result},             {S::HomeBegin, true, S::HomeBegin},
        {S::PlayDeadBegin, false, S::PlayEnd},    {S::Play, false, S::Play},
        {S::ResultBegin, false, S::ResultBegin},  {S::HomeBegin, false, S::HomeBegin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(game::ToString(c.from)) + (c.death ? " + death" : " + death effect end"));
        // A new engine and flow for each row keep the state of one case from leaking into the
        // next.
        hl::Engine engine;
        game::KSTDLocalFlow flow;
        // Brings the flow to the row's starting state. PlayDeadBegin and PlayEnd have to be
        // reached step by step from Play, because the guards under test ignore a death outside a
        // run and an effect end without a death.
        switch (c.from) {
            case S::HomeBegin: flow.StartHomeBeginState(); break;
            case S::PlayBegin: flow.StartPlayBeginState(); break;
            case S::Play: flow.StartPlayState(); break;
            case S::PlayDeadBegin:
                flow.StartPlayState();
                flow.StartPlayDeadBeginState();
                break;
            case S::PlayEnd:
                flow.StartPlayState();
                flow.StartPlayDeadBeginState();
                flow.StartPlayEndState();
                break;
            case S::ResultBegin: flow.StartResultBeginState(); break;
            case S::Result: flow.StartResultState(); break;
            default: break;
        }
        // An assertion that stops the test, since the outcome means nothing from the wrong start.
        // It also catches a new row whose state the switch does not set up, unless a fresh flow
        // already begins there.
        ASSERT_EQ(flow.currGameState(), c.from);
        if (c.death) flow.StartPlayDeadBeginState();
        else flow.StartPlayEndState();
        EXPECT_EQ(flow.currGameState(), c.expected);
    }
}

}  // namespace
