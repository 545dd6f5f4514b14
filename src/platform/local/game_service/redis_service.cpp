/*
 * Keeps leaderboards, aliases and achievements on a Redis server by sending commands over one
 * connection and handling the answers in reply callbacks. A load or report first passes the
 * sign-in check, then asks the server for its time where a week is involved, then sends its
 * commands. Tick polls the connection, signs in again after a reconnect and delivers queued
 * completions, so it has to run regularly. The sign-in flags are shared between Tick, the sign-in
 * calls and the failure handler. The free functions at the end turn a URL and the config file into
 * an endpoint and a service.
 */
#include "platform/local/game_service/redis_service.h"

#include <algorithm>

#include "platform/engine/log.h"
#include "platform/local/cloud/shared_cloud.h"

namespace hl::gameservice {

namespace {

bool IsError(const redis::Reply& r) { return r.type == redis::Reply::Type::Error; }

// Scores and ranks from a reply; anything that is not a clean whole number is dropped, once noted.
struct ScoreReader {
    // Lasts as long as the reader. LoadFrom makes one reader per load, so ten bad rows still give
    // one warning.
    bool warned = false;
    // Text goes through ParseScore, and an integer reply counts from 0 up: 7 reads as 7, while -1
    // or a nil reply reads as nothing.
    std::optional<std::int64_t> Read(const redis::Reply& r) {
        std::optional<std::int64_t> v;
        if (r.type == redis::Reply::Type::String) v = ParseScore(r.str);
        else if (r.type == redis::Reply::Type::Integer && r.integer >= 0) v = r.integer;
        if (!v && !warned) {
            warned = true;
            LogWarning("The shared leaderboard holds a score that is not a whole number from 0 up; it is left out.");
        }
        return v;
    }
};

}  // namespace

RedisGameService::RedisGameService(redis::Endpoint endpoint, std::string playerId, std::string alias)
    : connection_(std::move(endpoint), "Shared leaderboard"), playerId_(std::move(playerId)), aliasOverride_(std::move(alias)) {}
RedisGameService::~RedisGameService() {
    // The route's last work comes before the drain, so commands it queues on this connection can
    // still go out. Reply callbacks that run during the drain use members, which still exist while
    // the destructor's body runs.
    if (routeClose_) routeClose_();
    connection_.Drain(std::chrono::milliseconds(500));
}

std::string RedisGameService::AllTimeKey(std::string_view boardId) {
    return "hoplark:lb:{" + std::string(boardId) + "}:all";
}

std::string RedisGameService::WeekKeyOf(std::string_view boardId, DateTime utc) {
    return "hoplark:lb:{" + std::string(boardId) + "}:week:" + WeekKey(utc);
}

// Looked up on first use and then kept. An empty result is not kept as final: the next call asks
// the local record again.
const std::string& RedisGameService::playerId() {
    if (playerId_.empty()) playerId_ = local_.localPlayerId();
    return playerId_;
}

// Replaces all three callbacks together. An empty route makes ReportScore write the boards itself
// again.
void RedisGameService::RouteReports(ReportRoute route, std::function<void()> tick, std::function<void()> beforeClose) {
    route_ = std::move(route);
    routeTick_ = std::move(tick);
    routeClose_ = std::move(beforeClose);
}

void RedisGameService::Tick() {
    // Polling comes first, so the test below sees this frame's connection state. Comparing connect
    // counts limits automatic sign-in to one try per connection: if the try sent at count 3 is
    // refused, the next waits for count 4 instead of repeating every frame.
    connection_.Poll();
    // Back after an outage: sign in again at once, so later scores and achievements are not dropped.
    if (wantSignIn_ && !signedIn_ && !signingIn_ && connection_.ready() && connection_.connectCount() != signInConnect_)
        SendSignIn([](bool ok, const std::string&) {
            if (ok) LogInfo("Signed in to the shared leaderboard again.");
        });
    if (routeTick_) routeTick_();
    DesktopGameService::Tick();
}

// The reply's text is tested as well as ready(), so a command lost in an outage signs out even if
// the connection is already back. Other errors on a live connection, such as a wrong key type,
// leave the player signed in.
void RedisGameService::NoteFailure(const redis::Reply& reply, std::string_view what, std::string_view kind) {
    // The connection is lost or refused: signed out until it is back (Tick signs in again).
    if (reply.str == "connection lost" || !connection_.ready()) signedIn_ = false;
    wrongType_.Note(reply, what, kind);
}

bool RedisGameService::RequireSignIn(const std::function<void(const std::string&)>& fail) {
    if (signedIn_) return true;
    // Posted instead of called, so the caller's callback does not run inside the caller's own
    // call. The lambda copies `fail` because the reference may be gone by then.
    queue_.Post([fail] { fail("not signed in to the shared leaderboard"); });
    return false;
}

void RedisGameService::Authenticate(Done done) {
    if (playerId().empty()) {
        queue_.Post([done = std::move(done)]() mutable {
            if (done) done(false, "the player record of this data folder cannot be read");
        });
        return;
    }
    // Set before the answer is known, so that Tick can try again on a later connection when this
    // attempt fails.
    wantSignIn_ = true;
    SendSignIn(std::move(done));
}

void RedisGameService::SendSignIn(Done done) {
    signingIn_ = true;
    signInConnect_ = connection_.connectCount();
    // The alias goes up with every sign-in, so a name changed offline reaches the board.
    connection_.Command({"HSET", std::string(AliasesKey), playerId(), localAlias()},
                        [this, done = std::move(done)](const redis::Reply& r) mutable {
                            // Cleared on success and failure alike; left set, it would block Tick
                            // from signing in again.
                            signingIn_ = false;
                            // HSET answers 0 when the player already had an alias, so success is
                            // judged by the absence of an error, not by the number.
                            signedIn_ = !IsError(r);
                            const std::string why = signedIn_ ? std::string() : redis::Describe(r);
                            if (!signedIn_) {
                                wrongType_.Note(r, AliasesKey, "hash");
                                LogInfo("Sign-in to the shared leaderboard failed: {}.", why);
                            }
                            if (done) done(signedIn_, why);
                        });
}

void RedisGameService::SignOut(Done done) {
    // Read before the flag is cleared, since the completion reports whether there was a sign-in to
    // end. Clearing wantSignIn_ as well keeps Tick from signing straight back in.
    const bool was = signedIn_;
    signedIn_ = false;
    wantSignIn_ = false;
    queue_.Post([done = std::move(done), was]() mutable {
        if (done) done(was, was ? std::string() : std::string("not signed in"));
    });
}

// One of the two callbacks runs, from the TIME reply: `then` when the reply holds a time,
// otherwise `fail`.
void RedisGameService::AtServerTime(std::function<void(DateTime utc)> then, std::function<void(const std::string&)> fail) {
    connection_.Command({"TIME"}, [this, then = std::move(then), fail = std::move(fail)](const redis::Reply& r) {
        const std::optional<std::int64_t> ms = redis::TimeMillis(r);
        if (!ms) {
            if (IsError(r)) NoteFailure(r, "TIME", "command");
            return fail(IsError(r) ? redis::Describe(r) : std::string("the server's clock cannot be read"));
        }
        then(DateTime::MinDateTime1970().AddSeconds(static_cast<double>(*ms) / 1000.0));
    });
}

void RedisGameService::ReportScore(std::string_view boardId, std::int64_t score, Done done) {
    // Holds its own copy of `done`, which leaves the original free to be moved into the route or
    // captured for the replies below.
    auto fail = [done](const std::string& e) mutable { if (done) done(false, e); };
    if (!RequireSignIn(fail)) return;
    if (score < 0) {
        queue_.Post([fail]() mutable { fail("a score cannot be negative"); });
        return;
    }
    // The route takes over `done` and the boards are not written here. The sign-in and
    // negative-score checks above have already been applied.
    if (route_) {
        route_(boardId, score, std::move(done));
        return;
    }
    // The week's key depends on the server's time, so the writes wait for that reply. The board id
    // is copied into a string because the caller's view may not last that long.
    AtServerTime([this, board = std::string(boardId), value = std::to_string(score), done](DateTime utc) mutable {
        const std::string week = WeekKeyOf(board, utc);
        // Whole days turned into Unix seconds: a week starting on day 20002 expires at (20002 +
        // 14) * 86400 = 1729382400. Each report in the same week computes the same moment, so
        // later reports do not extend the key's life.
        const std::int64_t expireAt = (WeekStartDay(utc) + WeekKeepDays) * 86400;
        // GT updates an entry only upwards: with 500 stored, 300 changes nothing and 700 replaces
        // it. A player with no entry yet is still added.
        connection_.Command({"ZADD", AllTimeKey(board), "GT", value, playerId()});
        connection_.Command({"ZADD", week, "GT", value, playerId()});
        // Has to follow the week's ZADD, because EXPIREAT does nothing on a key that does not
        // exist.
        connection_.Command({"EXPIREAT", week, std::to_string(expireAt)}, [this, done = std::move(done)](const redis::Reply& r) mutable {
            if (IsError(r)) NoteFailure(r, "a board of the shared leaderboard", "sorted set");
            if (done) done(!IsError(r), IsError(r) ? redis::Describe(r) : std::string());
        });
    }, fail);
}

void RedisGameService::LoadScores(const LeaderboardQuery& query, ScoresDone done) {
    auto fail = [done](const std::string& e) mutable { if (done) done({}, std::nullopt, e); };
    if (!RequireSignIn(fail)) return;
    // The lower bound matters: a count of 0 would make the stop index -1, which Redis reads as the
    // last element, and the whole board would be returned.
    const int n = std::clamp(query.maxResults, 1, ServiceScreens::TopCount);
    // The all-time key needs no date, so this path skips the TIME round trip. Every other scope
    // reads the week's board.
    if (query.timeScope == LeaderboardTimeScope::AllTime) return LoadFrom(AllTimeKey(query.boardId), n, std::move(done));
    // The week is the server's, so every player reads the board the verifier and the others write.
    AtServerTime([this, board = query.boardId, n, done](DateTime utc) mutable { LoadFrom(WeekKeyOf(board, utc), n, std::move(done)); },
                 fail);
}

void RedisGameService::LoadFrom(const std::string& key, int n, ScoresDone done) {
    // One pipelined round: the top n, the player's score and rank; then the aliases of the top n.
    struct Load {
        redis::Reply top, ownScore;
        std::vector<LeaderboardScore> rows;
        std::optional<LeaderboardScore> own;
        ScoresDone done;
    };
    // Shared by the reply callbacks, which keep it alive until the last one has run. The first two
    // only store their replies; the third, answered last, does the work.
    auto load = std::make_shared<Load>();
    load->done = std::move(done);
    // The stop index is inclusive, so n = 10 asks for 0 to 9. The reply is a flat list of member,
    // score, member, score.
    connection_.Command({"ZREVRANGE", key, "0", std::to_string(n - 1), "WITHSCORES"},
                        [load](const redis::Reply& r) { load->top = r; });
    connection_.Command({"ZSCORE", key, playerId()}, [load](const redis::Reply& r) { load->ownScore = r; });
    connection_.Command({"ZREVRANK", key, playerId()}, [this, key, load](const redis::Reply& rank) {
        if (IsError(load->top) || IsError(rank)) {
            const redis::Reply& bad = IsError(rank) ? rank : load->top;
            NoteFailure(bad, key, "sorted set");
            if (load->done) load->done({}, std::nullopt, redis::Describe(bad));
            return;
        }
        ScoreReader reader;
        const auto& e = load->top.elements;
        std::int64_t place = 0;
        std::vector<std::string> aliasArgs{"HMGET", std::string(AliasesKey)};
        for (std::size_t i = 0; i + 1 < e.size(); i += 2) {
            // Counted before the row is checked, so a dropped row still uses up its place: if the
            // second score is unreadable, the rows shown are 1, 3, 4.
            ++place;
            const auto value = reader.Read(e[i + 1]);
            if (!value || e[i].type != redis::Reply::Type::String) continue;
            load->rows.push_back({e[i].str, std::string(), place, *value});
            // Grows in step with `rows`. HMGET answers in the order of its fields, so name i
            // belongs to row i.
            aliasArgs.push_back(e[i].str);
        }
        // A nil score means the player is not on this board, and `own` stays empty. ZREVRANK
        // counts from 0, so rank 0 becomes place 1. The player's own row is found even when it
        // lies outside the top n.
        if (load->ownScore.type != redis::Reply::Type::Nil && rank.type == redis::Reply::Type::Integer) {
            if (const auto value = reader.Read(load->ownScore))
                load->own = LeaderboardScore{playerId(), SanitiseAlias(localAlias()), rank.integer + 1, *value};
        }
        // HMGET without a field is an error in Redis, so an empty list finishes here.
        if (load->rows.empty()) {
            if (load->done) load->done(load->rows, load->own, std::string());
            return;
        }
        connection_.Command(std::move(aliasArgs), [this, load](const redis::Reply& names) {
            // A failed alias lookup does not fail the load: the scores are still delivered, with
            // "?" passed as each name.
            if (IsError(names)) NoteFailure(names, AliasesKey, "hash");
            for (std::size_t i = 0; i < load->rows.size(); ++i) {
                const bool has = names.type == redis::Reply::Type::Array && i < names.elements.size() &&
                                 names.elements[i].type == redis::Reply::Type::String;
                load->rows[i].alias = SanitiseAlias(has ? names.elements[i].str : std::string("?"));
            }
            if (load->done) load->done(load->rows, load->own, std::string());
        });
    });
}

void RedisGameService::LoadAchievements(AchievementsDone done) {
    auto fail = [done](const std::string& e) mutable { if (done) done(std::nullopt, e); };
    if (!RequireSignIn(fail)) return;
    connection_.Command({"HGETALL", "hoplark:ach:" + playerId()}, [this, done = std::move(done)](const redis::Reply& r) mutable {
        if (IsError(r)) {
            NoteFailure(r, "the player's achievements", "hash");
            if (done) done(std::nullopt, redis::Describe(r));
            return;
        }
        std::vector<std::shared_ptr<Achievement>> list;
        // HGETALL returns field and value in turn, and an empty list for a missing key, so a
        // player with no progress gets an empty list and not an error.
        for (std::size_t i = 0; i + 1 < r.elements.size(); i += 2) {
            const auto percent = ParseScore(r.elements[i + 1].str);
            if (!percent || !KnownAchievement(r.elements[i].str)) continue;
            // Capped before the completion test: a stored 250 becomes 100 and counts as completed.
            const double p = static_cast<double>(std::min<std::int64_t>(*percent, 100));
            list.push_back(std::make_shared<Achievement>(Achievement{r.elements[i].str, p >= 100, p}));
        }
        if (done) done(list, std::string());
    });
}

// Sends nothing to the server; the object starts at 0 percent, and ReportProgress is what stores
// it.
std::shared_ptr<Achievement> RedisGameService::CreateAchievement(std::string_view id) {
    if (!KnownAchievement(id)) return nullptr;
    return std::make_shared<Achievement>(Achievement{std::string(id), false, 0});
}

void RedisGameService::ReportProgress(const std::shared_ptr<Achievement>& achievement, Done done) {
    auto fail = [done](const std::string& e) mutable { if (done) done(false, e); };
    if (!achievement || !RequireSignIn(fail)) return;
    // The cast drops the fraction, so 99.9 is sent as 99 and does not complete the achievement;
    // 130 is clamped to 100.
    const auto percent = static_cast<std::int64_t>(std::clamp(achievement->percentCompleted, 0.0, 100.0));
    // Progress never goes back: the stored value is raised only (a one-line script keeps it atomic).
    static constexpr const char* RaiseOnly =
        "local v = tonumber(redis.call('HGET', KEYS[1], ARGV[1]) or '0') or 0 "
        "if tonumber(ARGV[2]) > v then redis.call('HSET', KEYS[1], ARGV[1], ARGV[2]) end return 1";
    // The "1" tells EVAL that one key follows; the id and percent are then ARGV[1] and ARGV[2].
    // With 60 stored, 40 changes nothing and 75 is written; a missing or non-numeric value counts
    // as 0.
    connection_.Command({"EVAL", RaiseOnly, "1", "hoplark:ach:" + playerId(), achievement->id, std::to_string(percent)},
                        [this, achievement, percent, done = std::move(done)](const redis::Reply& r) mutable {
                            // The caller's object is marked completed only once the server has
                            // answered without an error.
                            if (IsError(r)) NoteFailure(r, "the player's achievements", "hash");
                            else if (percent >= 100) achievement->completed = true;
                            if (done) done(!IsError(r), IsError(r) ? redis::Describe(r) : std::string());
                        });
}

bool RedisGameService::SetLocalAlias(std::string_view alias) {
    // With an override in use the new name stays in this object and the local record is not
    // touched.
    if (!aliasOverride_.empty()) aliasOverride_ = SanitiseAlias(alias);
    else if (!local_.SetLocalAlias(alias)) return false;
    // When signed out nothing is sent, since the next sign-in carries the alias anyway.
    if (signedIn_) connection_.Command({"HSET", std::string(AliasesKey), playerId(), localAlias()});
    return true;
}

bool SharedBoardEndpoint(std::string_view url, std::optional<redis::Endpoint>& out, std::string& error) {
    // Its own file beside the cloud store's, in the same form: {"url", "password", "allowedHosts"}, mode 0600.
    const std::filesystem::path dir = cloud::ConfigDirectory();
    cloud::CloudConfig config;
    std::string problem;
    // Not fatal: LoadConfig fills in what it could use, and the address may come from `url`
    // instead.
    if (!cloud::LoadConfig(dir, config, problem, ConfigFileName)) LogWarning("{}.", problem);
    // Cleared before any return, so a caller's earlier endpoint does not survive a failure or an
    // empty address.
    out.reset();
    // A given `url` wins over the file's address, but the password and allowed hosts still come
    // from the file.
    const std::string address = !url.empty() ? std::string(url) : config.url;
    if (address.empty()) return true;  // nothing asked: the embedded board
    redis::Endpoint endpoint;
    if (!redis::ParseUrl(address, endpoint, error)) return false;
    endpoint.password = config.password;
    endpoint.allowedHosts = config.allowedHosts;
    // A host that is not loopback has to equal an entry of the list exactly; the port plays no
    // part in the comparison.
    if (!redis::IsLoopbackHost(endpoint.host) &&
        std::find(endpoint.allowedHosts.begin(), endpoint.allowedHosts.end(), endpoint.host) == endpoint.allowedHosts.end()) {
        error = endpoint.host + " is not a loopback address; add it to \"allowedHosts\" in " + (dir / ConfigFileName).string() +
                " to use it";
        return false;
    }
    out = std::move(endpoint);
    return true;
}

// True does not mean a service was made: with no address, `out` is left as it was. A new service
// uses the data folder's player and is not signed in until Authenticate is called.
bool MakeRedisService(std::string_view url, std::unique_ptr<GameService>& out, std::string& error) {
    std::optional<redis::Endpoint> endpoint;
    if (!SharedBoardEndpoint(url, endpoint, error)) return false;
    if (endpoint) out = std::make_unique<RedisGameService>(std::move(*endpoint));
    return true;
}

}  // namespace hl::gameservice
