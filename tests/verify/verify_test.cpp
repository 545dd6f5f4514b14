// Scores verified by replay on the shared board: the pace rule, reports from anywhere, and workers on a
// real redis-server that replay honest and forged records, one of them killed in the middle of a replay.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "../support/redis_server.h"
#include "../support/run_game.h"
#include "../world/game_like_world.h"
#include "platform/local/game_service/redis_service.h"
#include "replay/run_recorder.h"
#include "verify/verified_reports.h"
#include "verify/verify_protocol.h"
#include "verify/verify_worker.h"

namespace {

using game::KSGameState;
using hl::redis::Reply;
using Clock = std::chrono::steady_clock;
// The same name appears between braces in the board's Redis keys, as in the weekly key pattern
// used further down.
constexpr std::string_view Board = "skylet.score";

using worldtest::InLife;

// The game-like world, which also plays one life the way the game would.
struct GameLikeWorld : worldtest::GameLikeWorld {
    // The seed is the only thing that varies between worlds here, so each test picks its run by a
    // number.
    explicit GameLikeWorld(std::uint64_t seed) : worldtest::GameLikeWorld(game::KSPlayMode::UpOneTap, 1, seed) {}
    // Home, the built-in player for `lifeSeconds`, then it lets go until the life ends; `eachFrame` runs
    // after every frame.
    template <typename F>
    void PlayOneLife(double lifeSeconds, F eachFrame) {
        flow.StartHomeBeginState();
        for (int i = 0; i < 30; ++i) Frame(), eachFrame();
        flow.StartHomeEndState();
        for (int i = 0; i < 21; ++i) Frame(), eachFrame();
        game::KSTDAutoplayer player;
        for (int i = 0; i < lifeSeconds * 60 && InLife(state()); ++i) Frame(&player), eachFrame();
        for (int i = 0; i < 60 * 30 && InLife(state()); ++i) Frame(), eachFrame();
    }
};

// The record up to the first death of a life, as the game reports it.
replay::RunRecord RecordOneLife(std::uint64_t seed, double lifeSeconds) {
    GameLikeWorld w(seed);
    replay::RunRecorder recorder;
    replay::RunRecord out;
    recorder.onDeath = [&out](const replay::RunRecord& r) {
        if (out.deaths == 0) out = r;
    };
    recorder.Attach();
    w.PlayOneLife(lifeSeconds, [] {});
    recorder.Detach();
    EXPECT_EQ(out.deaths, 1u);
    return out;
}

// Built from a range and not from a C string, so zero bytes inside the encoded record survive on
// the way into a Redis field.
std::string Bytes(const replay::RunRecord& r) {
    const auto b = replay::EncodeRunRecord(r);
    return {b.begin(), b.end()};
}

// The record as the game files it for `player`'s run ("run" + player, as the tests announce it).
std::string Bound(replay::RunRecord r, const std::string& player) {
    r.player = player;
    r.run = "run" + player;
    return Bytes(r);
}

TEST(VerifyRules, PaceHoldsGameTimeAgainstTheServersClock) {
    struct Case {
        const char* what;
        double game, covered, wallSeconds;
        const char* refusal;  // part of the reason; nullptr: accepted
    };
    const Case cases[] = {
        {"real time", 60, 0, 60, nullptr},
        {"the trip to the server", 60, 0, 62.5, nullptr},
        {"the start's own trip", 60, 0, 57.5, nullptr},
        {"made headless in milliseconds", 201, 0, 0.005, "faster than real time"},
        {"129 s of play in 18.6 s", 129, 0, 18.6, "faster than real time"},
        {"a little fast", 60, 0, 55, "faster than real time"},
        {"pauses do not make up for speed", 60, 30, 40, "faster than real time"},
        {"a little slow", 60, 0, 64, "slower than real time"},
        {"half speed", 60, 0, 120, "slower than real time"},
        {"a long pause, covered", 60, 55, 118, nullptr},
        {"more pause than run", 60, 200, 100, "claims"},
        {"reported before it began", 60, 0, -5, "before it began"},
    };
    const std::int64_t start = 1'766'500'000'000;
    for (const Case& c : cases) {
        const std::string why =
            verify::CheckPace(c.game, c.covered, start, start + static_cast<std::int64_t>(c.wallSeconds * 1000));
        if (!c.refusal) {
            EXPECT_EQ(why, "") << c.what;
        } else {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.what << ": " << why;
        }
    }
}

TEST(VerifyRules, ReportsFromAnywhereAreReadWithAReason) {
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // All seven fields are required. The build here is not this program's own and still parses;
    // whether the build matches is decided later, when the report is judged.
    const Fields good = {{"board", std::string(Board)}, {"player", "p1"},      {"run", "0123abcd"}, {"start", "1766500000000-0"},
                         {"build", "hoplark x"},       {"score", "42"},     {"record", "HLRR..."}};
    // Copies the good report and changes one field, so every refusal below can only come from that
    // field.
    auto with = [&good](const std::string& name, const std::string& value) {
        Fields f = good;
        for (auto& [n, v] : f)
            if (n == name) v = value;
        return f;
    };
    verify::Report r;
    std::string reason;
    ASSERT_TRUE(verify::ParseReport(good, r, reason)) << reason;
    EXPECT_EQ(r.score, 42);
    EXPECT_EQ(r.player, "p1");
    Fields twice = good;
    twice.emplace_back("score", "9999");
    // Leaves out the last field, the record.
    Fields missing(good.begin(), good.end() - 1);
    Fields unknown = good;
    unknown.emplace_back("admin", "1");
    // Each case pairs fields with a part of the expected reason. A brace in the board name would
    // close the braced part of its Redis keys early. An entry id needs both halves, as in
    // 1766500000000-0. The score must be plain digits that fit 64 bits, which rules out 1e9 and
    // the twenty-digit number, and the record is tried at one byte over the limit.
    const std::pair<Fields, const char*> bad[] = {
        {twice, "twice"},
        {missing, "lacks"},
        {unknown, "unknown field"},
        {with("board", "skylet.score}:all"), "board"},
        {with("player", "p1 \r\nFLUSHALL"), "malformed"},
        {with("run", ""), "malformed"},
        {with("start", "1766500000000"), "entry id"},
        {with("start", "-1-0"), "entry id"},
        {with("score", "-1"), "whole number"},
        {with("score", "1e9"), "whole number"},
        {with("score", "99999999999999999999"), "whole number"},
        {with("record", std::string(replay::MaxRecordBytes + 1, 'x')), "larger than"},
    };
    for (const auto& [fields, part] : bad) {
        EXPECT_FALSE(verify::ParseReport(fields, r, reason)) << part;
        EXPECT_NE(reason.find(part), std::string::npos) << reason;
    }
}

// Time claimed as paused must come with frames that stood still; a record claiming it otherwise is
// refused before anything replays it.
TEST(VerifyRules, PausesComeOnlyWithFramesThatStoodStill) {
    replay::RunRecord r = RecordOneLife(31, 3);
    r.coveredSeconds = r.PlaySeconds();  // half of a half-speed run, "paused"
    r.player = "p";
    r.run = "run";
    const auto b = replay::EncodeRunRecord(r);
    const verify::Report report{std::string(Board), "p", "run", "1-0", replay::BuildIdentity(), r.score, {b.begin(), b.end()}};
    const std::int64_t reportMs = 1'766'500'000'000;
    verify::ReplaySandbox sandbox("/nonexistent/hoplark", "");
    const verify::Verdict v =
        verify::Judge(report, reportMs - static_cast<std::int64_t>(r.PlaySeconds() * 2000), reportMs, sandbox);
    EXPECT_EQ(v.kind, verify::Verdict::Kind::Rejected);
    EXPECT_NE(v.reason.find("no frame of it stood still"), std::string::npos) << v.reason;
}

// The sandbox reads a child's verdict from its last line and exit, and cuts off one that closed its
// output but went on (stand-in programs for the replay).
TEST(VerifySandbox, TheChildsExitDecidesAndOneThatLingersIsCutOff) {
    namespace fs = std::filesystem;
    using Kind = verify::SandboxOutcome::Kind;
    std::string pattern = (fs::temp_directory_path() / "hoplark-sandbox-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const struct Case {
        const char* name;
        const char* body;
        Kind kind;
    } cases[] = {
        {"matched", "echo 'hoplark: replay of x: score 5, 1 deaths in 9 frames, as the run gave'", Kind::Matched},
        {"stopped before the end", "echo 'hoplark: replay of x: score 5 (stopped before the end of the record)'", Kind::WentAnotherWay},
        {"another way", "echo 'hoplark: replay of x: the run gave score 6'; exit 1", Kind::WentAnotherWay},
        {"an odd exit code", "exit 3", Kind::Crashed},
        {"output closed, still running", "exec >&-; exec sleep 20", Kind::TimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path program = dir / "replay.sh";
        std::ofstream(program) << "#!/bin/sh\n" << c.body << "\n";
        fs::permissions(program, fs::perms::owner_all);
        verify::ReplaySandbox sandbox(program.string(), "");
        const auto began = Clock::now();
        const verify::SandboxOutcome o = sandbox.Play("record", std::chrono::milliseconds(1500));
        EXPECT_EQ(o.kind, c.kind) << o.detail;
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(10));  // never the 20 s the lingering one asks
    }
    fs::remove_all(dir);
}

// Test-side calls to the server: one command, its whole reply.
Reply Call(hl::redis::Connection& c, std::vector<std::string> args) {
    Reply out{Reply::Type::Error, "no reply", 0, {}};
    bool got = false;
    c.Command(std::move(args), [&](const Reply& r) {
        out = r;
        got = true;
    });
    for (auto until = Clock::now() + std::chrono::seconds(5); !got && Clock::now() < until;) {
        c.Poll();
        // Sleeps only when the poll brought nothing, and wakes early when traffic arrives.
        if (!got) c.WaitForTraffic(std::chrono::milliseconds(20));
    }
    return out;
}

class VerifyWorkers : public ::testing::Test {
protected:
    void SetUp() override {
        hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
        if (!testsupport::HaveRedisServer()) GTEST_SKIP() << "redis-server is not installed (scripts/packages.txt)";
        server = std::make_unique<testsupport::RedisServer>();
        ASSERT_TRUE(server->ok());
        hl::redis::Endpoint e;
        e.port = server->port();
        redis = std::make_unique<hl::redis::Connection>(e, "Test");
        std::string pattern = (std::filesystem::temp_directory_path() / "hoplark-verify-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        workers.clear();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    testsupport::GameProcess& StartWorker() {
        const std::string stem = (dir / ("worker" + std::to_string(workers.size()))).string();
        workers.push_back(std::make_unique<testsupport::GameProcess>(
            std::vector<std::string>{"--verify-worker", server->url(), "--claim-after", "1"}, stem));
        return *workers.back();
    }
    // Announces the player's run as the game does and returns its start id, kept for the reports. A start
    // `earlierMs` back on the server's clock stands for a run played meanwhile; stream ids only grow, so
    // such a start waits until it lies past the last one.
    std::string Announce(const std::string& player, std::int64_t earlierMs = 0) {
        std::vector<std::string> command = verify::AnnounceCommand(player, "run" + player);
        if (earlierMs) {
            for (;;) {
                const std::int64_t at = *hl::redis::TimeMillis(Call(*redis, {"TIME"})) - earlierMs;
                if (at > lastStartMs) {
                    command[5] = std::to_string(at) + "-0";
                    lastStartMs = at;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(lastStartMs - at + 1));
            }
        }
        const Reply id = Call(*redis, command);
        EXPECT_EQ(id.type, Reply::Type::String) << id.str;
        starts[player] = id.str;
        return id.str;
    }
    // Announced as long ago as the record's play took.
    std::string AnnouncePlayed(const std::string& player, const replay::RunRecord& r) {
        return Announce(player, static_cast<std::int64_t>(r.PlaySeconds() * 1000) + 300);
    }
    std::string Submit(const std::string& player, std::int64_t score, const std::string& record,
                       const std::string& build = replay::BuildIdentity(), std::string start = {}) {
        if (start.empty()) start = starts.count(player) ? starts[player] : "1-0";
        const Reply id = Call(*redis, verify::ReportCommand({std::string(Board), player, "run" + player, start, build, score, record}));
        EXPECT_EQ(id.type, Reply::Type::String) << id.str;
        return id.str;
    }
    std::int64_t lastStartMs = 0;
    std::map<std::string, std::string> starts;
    // The result the game would poll for, once a worker has written it (empty after `seconds`).
    std::string AwaitResult(const std::string& entry, double seconds) {
        for (auto until = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < until;) {
            const Reply r = Call(*redis, {"GET", verify::ResultKey(entry)});
            if (r.type == Reply::Type::String) return r.str;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return {};
    }
    std::map<std::string, std::string> SortedSet(const std::string& key) {
        std::map<std::string, std::string> out;
        const Reply r = Call(*redis, {"ZRANGE", key, "0", "-1", "WITHSCORES"});
        for (std::size_t i = 0; i + 1 < r.elements.size(); i += 2) out[r.elements[i].str] = r.elements[i + 1].str;
        return out;
    }
    std::unique_ptr<testsupport::RedisServer> server;
    std::unique_ptr<hl::redis::Connection> redis;
    std::vector<std::unique_ptr<testsupport::GameProcess>> workers;
    std::filesystem::path dir;
};

TEST_F(VerifyWorkers, OnlyHonestRecordsReachTheBoards) {
    const replay::RunRecord honest[] = {RecordOneLife(11, 4), RecordOneLife(12, 5), RecordOneLife(13, 4)};
    for (const auto& h : honest) ASSERT_GT(h.score, 0);
    // This run took twice its game time by the server's clock.
    Announce("halfspeed", static_cast<std::int64_t>(honest[2].PlaySeconds() * 2000));

    // Two workers; the one that takes the first report is killed in the middle of its replay.
    testsupport::GameProcess* two[] = {&StartWorker(), &StartWorker()};
    AnnouncePlayed("honest0", honest[0]);
    const std::string first = Submit("honest0", honest[0].score, Bound(honest[0], "honest0"));
    pid_t taker = 0;
    for (auto until = Clock::now() + std::chrono::seconds(30); !taker && Clock::now() < until;) {
        const Reply p = Call(*redis, {"XPENDING", std::string(verify::ReportsKey), std::string(verify::GroupName)});
        if (p.elements.size() == 4 && p.elements[3].type == Reply::Type::Array && !p.elements[3].elements.empty()) {
            const std::string consumer = p.elements[3].elements[0].elements[0].str;
            taker = std::stoi(consumer.substr(consumer.rfind('-') + 1));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ASSERT_NE(taker, 0) << "no worker took the report";
    for (auto* w : two)
        if (w->pid() == taker) w->Kill();
    EXPECT_EQ(Call(*redis, {"GET", verify::ResultKey(first)}).type, Reply::Type::Nil) << "killed before it wrote the result";
    StartWorker();  // two at work again

    struct Forged {
        std::string player;
        std::int64_t claimed;
        std::string record;
        const replay::RunRecord* played;  // announced as long ago as it took; nullptr: as given below
        std::string build = replay::BuildIdentity();
        bool announce = true;
        const char* reason;
    };
    replay::RunRecord raised = honest[1];
    ++raised.score;
    replay::RunRecord edited = honest[1];
    for (auto& f : edited.frames)
        if (f.tapCount > 0) {
            f.taps[0].afterPhysics = !f.taps[0].afterPhysics;  // one tap a moment later or sooner
            f.tapCount = 0;
            break;
        }
    replay::RunRecord otherBuild = honest[2];
    otherBuild.build = "hoplark 0.9 0123456789ab";
    const std::string id = replay::BuildIdentity();
    std::vector<Forged> forged = {
        {"claimsone", honest[1].score + 1, Bound(honest[1], "claimsone"), &honest[1], id, true, "is not the record's"},
        {"raised", raised.score, Bound(raised, "raised"), &honest[1], id, true, "went another way"},
        {"edited", edited.score, Bound(edited, "edited"), &honest[1], id, true, "went another way"},
        {"otherbuild", otherBuild.score, Bound(otherBuild, "otherbuild"), &honest[2], otherBuild.build, true, "another build"},
        {"reportsother", honest[2].score, Bound(honest[2], "reportsother"), &honest[2], "hoplark 0.9 0123456789ab", true,
         "names the build hoplark 0.9"},
        {"halfspeed", honest[2].score, Bound(honest[2], "halfspeed"), nullptr, id, false, "slower than real time"},
        {"garbage", 5, "HLRR\x02\x00 not a record at all", &honest[1], id, true, "cannot be read"},
        {"unannounced", honest[1].score, Bound(honest[1], "unannounced"), nullptr, id, false, "never announced"},
        // Another player's record filed under one's own start.
        {"thief", honest[1].score, Bound(honest[1], "honest1"), &honest[1], id, true, "another player's run"},
        // Made in milliseconds: reported at once after its announcement.
        {"instant", honest[1].score, Bound(honest[1], "instant"), nullptr, id, true, "faster than real time"},
    };
    std::vector<std::pair<std::string, std::string>> entries;  // entry, player
    std::string copy;  // honest1's report filed twice, under two announcements of its run
    for (int i = 1; i < 3; ++i) {
        const std::string player = "honest" + std::to_string(i);
        const std::string again = AnnouncePlayed(player, honest[i]);
        if (i == 1) copy = Submit(player, honest[i].score, Bound(honest[i], player), id, again);
        AnnouncePlayed(player, honest[i]);
        entries.emplace_back(Submit(player, honest[i].score, Bound(honest[i], player)), player);
    }
    for (const Forged& f : forged) {
        if (f.announce && f.played) AnnouncePlayed(f.player, *f.played);
        else if (f.announce) Announce(f.player);  // now: a start past every other (it comes last)
        entries.emplace_back(Submit(f.player, f.claimed, f.record, f.build), f.player);
    }

    EXPECT_EQ(AwaitResult(first, 90), "accepted") << "the killed worker's report is taken over";
    std::map<std::string, std::string> results;
    for (const auto& [entry, player] : entries) results[player] = AwaitResult(entry, 90);
    std::string copyResult = AwaitResult(copy, 90);
    // One of the run's two entries is accepted, whichever a worker took first; the other is a copy.
    if (copyResult == "accepted") std::swap(results["honest1"], copyResult);
    for (int i = 1; i < 3; ++i) EXPECT_EQ(results["honest" + std::to_string(i)], "accepted");
    EXPECT_NE(copyResult.find("already accepted"), std::string::npos) << copyResult;
    for (const Forged& f : forged) {
        EXPECT_EQ(results[f.player].rfind(verify::RejectedPrefix, 0), 0u) << f.player << ": " << results[f.player];
        EXPECT_NE(results[f.player].find(f.reason), std::string::npos) << f.player << ": " << results[f.player];
    }

    // Exactly the honest ones, with their own scores, on both boards.
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 3; ++i) expected["honest" + std::to_string(i)] = std::to_string(honest[i].score);
    EXPECT_EQ(SortedSet(hl::gameservice::RedisGameService::AllTimeKey(Board)), expected);
    const Reply weeks = Call(*redis, {"KEYS", "hoplark:lb:{skylet.score}:week:*"});
    ASSERT_EQ(weeks.elements.size(), 1u);
    EXPECT_EQ(SortedSet(weeks.elements[0].str), expected);
    EXPECT_GT(Call(*redis, {"TTL", weeks.elements[0].str}).integer, 0);

    // The rejected are kept with their reasons; nothing is left unacknowledged.
    const Reply rejected = Call(*redis, {"XRANGE", std::string(verify::RejectedKey), "-", "+"});
    std::map<std::string, std::string> reasons;
    for (const Reply& e : rejected.elements) {
        std::map<std::string, std::string> fields;
        for (std::size_t i = 0; i + 1 < e.elements[1].elements.size(); i += 2)
            fields[e.elements[1].elements[i].str] = e.elements[1].elements[i + 1].str;
        reasons[fields["player"]] = fields["reason"];
        if (fields["player"] == "edited") {
            EXPECT_EQ(fields["record"], Bound(edited, "edited"));
        }
    }
    EXPECT_EQ(reasons.size(), forged.size() + 1) << "the forgeries and the copy";
    for (const Forged& f : forged) EXPECT_NE(reasons[f.player].find(f.reason), std::string::npos) << f.player;
    // A worker acknowledges and deletes an entry just after it writes the result the test last saw.
    long long left = -1;
    for (auto until = Clock::now() + std::chrono::seconds(10); left != 0 && Clock::now() < until;) {
        left = Call(*redis, {"XLEN", std::string(verify::ReportsKey)}).integer;
        if (left != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(left, 0);
    const Reply pending = Call(*redis, {"XPENDING", std::string(verify::ReportsKey), std::string(verify::GroupName)});
    ASSERT_FALSE(pending.elements.empty());
    EXPECT_EQ(pending.elements[0].integer, 0);
}

// The game's own report: the run is announced at its PlayBegin, the record goes up at the death, and the
// report completes once a worker has verified it, so the reload that follows sees the verified score.
TEST_F(VerifyWorkers, TheGamesReportCompletesOnceVerified) {
    StartWorker();
    hl::redis::Endpoint e;
    e.port = server->port();
    std::optional<std::string> outcome;
    std::int64_t reported = -1;
    {
        GameLikeWorld w(21);
        hl::gameservice::RedisGameService service(e, "gameplayer", "Gamer");
        bool signedIn = false;
        service.Authenticate([&](bool ok, const std::string&) { signedIn = ok; });
        ASSERT_TRUE(service.Drain(3000));
        ASSERT_TRUE(signedIn);
        const std::weak_ptr<verify::VerifiedReports> verified = verify::VerifiedReports::Attach(service);
        replay::RunRecorder recorder;
        recorder.onRunStart = [&] { verified.lock()->OnRunStart(); };
        recorder.onDeath = [&](const replay::RunRecord& r) { verified.lock()->OnDeath(r); };
        recorder.Attach();
        // The report goes up at the PlayDeadBegin, inside the frame, as the game's own flow makes it.
        struct Reporter : hl::Component {
            std::function<void()> atDeath;
            bool done = false;
            void Update() override {
                if (!done && game::KSTDFlow::Get().currGameState() == KSGameState::PlayDeadBegin) {
                    done = true;
                    atDeath();
                }
            }
        };
        auto* reporter = hl::GameObject::Create("Reporter")->AddComponent<Reporter>();
        reporter->atDeath = [&] {
            reported = game::KSTDFlow::Get().GetCurrentScore();
            service.ReportScore(Board, reported, [&](bool ok, const std::string& why) { outcome = ok ? "" : why; });
        };
        // At a player's pace: a record made faster than its game time is not a played run.
        const auto paceStart = Clock::now();
        int frame = 0;
        w.PlayOneLife(5, [&] {
            service.Tick();
            std::this_thread::sleep_until(paceStart + std::chrono::duration<double>(++frame / 60.0));
        });
        for (auto until = Clock::now() + std::chrono::seconds(60); !outcome && Clock::now() < until;) {
            w.Frame();
            service.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        recorder.Detach();
    }
    ASSERT_TRUE(outcome) << "no completion";
    EXPECT_EQ(*outcome, "");
    // The worker tells each verdict with its time, and what it judged when it stops.
    ::kill(workers.back()->pid(), SIGTERM);
    EXPECT_EQ(workers.back()->Wait(), 0);
    const std::string said = workers.back()->out();
    EXPECT_NE(said.find(" accepted in "), std::string::npos) << said;
    EXPECT_NE(said.find("stops: 1 report judged, 1 accepted and 0 rejected"), std::string::npos) << said;
    ASSERT_GT(reported, 0);
    EXPECT_EQ(SortedSet(hl::gameservice::RedisGameService::AllTimeKey(Board))["gameplayer"], std::to_string(reported));
}

// A report made while the shared board cannot be reached is dropped with a failure, never kept for later.
TEST_F(VerifyWorkers, AReportWhileTheServerIsDownIsDropped) {
    hl::redis::Endpoint e;
    e.port = server->port();
    hl::gameservice::RedisGameService service(e, "downplayer", "Down");
    service.connection().retryDelay = std::chrono::milliseconds(100);
    bool signedIn = false;
    service.Authenticate([&](bool ok, const std::string&) { signedIn = ok; });
    ASSERT_TRUE(service.Drain(3000));
    ASSERT_TRUE(signedIn);
    const std::weak_ptr<verify::VerifiedReports> verified = verify::VerifiedReports::Attach(service);
    // The run is started by hand, without a game world. Draining afterwards gets the announcement
    // out while the server is still up, so the later failure concerns the report alone.
    verified.lock()->OnRunStart();
    ASSERT_TRUE(service.Drain(3000));
    server->Stop();
    // The client learns of the closed connection only by handling its traffic. Up to 500 rounds of
    // at most 5 ms each give it about two and a half seconds.
    for (int i = 0; i < 500 && service.connection().ready(); ++i) {
        service.Tick();
        service.connection().WaitForTraffic(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(service.connection().ready());
    std::optional<std::string> error;
    service.ReportScore(Board, 10, [&](bool ok, const std::string& why) { error = ok ? "" : why; });
    // ReportScore must not call back before it returns, even when it already knows that it cannot
    // send. The next Tick delivers the failure.
    EXPECT_FALSE(error) << "the completion comes in a later frame";
    service.Tick();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("dropped"), std::string::npos) << *error;
    // An empty queue is what shows that the report was dropped: a command still waiting here would
    // be sent after a reconnect.
    EXPECT_EQ(service.connection().pending(), 0u) << "nothing waits to be sent when the server is back";
}

// A player who closes the game at once after a death keeps the score: the announced run's report is
// still being compressed, and the close waits for it to be filed (at most two seconds).
TEST_F(VerifyWorkers, TheLastReportIsFiledAsTheGameCloses) {
    const replay::RunRecord record = RecordOneLife(41, 20);
    hl::redis::Endpoint e;
    e.port = server->port();
    {
        hl::gameservice::RedisGameService service(e, "quitter", "Quits");
        service.Authenticate(nullptr);
        ASSERT_TRUE(service.Drain(3000));
        const std::weak_ptr<verify::VerifiedReports> verified = verify::VerifiedReports::Attach(service);
        verified.lock()->OnRunStart();
        ASSERT_TRUE(service.Drain(3000));
        service.ReportScore(Board, record.score, nullptr);
        verified.lock()->OnDeath(record);
    }  // closed in the frame of the death
    EXPECT_EQ(Call(*redis, {"XLEN", std::string(verify::ReportsKey)}).integer, 1);
}

// A reports key someone made of another type stops the workers with one line, not a silent loop; they
// take reports again once it is mended.
TEST_F(VerifyWorkers, AReportsKeyOfAnotherTypeIsToldAndWaitedOut) {
    testsupport::GameProcess& worker = StartWorker();
    for (int i = 0; i < 500 && worker.out().find("taking reports") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Call(*redis, {"DEL", std::string(verify::ReportsKey)});
    Call(*redis, {"SET", std::string(verify::ReportsKey), "x"});
    auto await = [&](const std::string& text) {
        for (int i = 0; i < 1000; ++i) {
            if (worker.out().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    EXPECT_TRUE(await("not taking reports")) << worker.out();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::string out = worker.out();
    std::size_t lines = 0;
    for (std::size_t at = out.find("is not a stream"); at != std::string::npos; at = out.find("is not a stream", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << out;
    Call(*redis, {"DEL", std::string(verify::ReportsKey)});
    EXPECT_TRUE(await("taking reports again")) << worker.out();
    server->Stop();  // a worker plays no game: its outage line says what waits
    EXPECT_TRUE(await("reports wait on the server until it is back")) << worker.out();
}

}  // namespace
