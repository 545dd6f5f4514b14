// The shared cloud store on a real redis-server: players' hashes apart, a second machine of the same
// player in step, values of the wrong kind, a server that is down, one that never answers, hosts that
// may not be contacted, the config folder, the restore rule across two data folders, unsent writes
// kept across a restart of the game, owned characters written up again, and a hash of another type.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "../../game/spine_fixture.h"
#include "platform/local/cloud/redis_cloud_store.h"
#include "platform/local/cloud/shared_cloud.h"
#include "support/redis_server.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using hl::RedisCloudStore;
using hl::redis::Endpoint;

// Two different ids, so the two players' keys on the server never coincide. PlayerA is also the
// text the tests search the log lines for.
constexpr std::string_view PlayerA = "0123456789abcdef0123456789abcdef";
constexpr std::string_view PlayerB = "fedcba9876543210fedcba9876543210";

// Only the port is set. The host keeps Endpoint's default, which is loopback, as the warning
// expected in the server-down test shows.
Endpoint Local(int port) {
    Endpoint e;
    e.port = port;
    return e;
}

// Polls the stores, as frames would, until `done` or about three seconds.
template <typename Done>
bool PollUntil(std::initializer_list<RedisCloudStore*> stores, Done done) {
    // Every store is polled before the condition is looked at, so even a condition that already
    // holds costs one round. The sleep is a minimum, so slow polls stretch the limit beyond three
    // seconds.
    for (int i = 0; i < 3000; ++i) {
        for (auto* s : stores) s->Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Adds the redis check and two helpers to the game fixture. The log sink, the temporary folder and
// the launch and quit calls are inherited. Tests that need the game use StepUntil; those that
// drive a store by hand use PollUntil.
class RedisCloud : public SpineTest {
protected:
    void SetUp() override {
        // The base is set up first because TearDown runs even when SetUp skips the test; the skip
        // only keeps the test body from running.
        SpineTest::SetUp();
        if (!testsupport::HaveRedisServer()) GTEST_SKIP() << "redis-server is not installed (scripts/packages.txt)";
    }
    // Counts captured lines that contain the text, whatever their level. A line counts once even
    // if the text occurs in it twice.
    int Warnings(std::string_view text) const {
        int n = 0;
        for (const auto& l : sink->lines) n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    // Runs frames (whose cloud manager polls the store) until `done` or about five seconds.
    template <typename Done>
    bool StepUntil(Done done) {
        // The condition is tried on every tenth frame only, as it may send several commands to the
        // server, four HGETs in the owned-characters test.
        for (int i = 0; i < 2500; ++i) {
            Step();
            if (i % 10 == 0 && done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The last look inside the loop is at frame 2490, so this one catches what the nine frames
        // after it brought about.
        return done();
    }
};

// The key of a player's hash. Tests use it to read and change the server directly, without going
// through a store.
std::string HashOf(std::string_view player) { return "hoplark:player:" + std::string(player); }

// A missing port means 6379 and a bare trailing slash is accepted. Credentials, another scheme, a
// database number, an empty host and ports outside 1 to 65535 are refused.
TEST(RedisUrl, AddressesAndRefusals) {
    const struct {
        const char* url;
        bool ok;
        const char* host;
        int port;
    } cases[] = {
        {"redis://127.0.0.1:6400", true, "127.0.0.1", 6400}, {"redis://localhost", true, "localhost", 6379},
        {"redis://cache.lan:7000/", true, "cache.lan", 7000}, {"redis://:secret@127.0.0.1:6379", false, "", 0},
        {"redis://user:pw@host", false, "", 0},               {"http://127.0.0.1:6379", false, "", 0},
        {"redis://127.0.0.1:0", false, "", 0},                {"redis://127.0.0.1:70000", false, "", 0},
        {"redis://127.0.0.1:6379/2", false, "", 0},           {"redis://", false, "", 0},
    };
    for (const auto& c : cases) {
        Endpoint e;
        std::string error;
        EXPECT_EQ(hl::redis::ParseUrl(c.url, e, error), c.ok) << c.url << ": " << error;
        if (c.ok) {
            EXPECT_EQ(e.host, c.host) << c.url;
            EXPECT_EQ(e.port, c.port) << c.url;
        } else {
            // A refusal must come with a reason, since the caller has nothing else to show.
            EXPECT_FALSE(error.empty()) << c.url;
        }
    }
    // The whole 127 block counts as loopback, not just its first address. The refused list holds
    // the block right after it and the empty host.
    for (const char* h : {"127.0.0.1", "127.8.0.1", "localhost", "::1"}) EXPECT_TRUE(hl::redis::IsLoopbackHost(h)) << h;
    for (const char* h : {"10.0.0.1", "128.0.0.1", "example.com", ""}) EXPECT_FALSE(hl::redis::IsLoopbackHost(h)) << h;
}

TEST_F(RedisCloud, PlayersStayApartAndASecondMachineFollowsTheFirst) {
    testsupport::RedisServer server;
    ASSERT_TRUE(server.ok());
    // a and a2 stand for two machines of one player and b for another player. Nothing is exchanged
    // until they are polled, so loaded() is still false on the next line.
    RedisCloudStore a(Local(server.port()), PlayerA), b(Local(server.port()), PlayerB), a2(Local(server.port()), PlayerA);
    EXPECT_FALSE(a.loaded());
    a.SetBool("Pattern05", true);
    EXPECT_TRUE(a.GetBool("Pattern05") == false) << "not yet in step: every key reads false";
    // Waiting for the unsent count as well as the load matters: the write made before the load
    // must be confirmed by the server, not merely queued.
    ASSERT_TRUE(PollUntil({&a, &b, &a2}, [&] { return a.loaded() && b.loaded() && a2.loaded() && a.unsentCount() == 0; }));
    EXPECT_TRUE(a.GetBool("Pattern05"));
    EXPECT_FALSE(b.GetBool("Pattern05"));

    std::vector<std::string> changed;
    // Hooked up after the first load, so the list shows what later synchronisations bring in. Each
    // call replaces the list instead of adding to it, so it holds the latest batch only.
    a2.onChangedExternally = [&](int, const std::vector<std::string>& keys) { changed = keys; };
    a.SetLong("coins", 42);
    a.SetString("name", "Lark");
    a.SetList("list", nlohmann::json::array({1, 2}));
    a.SetBool("FlagChad", true);
    // Only a is polled, until the server has confirmed the four writes. The Synchronise of a2 that
    // follows can then find them together and report them in one call.
    ASSERT_TRUE(PollUntil({&a}, [&] { return a.unsentCount() == 0; }));
    a2.Synchronise();
    ASSERT_TRUE(PollUntil({&a2}, [&] { return a2.GetBool("FlagChad"); }));
    // Sorted so that the check does not depend on the order in which keys are reported. Capitals
    // sort first, which puts FlagChad ahead of coins.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string>{"FlagChad", "coins", "list", "name"}));
    EXPECT_TRUE(a2.GetBool("Pattern05"));
    EXPECT_EQ(a2.GetLong("coins"), 42);
    EXPECT_EQ(a2.GetString("name"), "Lark");
    EXPECT_EQ(a2.GetList("list"), nlohmann::json::array({1, 2}));
    // Another kind, or something no machine of ours wrote, reads as absent.
    EXPECT_FALSE(a2.GetBool("coins"));
    EXPECT_EQ(a2.GetLong("FlagChad"), 0);
    // A true is stored as "b:1", kind before value. "yes" has no kind at all and "l:1" has a
    // different one, so neither may read as true.
    server.Run({"HSET", "hoplark:player:" + std::string(PlayerA), "Pattern07", "yes"});
    server.Run({"HSET", "hoplark:player:" + std::string(PlayerA), "Pattern08", "l:1"});
    a2.Synchronise();
    // Both keys are still reported as changed although they read as absent, which is how the test
    // knows that the new values have arrived.
    ASSERT_TRUE(PollUntil({&a2}, [&] { return changed.size() == 2; }));
    EXPECT_FALSE(a2.GetBool("Pattern07"));
    EXPECT_FALSE(a2.GetBool("Pattern08"));
    // Values of the wrong kind are passed over without a log line. The front() call runs only if
    // the check fails, so it is never made on an empty list.
    EXPECT_TRUE(sink->lines.empty()) << sink->lines.front();
}

TEST_F(RedisCloud, ServerThatIsDownLogsOnceAnswersFalseAndCatchesUpLater) {
    // Nothing listens on this port yet. The number is kept because the server is started on it
    // later, where the store is already trying to connect.
    const int port = testsupport::FreeLoopbackPort();
    RedisCloudStore store(Local(port), PlayerA);
    // Short enough for several attempts within the 200 rounds below, so the single warning proves
    // that repeated failures stay quiet.
    store.connection().retryDelay = std::chrono::milliseconds(50);
    store.SetBool("Pattern03", true);
    for (int i = 0; i < 200; ++i) {
        store.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(store.loaded());
    EXPECT_FALSE(store.GetBool("Pattern03"));
    EXPECT_EQ(Warnings("Cloud store: the server at 127.0.0.1"), 1);
    EXPECT_EQ(store.unsentCount(), 1u);

    testsupport::RedisServer server(port);
    ASSERT_TRUE(server.ok());
    // No new write and no Synchronise call is needed: polling alone reconnects, loads the hash and
    // sends the write that was waiting.
    ASSERT_TRUE(PollUntil({&store}, [&] { return store.loaded() && store.unsentCount() == 0; }));
    EXPECT_TRUE(store.GetBool("Pattern03"));
    EXPECT_EQ(server.Run({"HGET", "hoplark:player:" + std::string(PlayerA), "Pattern03"}), "b:1");
    EXPECT_EQ(Warnings("Cloud store: the server at 127.0.0.1"), 1);
    // The id names the hash on the server and nothing else.
    for (const auto& l : sink->lines) EXPECT_EQ(l.find(PlayerA), std::string::npos) << l;
}

TEST_F(RedisCloud, ServerThatNeverAnswersIsGivenUp) {
    // A socket that listens but never reads: connections are taken, commands never answered.
    const int port = testsupport::FreeLoopbackPort();
    // The kernel completes connections for a listening socket even if accept is never called.
    // Connecting therefore succeeds, and only the reply timeout can end the wait.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(s, 8), 0);
    RedisCloudStore store(Local(port), PlayerA);
    store.connection().replyTimeout = std::chrono::milliseconds(100);
    // Longer than PollUntil's three seconds or so, which keeps a second attempt and its warning
    // out of this test.
    store.connection().retryDelay = std::chrono::milliseconds(10000);
    // Starts as true, so finding it false afterwards proves that the callback ran and reported
    // failure.
    bool synchronised = true;
    store.onDidSynchronise = [&](bool ok) { synchronised = ok; };
    EXPECT_TRUE(PollUntil({&store}, [&] { return Warnings("does not answer") == 1; }));
    EXPECT_FALSE(synchronised);
    EXPECT_FALSE(store.GetBool("Pattern00"));
    ::close(s);
}

TEST_F(RedisCloud, HostsThatAreNotAllowedAreNeverContacted) {
    Endpoint e;
    e.host = "192.0.2.10";
    RedisCloudStore store(e, PlayerA);
    bool failed = false;
    store.onDidSynchronise = [&](bool ok) { failed = !ok; };
    // One poll is enough: the refusal is decided from the host alone and reaches the caller
    // through the same callback as a failed synchronisation.
    store.Poll();
    EXPECT_TRUE(failed);
    EXPECT_TRUE(Logged("is neither a loopback address nor an allowed host"));
}

TEST_F(RedisCloud, ConfigFolderKeepsTheIdPrivateAndJoinsByLinkCode) {
    testsupport::RedisServer server;
    ASSERT_TRUE(server.ok());
    const fs::path first = dir / "first", second = dir / "second";
    // Each config folder plays one machine. The store creates its player id there, so changing
    // this variable is all it takes to become another machine.
    setenv("XDG_CONFIG_HOME", first.c_str(), 1);
    std::string error, code;
    auto store = hl::cloud::OpenSharedStore({server.url(), "", true}, error, code);
    ASSERT_TRUE(store) << error;
    struct stat st {};
    ASSERT_EQ(::stat((first / "hoplark" / "player-id").c_str(), &st), 0);
    // The mask leaves the permission bits: 0600 means the owner may read and write the file and
    // nobody else may.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string id;
    std::getline(std::ifstream(first / "hoplark" / "player-id"), id);
    EXPECT_TRUE(hl::cloud::IsPlayerId(id));
    // The code can be computed again from the id. Its 11 characters are two groups of five with a
    // dash between them.
    EXPECT_EQ(code, hl::cloud::LinkCode(id));
    EXPECT_EQ(code.size(), 11u);

    setenv("XDG_CONFIG_HOME", second.c_str(), 1);
    // Codes are typed in by hand, so the lower-case form must be accepted too.
    std::string lowerCase = code;
    for (char& c : lowerCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto joined = hl::cloud::OpenSharedStore({server.url(), lowerCase, false}, error, code);
    ASSERT_TRUE(joined) << error;
    std::string joinedId;
    std::getline(std::ifstream(second / "hoplark" / "player-id"), joinedId);
    // Joining stores the first machine's id in the second folder, and from then on both use the
    // same hash.
    EXPECT_EQ(joinedId, id);
    // This code has the right shape but was never handed out, so the lookup has to fail, not the
    // format check.
    EXPECT_FALSE(hl::cloud::OpenSharedStore({server.url(), "ZZZZZ-ZZZZZ", false}, error, code));
    EXPECT_NE(error.find("unknown or has expired"), std::string::npos);
    EXPECT_FALSE(hl::cloud::OpenSharedStore({"redis://203.0.113.5:6379", "", false}, error, code));
    EXPECT_NE(error.find("allowedHosts"), std::string::npos);

    // A password in a file others can read is not used.
    std::ofstream(second / "hoplark" / "cloud.json") << R"({"password": "hunter2"})";
    ::chmod((second / "hoplark" / "cloud.json").c_str(), 0644);
    // The same file is loaded twice and only its mode differs. At 0644 loading fails and leaves
    // the password empty; at 0600 it succeeds.
    hl::cloud::CloudConfig config;
    EXPECT_FALSE(hl::cloud::LoadConfig(second / "hoplark", config, error));
    EXPECT_TRUE(config.password.empty());
    ::chmod((second / "hoplark" / "cloud.json").c_str(), 0600);
    EXPECT_TRUE(hl::cloud::LoadConfig(second / "hoplark", config, error));
    EXPECT_EQ(config.password, "hunter2");
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(RedisCloud, UnlockOnOneMachineIsRestoredOnAnother) {
    testsupport::RedisServer server;
    ASSERT_TRUE(server.ok());
    {
        RedisCloudStore first(Local(server.port()), PlayerA);
        ASSERT_TRUE(PollUntil({&first}, [&] { return first.loaded(); }));
        // Set before Launch, so the game has the store from its first frame. SetCurrent takes a
        // plain pointer, so it is cleared again before the store goes out of scope.
        hl::CloudKeyValueStore::SetCurrent(&first);
        Launch();
        data()->AddCoin(200, "test");
        ASSERT_TRUE(data()->BuyCharacter(KSCharacterType::Pattern, "Pattern09", 200));
        Quit();
        // The game has quit and no more frames will poll the store, so the purchase is pushed out
        // here before the store is destroyed.
        first.Flush(2000);
        EXPECT_EQ(first.unsentCount(), 0u);
        hl::CloudKeyValueStore::SetCurrent(nullptr);
    }
    const fs::path other = dir / "other machine";
    fs::create_directories(other);
    // A new, empty data folder with the same player id: whatever the second game knows of the
    // purchase can only come from the server.
    hl::Platform().persistentDataPath = other.string();
    RedisCloudStore second(Local(server.port()), PlayerA);
    ASSERT_TRUE(PollUntil({&second}, [&] { return second.loaded(); }));
    hl::CloudKeyValueStore::SetCurrent(&second);
    Launch();
    // A loaded store does not unlock anything by itself; the character becomes owned only through
    // RestoreCharacters.
    EXPECT_FALSE(data()->IsCharacterPurchased("Pattern09"));
    data()->RestoreCharacters();
    EXPECT_TRUE(data()->IsCharacterPurchased("Pattern09"));
    // Two patterns: the one the game starts with and the restored Pattern09. Coins are not carried
    // over and the restore charges nothing, so the balance is 0.
    EXPECT_EQ(data()->GetUnlockedCharacterCount(KSCharacterType::Pattern), 2);
    EXPECT_EQ(data()->GetCurrCoin(), 0);
    Quit();
    hl::CloudKeyValueStore::SetCurrent(nullptr);
}

TEST_F(RedisCloud, ABuyWhileTheServerIsDownReachesItAfterTheGameRestarts) {
    const int port = testsupport::FreeLoopbackPort();
    const std::string url = "redis://127.0.0.1:" + std::to_string(port);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    const fs::path unsent = dir / "cloud-unsent.json";
    std::string error, code;
    {
        auto store = hl::cloud::OpenSharedStore({url, "", false}, error, code);
        ASSERT_TRUE(store) << error;
        hl::CloudKeyValueStore::SetCurrent(store.get());
        Launch();
        data()->AddCoin(200, "test");
        EXPECT_TRUE(data()->BuyCharacter(KSCharacterType::Pattern, "Pattern09", 200));
        // No frame or poll runs between the buy and this check, so the file must have been written
        // inside BuyCharacter. A crash straight afterwards would not lose the purchase.
        EXPECT_TRUE(fs::exists(unsent)) << "on disk before the buy returns";
        Quit();
        // With no server to answer, the flush gives up after its limit and the write stays in the
        // file for the next start.
        store->Flush(100);
        hl::CloudKeyValueStore::SetCurrent(nullptr);
    }
    // The id was generated when the store was opened, so it is read from the config folder to find
    // the hash on the server.
    std::string id;
    std::getline(std::ifstream(dir / "config" / "hoplark" / "player-id"), id);
    ASSERT_TRUE(hl::cloud::IsPlayerId(id));

    // The game starts again on the same data folder, with the server back; the store alone sends it.
    testsupport::RedisServer server(port);
    ASSERT_TRUE(server.ok());
    auto again = hl::cloud::OpenSharedStore({url, "", false}, error, code);
    ASSERT_TRUE(again) << error;
    // OpenSharedStore returns a more general type; polling through PollUntil and reading the
    // unsent count need the concrete store.
    auto* redisStore = dynamic_cast<RedisCloudStore*>(again.get());
    ASSERT_TRUE(redisStore);
    EXPECT_TRUE(PollUntil({redisStore}, [&] { return server.Run({"HGET", HashOf(id), "Pattern09"}) == "b:1"; }));
    EXPECT_TRUE(PollUntil({redisStore}, [&] { return redisStore->unsentCount() == 0 && !fs::exists(unsent); }))
        << "a confirmed write leaves the file";
    for (const auto& l : sink->lines) EXPECT_EQ(l.find(id), std::string::npos) << l;
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(RedisCloud, KeptWritesSurviveADamagedFileAndNeverLowerATrue) {
    testsupport::RedisServer server;
    ASSERT_TRUE(server.ok());
    const fs::path unsent = dir / std::string(RedisCloudStore::UnsentFile);
    // In turn: JSON cut off in the middle, valid JSON with a number where a string belongs, and an
    // empty file. Each must give one warning and must not keep the store from loading.
    for (const char* damaged : {R"({"writes": {"Pattern01": )", R"({"writes": {"Pattern01": 7, "Pattern02": "b:1"}})", ""}) {
        sink->lines.clear();
        std::ofstream(unsent, std::ios::trunc) << damaged;
        RedisCloudStore store(Local(server.port()), PlayerA, dir);
        ASSERT_TRUE(PollUntil({&store}, [&] { return store.loaded() && store.unsentCount() == 0; })) << damaged;
        EXPECT_EQ(Warnings("cloud-unsent.json is damaged"), 1) << damaged;
        EXPECT_TRUE(fs::exists(dir / "cloud-unsent.json.damaged")) << damaged;
    }
    EXPECT_EQ(server.Run({"HGET", HashOf(PlayerA), "Pattern02"}), "b:1") << "what could be read is still sent";

    // A false kept while the server was away does not undo the true another machine wrote meanwhile.
    {
        // This store is never polled. Setting the values is enough to put them in the file, which
        // the store named back then picks up from the same folder.
        RedisCloudStore offline(Local(testsupport::FreeLoopbackPort()), PlayerA, dir);
        offline.SetBool("FlagChad", false);
        offline.SetBool("Pattern03", true);
    }
    server.Run({"HSET", HashOf(PlayerA), "FlagChad", "b:1"});
    RedisCloudStore back(Local(server.port()), PlayerA, dir);
    // The unsent count reaches zero although the false is not applied: a kept false that meets a
    // true on the server is dropped, not retried.
    ASSERT_TRUE(PollUntil({&back}, [&] { return back.loaded() && back.unsentCount() == 0; }));
    EXPECT_EQ(server.Run({"HGET", HashOf(PlayerA), "Pattern03"}), "b:1");
    EXPECT_EQ(server.Run({"HGET", HashOf(PlayerA), "FlagChad"}), "b:1");
    EXPECT_TRUE(back.GetBool("FlagChad"));
    EXPECT_FALSE(fs::exists(unsent));
}

TEST_F(RedisCloud, AServerThatLostTheHashGetsTheOwnedCharactersAgain) {
    const int port = testsupport::FreeLoopbackPort();
    // Held by pointer so that the server can be stopped and started again on the same port while
    // the store lives on.
    auto server = std::make_unique<testsupport::RedisServer>(port);
    ASSERT_TRUE(server->ok());
    const std::vector<std::string> owned = {"Pattern00", "Tail00", "Pattern09", "FlagChad"};
    // Asks the server itself, not the store, whose own copy could still hold the values after the
    // server lost them.
    auto onServer = [&] {
        int n = 0;
        for (const auto& name : owned) n += server->Run({"HGET", HashOf(PlayerA), name}) == "b:1" ? 1 : 0;
        return n;
    };
    {
        RedisCloudStore store(Local(port), PlayerA);
        store.connection().retryDelay = std::chrono::milliseconds(50);
        hl::CloudKeyValueStore::SetCurrent(&store);
        Launch();
        data()->AddCoin(300, "test");
        EXPECT_TRUE(data()->BuyCharacter(KSCharacterType::Pattern, "Pattern09", 200));
        EXPECT_TRUE(data()->BuyCharacter(KSCharacterType::Flag, "FlagChad", 100));
        // Only two of the four were bought, for 200 + 100 = 300 coins. Pattern00 and Tail00 are
        // owned from the start and must be written without a purchase.
        EXPECT_TRUE(StepUntil([&] { return onServer() == 4; })) << onServer() << " of 4, the first characters too";

        // Restarted with no data while the game runs.
        server.reset();
        // The old server is stopped first, as the new one could not take the port while it was
        // still held. It starts with no keys.
        server = std::make_unique<testsupport::RedisServer>(port);
        EXPECT_TRUE(server->ok());
        // Nothing is bought in between: the running game has to notice the loss and write its
        // owned characters again.
        EXPECT_TRUE(StepUntil([&] { return onServer() == 4; })) << onServer() << " of 4 after the restart";
        Quit();
        store.Flush(1000);
        hl::CloudKeyValueStore::SetCurrent(nullptr);
    }
    // Emptied while the game was closed: the next launch writes them up.
    server->Run({"FLUSHALL"});
    RedisCloudStore next(Local(port), PlayerA);
    hl::CloudKeyValueStore::SetCurrent(&next);
    Launch();
    EXPECT_TRUE(StepUntil([&] { return onServer() == 4; })) << onServer() << " of 4 at the next launch";
    EXPECT_FALSE(server->Run({"HGET", HashOf(PlayerA), "Pattern01"}) == "b:1") << "only what is owned";
    Quit();
    hl::CloudKeyValueStore::SetCurrent(nullptr);
}

TEST_F(RedisCloud, AHashOfAnotherTypeLogsOneLineUntilItIsMended) {
    testsupport::RedisServer server;
    ASSERT_TRUE(server.ok());
    // A plain string under the player's key makes redis answer hash commands with a wrong-type
    // error, while the connection itself keeps working.
    server.Run({"SET", HashOf(PlayerA), "x"});
    RedisCloudStore store(Local(server.port()), PlayerA);
    int syncs = 0, failed = 0;
    store.onDidSynchronise = [&](bool ok) {
        ++syncs;
        failed += ok ? 0 : 1;
    };
    // The first round relies on the synchronisation the store starts by itself; the later rounds
    // ask for one.
    for (int i = 1; i <= 3; ++i) {
        store.SetBool("Pattern0" + std::to_string(i), true);
        if (i > 1) store.Synchronise();
        // Waiting for an idle connection as well keeps replies of one round from being counted in
        // the next.
        ASSERT_TRUE(PollUntil({&store}, [&] { return syncs >= i && store.connection().idle(); })) << i;
    }
    EXPECT_EQ(failed, syncs);
    EXPECT_FALSE(store.loaded());
    // Writes the server rejected are kept like those it never received, so the three values are
    // still waiting.
    EXPECT_EQ(store.unsentCount(), 3u);
    EXPECT_EQ(Warnings("the cloud store's hash on the server is not a hash"), 1);
    EXPECT_EQ(sink->lines.size(), 1u);
    for (const auto& l : sink->lines) EXPECT_EQ(l.find(PlayerA), std::string::npos) << l;

    // Mended, the kept writes go up; broken again, one more line.
    server.Run({"DEL", HashOf(PlayerA)});
    store.Synchronise();
    ASSERT_TRUE(PollUntil({&store}, [&] { return store.loaded() && store.unsentCount() == 0; }));
    EXPECT_EQ(server.Run({"HGET", HashOf(PlayerA), "Pattern02"}), "b:1");
    server.Run({"DEL", HashOf(PlayerA)});
    server.Run({"SET", HashOf(PlayerA), "x"});
    // Failures from the first part are already counted, so the wait below looks for a rise above
    // this number.
    const int failedBefore = failed;
    store.Synchronise();
    ASSERT_TRUE(PollUntil({&store}, [&] { return failed > failedBefore; }));
    // The successful synchronisation in between re-arms the warning, so a new breakage is logged
    // once more.
    EXPECT_EQ(Warnings("the cloud store's hash on the server is not a hash"), 2);
}

}  // namespace
}  // namespace game::test
