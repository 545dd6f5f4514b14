// Run records: a recorded run played again gives the same score, deaths and trace, frame for frame; and a
// record from anywhere is read safely.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../world/game_like_world.h"
#include "replay/run_player.h"
#include "replay/run_record.h"
#include "replay/run_recorder.h"
#include "world/ks_td_ghost.h"

using game::KSGameState;
using game::KSPlayMode;

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("hoplark_replay_" + std::to_string(::getpid()) + "_" + name)).string();
}

using worldtest::GameLikeWorld;

// Plays `lifeSeconds` under the autoplayer, then lets go, so the character falls and the life ends.
void PlayOneLife(GameLikeWorld& w, double lifeSeconds) {
    game::KSTDAutoplayer player;
    for (int i = 0; i < static_cast<int>(lifeSeconds * 60); ++i) {
        w.Frame(&player);
        if (w.state() != KSGameState::PlayBegin && w.state() != KSGameState::Play) return;
    }
    for (int i = 0; i < 60 * 30 && (w.state() == KSGameState::PlayBegin || w.state() == KSGameState::Play); ++i)
        w.Frame();
}

void WaitFor(GameLikeWorld& w, KSGameState s) {
    for (int i = 0; i < 60 * 10 && w.state() != s; ++i) w.Frame();
}

// A run with one continue, recorded; the trace goes to `tracePath`.
replay::RunRecord RecordRun(KSPlayMode mode, std::uint64_t seed, const std::string& tracePath, double firstLife = 12,
                            double secondLife = 8) {
    hl::Trace::Open(tracePath);
    GameLikeWorld w(mode, 2, seed);
    replay::RunRecorder recorder;
    replay::RunRecord out;
    int finished = 0;
    recorder.onRunFinished = [&](const replay::RunRecord& r) {
        out = r;
        ++finished;
    };
    recorder.Attach();
    w.flow.StartHomeBeginState();
    w.Run(0.5);
    w.flow.StartHomeEndState();
    w.Run(0.35);
    PlayOneLife(w, firstLife);
    WaitFor(w, KSGameState::Result);
    w.Run(0.7);  // the player thinks about it
    w.flow.Continue();
    WaitFor(w, KSGameState::Play);
    PlayOneLife(w, secondLife);
    WaitFor(w, KSGameState::Result);
    w.Run(0.4);
    w.flow.GoHome();
    WaitFor(w, KSGameState::HomeBegin);
    w.Run(2.0 / 60);
    recorder.Detach();
    hl::Trace::Close();
    EXPECT_EQ(finished, 1);
    return out;
}

replay::ReplayResult Replay(const replay::RunRecord& record, const std::string& tracePath) {
    hl::Trace::Open(tracePath);
    hl::Engine engine;
    replay::RunPlayer player(record);
    std::string reason;
    EXPECT_TRUE(player.Start(reason)) << reason;
    const replay::ReplayResult r = player.PlayToEnd();
    hl::Trace::Close();
    return r;
}

// The trace from the run's first PlayBegin on, with frames counted from there and no wall-clock times.
std::vector<nlohmann::json> FromFirstPlayBegin(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::int64_t origin = -1;
    for (nlohmann::json& e : worldtest::ReadTrace(path)) {
        if (origin < 0) {
            if (e.value("event", "") == "state" && e.value("state", "") == "PlayBegin") origin = e["frame"].get<std::int64_t>();
            else continue;
        }
        // The built-in player's own key choices are its input, which a replay takes from the record instead.
        if (e.value("event", "") == "autoplay_key") continue;
        e["frame"] = e["frame"].get<std::int64_t>() - origin;
        e.erase("t");
        out.push_back(std::move(e));
    }
    return out;
}

struct RunCase {
    const char* name;
    KSPlayMode mode;
    std::uint64_t seed;
    double firstLife, secondLife;  // seconds the built-in player plays each life before letting go
    double leastPlay;              // seconds the record must hold
};

// Short lives, and long ones: a run of several minutes goes through every wave kind, many wall bounces and
// obstacle walls, which a small difference in the world at PlayBegin (the character still growing in, its
// spin) turns into another run minutes later.
constexpr std::uint64_t LongSeedOneTap = 2, LongSeedLeftRight = 8;  // the built-in player lives long with these

TEST(RunReplay, BothPlayModesWithAContinueReplayFrameForFrame) {
    const RunCase cases[] = {
        {"one-tap, short", KSPlayMode::UpOneTap, 11, 12, 8, 15},
        {"left-right, short", KSPlayMode::UpLeftRight, 11, 12, 8, 15},
        {"one-tap, long", KSPlayMode::UpOneTap, LongSeedOneTap, 150, 90, 180},
        {"left-right, long", KSPlayMode::UpLeftRight, LongSeedLeftRight, 150, 90, 180},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const KSPlayMode mode = c.mode;
        const std::string runTrace = TempPath("run.jsonl"), replayTrace = TempPath("replay.jsonl");
        const replay::RunRecord recorded = RecordRun(mode, c.seed, runTrace, c.firstLife, c.secondLife);
        EXPECT_GE(recorded.PlaySeconds(), c.leastPlay);
        ASSERT_EQ(recorded.begins.size(), 2u);
        EXPECT_EQ(recorded.deaths, 2u);
        EXPECT_GT(recorded.score, 0);

        // Through the file format, as a best run is kept.
        std::string reason;
        const std::string file = TempPath("run.hlrun");
        ASSERT_TRUE(replay::WriteRunRecordFile(file, recorded, reason)) << reason;
        const auto record = replay::ReadRunRecordFile(file, reason);
        ASSERT_TRUE(record) << reason;
        EXPECT_LT(std::filesystem::file_size(file), 64u * 1024u);  // a best run stays small

        const replay::ReplayResult r = Replay(*record, replayTrace);
        EXPECT_TRUE(r.followed) << r.divergence;
        EXPECT_EQ(r.score, recorded.score);
        EXPECT_EQ(r.deaths, recorded.deaths);
        EXPECT_EQ(r.frames, recorded.frames.size());

        const auto run = FromFirstPlayBegin(runTrace), again = FromFirstPlayBegin(replayTrace);
        ASSERT_FALSE(run.empty());
        const std::size_t n = std::min(run.size(), again.size());
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(run[i], again[i]) << "trace line " << i << " after PlayBegin";
        EXPECT_EQ(run.size(), again.size());
        std::filesystem::remove(runTrace);
        std::filesystem::remove(replayTrace);
        std::filesystem::remove(file);
    }
}

// The ghost races a recorded run beside the character, and the player's switch hides it from the next frame
// on, mid-life, and brings it back in step.
TEST(RunGhost, SwitchedOffItIsNotDrawnFromTheNextFrame) {
    const std::string trace = TempPath("ghost.jsonl");
    const replay::RunRecord recorded = RecordRun(KSPlayMode::UpOneTap, 11, trace, 6, 4);
    std::filesystem::remove(trace);
    struct OneGhost : replay::GhostLibrary {
        std::shared_ptr<const replay::GhostPath> path;
        std::shared_ptr<const replay::GhostPath> Find(KSPlayMode, int) const override { return path; }
    } library;
    library.path = replay::GhostPath::FromRecord(recorded);
    replay::GhostLibrary::current = &library;

    GameLikeWorld w(KSPlayMode::UpOneTap, 2, 11);
    hl::GameObject* ghostObj = hl::Scene::Find("TD/User Container/Ghost");
    ASSERT_NE(ghostObj, nullptr);
    auto* ghost = ghostObj->GetComponent<game::KSTDGhost>();
    auto* renderer = ghostObj->GetComponent<hl::Renderer>();
    ASSERT_TRUE(ghost && renderer);
    auto drawn = [&] { return ghost->shown() && renderer->enabled(); };
    w.flow.StartHomeBeginState();
    w.Run(0.5);
    EXPECT_FALSE(drawn()) << "not at home";
    w.flow.StartHomeEndState();
    w.Run(0.35);
    game::KSTDAutoplayer player;
    for (int i = 0; i < 60; ++i) w.Frame(&player);
    ASSERT_TRUE(w.state() == KSGameState::PlayBegin || w.state() == KSGameState::Play);
    EXPECT_TRUE(drawn());
    w.flow.ghostShown = false;
    w.Frame(&player);
    EXPECT_FALSE(drawn());
    for (int i = 0; i < 30; ++i) w.Frame(&player);
    EXPECT_FALSE(drawn());
    w.flow.ghostShown = true;
    w.Frame(&player);
    EXPECT_TRUE(drawn());
    replay::GhostLibrary::current = nullptr;
}

}  // namespace
