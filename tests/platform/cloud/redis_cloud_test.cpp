// The shared cloud store on a real redis-server: players' hashes apart, a second machine of the same
// player in step, values of the wrong kind, a server that is down, one that never answers, hosts that
// may not be contacted, the config folder, and the restore rule across two data folders.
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

// Each id picks one hash on the server, named "hoplark:player:" plus the id, so two stores given
// the same id act as two machines of one player.
constexpr std::string_view PlayerA = "0123456789abcdef0123456789abcdef";
constexpr std::string_view PlayerB = "fedcba9876543210fedcba9876543210";

// Sets the port alone and keeps the endpoint's default host, which has to be loopback: the tests
// run the server on this machine, and other hosts are refused unless allowed.
Endpoint Local(int port) {
    Endpoint e;
    e.port = port;
    return e;
}

// Polls the stores, as frames would, until `done` or about three seconds.
template <typename Done>
bool PollUntil(std::initializer_list<RedisCloudStore*> stores, Done done) {
    for (int i = 0; i < 3000; ++i) {
        // Every store gets its poll before the condition is looked at, so a condition over several
        // stores sees them after the same round. The condition is never tested before a first
        // poll.
        for (auto* s : stores) s->Poll();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Giving up returns false, so the caller's ASSERT_TRUE or EXPECT_TRUE fails instead of the
    // test hanging on a store that makes no progress.
    return false;
}

class RedisCloud : public SpineTest {
protected:
    void SetUp() override {
        // The base set-up comes before the skip because gtest still calls TearDown for a skipped
        // test, which then finds everything it expects. Skipping here keeps the test body from
        // running.
        SpineTest::SetUp();
        if (!testsupport::HaveRedisServer()) GTEST_SKIP() << "redis-server is not installed (scripts/packages.txt)";
    }
    int Warnings(std::string_view text) const {
        int n = 0;
        // A line counts once however often it holds the text, and its log level is not looked at.
        for (const auto& l : sink->lines) n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};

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
    // The refused addresses carry credentials, another scheme, a port outside 1 to 65535, a
    // database number or no host. A lone trailing slash is accepted, and a missing port becomes
    // 6379.
    for (const auto& c : cases) {
        Endpoint e;
        // Declared inside the loop so that a message left by an earlier refusal cannot satisfy the
        // check that this one explains itself.
        std::string error;
        EXPECT_EQ(hl::redis::ParseUrl(c.url, e, error), c.ok) << c.url << ": " << error;
        if (c.ok) {
            EXPECT_EQ(e.host, c.host) << c.url;
            EXPECT_EQ(e.port, c.port) << c.url;
        } else {
            EXPECT_FALSE(error.empty()) << c.url;
        }
    }
    for (const char* h : {"127.0.0.1", "127.8.0.1", "localhost", "::1"}) EXPECT_TRUE(hl::redis::IsLoopbackHost(h)) << h;
    for (const char* h : {"10.0.0.1", "128.0.0.1", "example.com", ""}) EXPECT_FALSE(hl::redis::IsLoopbackHost(h)) << h;
}

TEST_F(RedisCloud, PlayersStayApartAndASecondMachineFollowsTheFirst) {
    testsupport::RedisServer server;
    ASSERT_TRUE(server.ok());
    RedisCloudStore a(Local(server.port()), PlayerA), b(Local(server.port()), PlayerB), a2(Local(server.port()), PlayerA);
    EXPECT_FALSE(a.loaded());
    // Written before the first poll, so the store is not loaded yet. The write has to wait in the
    // queue and survive the load, while reads go on answering false.
    a.SetBool("Pattern05", true);
    EXPECT_TRUE(a.GetBool("Pattern05") == false) << "not yet in step: every key reads false";
    ASSERT_TRUE(PollUntil({&a, &b, &a2}, [&] { return a.loaded() && b.loaded() && a2.loaded() && a.unsentCount() == 0; }));
    EXPECT_TRUE(a.GetBool("Pattern05"));
    EXPECT_FALSE(b.GetBool("Pattern05"));

    std::vector<std::string> changed;
    // The callback replaces the list instead of adding to it, so `changed` holds the latest report
    // alone; the wait for two names further down relies on this.
    a2.onChangedExternally = [&](int, const std::vector<std::string>& keys) { changed = keys; };
    a.SetLong("coins", 42);
    a.SetString("name", "Lark");
    a.SetList("list", nlohmann::json::array({1, 2}));
    a.SetBool("FlagChad", true);
    // Only the writer is polled here. Its queue must be empty before the other store synchronises,
    // or that store could ask the server too early and miss some of the values.
    ASSERT_TRUE(PollUntil({&a}, [&] { return a.unsentCount() == 0; }));
    a2.Synchronise();
    ASSERT_TRUE(PollUntil({&a2}, [&] { return a2.GetBool("FlagChad"); }));
    // The order in which keys are reported is not part of the contract. After sorting, "FlagChad"
    // leads because capitals come before small letters.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<std::string>{"FlagChad", "coins", "list", "name"}));
    EXPECT_TRUE(a2.GetBool("Pattern05"));
    EXPECT_EQ(a2.GetLong("coins"), 42);
    EXPECT_EQ(a2.GetString("name"), "Lark");
    EXPECT_EQ(a2.GetList("list"), nlohmann::json::array({1, 2}));
    // Another kind, or something no machine of ours wrote, reads as absent.
    EXPECT_FALSE(a2.GetBool("coins"));
    EXPECT_EQ(a2.GetLong("FlagChad"), 0);
    // These go straight into the hash, past the store's own encoding. A true flag is stored as
    // "b:1", so "yes" has no kind mark and "l:1" has the wrong one.
    server.Run({"HSET", "hoplark:player:" + std::string(PlayerA), "Pattern07", "yes"});
    server.Run({"HSET", "hoplark:player:" + std::string(PlayerA), "Pattern08", "l:1"});
    a2.Synchronise();
    // The last report had four names, so a size of two can only come from a new one. Unreadable
    // values are thus still reported as changed, though they read as false.
    ASSERT_TRUE(PollUntil({&a2}, [&] { return changed.size() == 2; }));
    EXPECT_FALSE(a2.GetBool("Pattern07"));
    EXPECT_FALSE(a2.GetBool("Pattern08"));
    EXPECT_TRUE(sink->lines.empty()) << sink->lines.front();
}

TEST_F(RedisCloud, ServerThatIsDownLogsOnceAnswersFalseAndCatchesUpLater) {
    // Nothing listens on this port yet, so connecting fails at first; the server started later
    // takes the same port, and the store needs no new address.
    const int port = testsupport::FreeLoopbackPort();
    RedisCloudStore store(Local(port), PlayerA);
    // The loop below lasts at least 200 ms, which leaves room for several failed attempts at this
    // delay. Without them a count of one warning would prove little.
    store.connection().retryDelay = std::chrono::milliseconds(50);
    store.SetBool("Pattern03", true);
    for (int i = 0; i < 200; ++i) {
        store.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(store.loaded());
    EXPECT_FALSE(store.GetBool("Pattern03"));
    EXPECT_EQ(Warnings("Cloud store: the server at 127.0.0.1"), 1);
    // Failed attempts must neither drop the waiting write nor queue it twice, since it is what
    // reaches the server once that is up.
    EXPECT_EQ(store.unsentCount(), 1u);

    testsupport::RedisServer server(port);
    ASSERT_TRUE(server.ok());
    ASSERT_TRUE(PollUntil({&store}, [&] { return store.loaded() && store.unsentCount() == 0; }));
    EXPECT_TRUE(store.GetBool("Pattern03"));
    // Read by the server's own client, not through the store, so this pins the stored form that
    // other machines have to understand.
    EXPECT_EQ(server.Run({"HGET", "hoplark:player:" + std::string(PlayerA), "Pattern03"}), "b:1");
    EXPECT_EQ(Warnings("Cloud store: the server at 127.0.0.1"), 1);
    // The id names the hash on the server and nothing else.
    for (const auto& l : sink->lines) EXPECT_EQ(l.find(PlayerA), std::string::npos) << l;
}

TEST_F(RedisCloud, ServerThatNeverAnswersIsGivenUp) {
    // A socket that listens but never reads: connections are taken, commands never answered.
    const int port = testsupport::FreeLoopbackPort();
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The kernel completes connections into the backlog without any accept call, so connecting
    // succeeds and only the wait for a reply can fail.
    ASSERT_EQ(::listen(s, 8), 0);
    RedisCloudStore store(Local(port), PlayerA);
    store.connection().replyTimeout = std::chrono::milliseconds(100);
    // Longer than the three seconds PollUntil allows, so no second attempt can add another warning
    // while the test waits for exactly one.
    store.connection().retryDelay = std::chrono::milliseconds(10000);
    // Starts as true so that only a callback reporting failure can make the check below pass.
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
    // A single poll is enough: the refusal comes from looking at the host, with no connection or
    // timeout to wait for.
    store.Poll();
    EXPECT_TRUE(failed);
    EXPECT_TRUE(Logged("is neither a loopback address nor an allowed host"));
}

TEST_F(RedisCloud, ConfigFolderKeepsTheIdPrivateAndJoinsByLinkCode) {
    testsupport::RedisServer server;
    ASSERT_TRUE(server.ok());
    // Two config folders stand for two machines. XDG_CONFIG_HOME selects between them and belongs
    // to the whole process, so it is unset again at the end.
    const fs::path first = dir / "first", second = dir / "second";
    setenv("XDG_CONFIG_HOME", first.c_str(), 1);
    std::string error, code;
    auto store = hl::cloud::OpenSharedStore({server.url(), "", true}, error, code);
    ASSERT_TRUE(store) << error;
    struct stat st {};
    ASSERT_EQ(::stat((first / "hoplark" / "player-id").c_str(), &st), 0);
    // The mask leaves the permission bits alone; 0600 means that only the owner can read or write
    // the id.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string id;
    std::getline(std::ifstream(first / "hoplark" / "player-id"), id);
    EXPECT_TRUE(hl::cloud::IsPlayerId(id));
    EXPECT_EQ(code, hl::cloud::LinkCode(id));
    // Two groups of five characters and a hyphen: 5 + 1 + 5 = 11.
    EXPECT_EQ(code.size(), 11u);

    setenv("XDG_CONFIG_HOME", second.c_str(), 1);
    // A copy, because `code` is also passed as the output of the next call. Lower case shows that
    // a code typed without capitals still joins.
    std::string lowerCase = code;
    for (char& c : lowerCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto joined = hl::cloud::OpenSharedStore({server.url(), lowerCase, false}, error, code);
    ASSERT_TRUE(joined) << error;
    std::string joinedId;
    std::getline(std::ifstream(second / "hoplark" / "player-id"), joinedId);
    // Joining stores the first machine's id in the second folder, so from then on both use the
    // same hash.
    EXPECT_EQ(joinedId, id);
    EXPECT_FALSE(hl::cloud::OpenSharedStore({server.url(), "ZZZZZ-ZZZZZ", false}, error, code));
    EXPECT_NE(error.find("unknown or has expired"), std::string::npos);
    EXPECT_FALSE(hl::cloud::OpenSharedStore({"redis://203.0.113.5:6379", "", false}, error, code));
    EXPECT_NE(error.find("allowedHosts"), std::string::npos);

    // A password in a file others can read is not used.
    std::ofstream(second / "hoplark" / "cloud.json") << R"({"password": "hunter2"})";
    ::chmod((second / "hoplark" / "cloud.json").c_str(), 0644);
    hl::cloud::CloudConfig config;
    EXPECT_FALSE(hl::cloud::LoadConfig(second / "hoplark", config, error));
    EXPECT_TRUE(config.password.empty());
    ::chmod((second / "hoplark" / "cloud.json").c_str(), 0600);
    // Same file and same contents as before; only the permissions differ, so they alone decide
    // whether the password is taken.
    EXPECT_TRUE(hl::cloud::LoadConfig(second / "hoplark", config, error));
    EXPECT_EQ(config.password, "hunter2");
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(RedisCloud, UnlockOnOneMachineIsRestoredOnAnother) {
    testsupport::RedisServer server;
    ASSERT_TRUE(server.ok());
    {
        RedisCloudStore first(Local(server.port()), PlayerA);
        // The game starts only once the store is loaded, because until then every key reads as
        // false.
        ASSERT_TRUE(PollUntil({&first}, [&] { return first.loaded(); }));
        hl::CloudKeyValueStore::SetCurrent(&first);
        Launch();
        data()->AddCoin(200, "test");
        ASSERT_TRUE(data()->BuyCharacter(KSCharacterType::Pattern, "Pattern09", 200));
        Quit();
        // Nothing polls the store after Quit, so writes still in the queue are sent here, before
        // the store is destroyed.
        first.Flush(2000);
        EXPECT_EQ(first.unsentCount(), 0u);
        // Cleared while the store still exists; the global pointer would otherwise outlive this
        // block and dangle.
        hl::CloudKeyValueStore::SetCurrent(nullptr);
    }
    // An empty data folder has no local record of the purchase, which leaves the cloud store as
    // the only link between the two launches.
    const fs::path other = dir / "other machine";
    fs::create_directories(other);
    hl::Platform().persistentDataPath = other.string();
    RedisCloudStore second(Local(server.port()), PlayerA);
    ASSERT_TRUE(PollUntil({&second}, [&] { return second.loaded(); }));
    hl::CloudKeyValueStore::SetCurrent(&second);
    Launch();
    // Loading the cloud store does not unlock anything by itself; the character appears only after
    // RestoreCharacters.
    EXPECT_FALSE(data()->IsCharacterPurchased("Pattern09"));
    data()->RestoreCharacters();
    EXPECT_TRUE(data()->IsCharacterPurchased("Pattern09"));
    EXPECT_EQ(data()->GetUnlockedCharacterCount(KSCharacterType::Pattern), 2);
    // The 200 coins were spent on the first machine, and restoring neither refunds them nor adds
    // coins here.
    EXPECT_EQ(data()->GetCurrCoin(), 0);
    Quit();
    hl::CloudKeyValueStore::SetCurrent(nullptr);
}

}  // namespace
}  // namespace game::test
