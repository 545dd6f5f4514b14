// The game's own runs, recorded by the game and played back with `hoplark --replay`: the same score, deaths
// and play-world trace; a record that was edited is caught.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "replay/run_record.h"
#include "support/run_game.h"

namespace fs = std::filesystem;

namespace {

// Starts the game as a separate headless process, once to record a scripted run and again to
// replay it, then compares the two traces. Each test gets its own temporary directory, which holds
// the script, the traces, the game's data and the records, and is removed afterwards. The steps
// must stay in order, because each one reads files that the process before it has finished
// writing.
class ReplayProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "hoplark-replay-XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place, so the string must be writable and
        // holds the real path only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form keeps a failed clean-up from throwing.
        fs::remove_all(dir, ec);
    }
    testsupport::Finished Run(std::vector<std::string> args) {
        args.insert(args.begin(), "--headless");
        return testsupport::RunGameToEnd(args, dir / "run");
    }
    // The play world's events from the first PlayBegin on, frames counted from there.
    std::vector<nlohmann::json> WorldTrace(const fs::path& file) {
        static const std::set<std::string> world = {"jump", "wall", "line", "coin_shown", "coin_taken",
                                                    "death", "wave_begin", "wave_end", "state"};
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        std::string line;
        std::int64_t origin = -1;
        while (std::getline(in, line)) {
            nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
            const std::string event = e.value("event", "");
            // Only the first PlayBegin sets the origin. If it came at frame 400, an event at frame
            // 430 becomes 30, and a continue later on keeps counting from the same point.
            if (origin < 0 && event == "state" && e.value("state", "") == "PlayBegin") origin = e["frame"].get<std::int64_t>();
            if (origin < 0 || !world.count(event)) continue;
            e["frame"] = e["frame"].get<std::int64_t>() - origin;
            // Dropped so that events are compared by frame alone.
            e.erase("t");
            out.push_back(std::move(e));
        }
        return out;
    }
    fs::path dir;
};

// Two lives in one-tap mode: taps, a death, a continue through a rewarded video, taps, a death, home.
constexpr const char* ScriptWithAContinue = R"(t=3 click Main/UI/Home Panel/Play Btn
t=5.3 tap 540 1100 | t=5.75 tap 540 1100 | t=6.2 tap 540 1100 | t=6.65 tap 540 1100 | t=7.1 tap 540 1100
t=15 click Main/UI/Result Panel/Continue Container/Reward Video Btn
t=30.5 click Ads/Close Btn
t=33.5 tap 300 1100 | t=34 tap 300 1100 | t=34.5 tap 300 1100 | t=35 tap 300 1100 | t=35.5 tap 300 1100
t=50 click Main/UI/Result Panel/Continue Container/Close Btn
t=52 quit
)";

TEST_F(ReplayProcess, TheGamesRunWithAContinueReplaysFrameForFrame) {
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game starts.
    std::ofstream(dir / "script.txt") << ScriptWithAContinue;
    const fs::path data = dir / "data";
    ASSERT_EQ(Run({"--seed", "9", "--data-dir", data.string(), "--script", (dir / "script.txt").string(), "--trace",
                   (dir / "run.jsonl").string()})
                  .exitCode,
              0);
    const fs::path best = data / "Replays" / "best-UpOneTap-1.hlrun";
    ASSERT_TRUE(fs::exists(best));
    std::string reason;
    const auto record = replay::ReadRunRecordFile(best.string(), reason);
    ASSERT_TRUE(record) << reason;
    // One begin for the first life and one for the continue.
    EXPECT_EQ(record->begins.size(), 2u);
    EXPECT_EQ(record->deaths, 2u);

    // No seed or script is passed: the replay has only the record to go by.
    const testsupport::Finished o = Run({"--replay", best.string(), "--trace", (dir / "replay.jsonl").string()});
    EXPECT_EQ(o.exitCode, 0) << o.out;
    EXPECT_NE(o.out.find("as the run gave"), std::string::npos) << o.out;
    const auto run = WorldTrace(dir / "run.jsonl"), again = WorldTrace(dir / "replay.jsonl");
    // Guards against a pass on an empty or very short trace.
    ASSERT_GT(again.size(), 20u);
    // The recorded game goes on after the run until its script quits, so its trace may be longer;
    // only the replay's length is compared.
    ASSERT_GE(run.size(), again.size());
    for (std::size_t i = 0; i < again.size(); ++i) ASSERT_EQ(run[i], again[i]) << "event " << i << " after PlayBegin";

    // A score raised by one, and taps taken out: the replay says it is not the run.
    replay::RunRecord raised = *record;
    ++raised.score;
    replay::RunRecord untapped = *record;
    // The frames stay and only their taps go, so the record keeps its length but steers nothing.
    for (replay::RecordedFrame& f : untapped.frames) f.tapCount = 0;
    for (const auto* forged : {&raised, &untapped}) {
        ASSERT_TRUE(replay::WriteRunRecordFile((dir / "forged.hlrun").string(), *forged, reason)) << reason;
        const testsupport::Finished f = Run({"--replay", (dir / "forged.hlrun").string()});
        EXPECT_EQ(f.exitCode, 1) << f.out;
        EXPECT_NE(f.out.find("the run gave"), std::string::npos) << f.out;
    }
}

}  // namespace
