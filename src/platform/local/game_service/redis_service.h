#pragma once
// The shared game service on a Redis server, through the one Redis connection layer of the shared
// services (platform/local/redis). Several machines play on one server, each as the player of its
// data folder (a random id and the alias of the embedded service's player record).
//
//   hoplark:lb:{<board>}:all            sorted set: player id -> best score of all time
//   hoplark:lb:{<board>}:week:<sunday>  sorted set per week (weeks start Sunday 00:00 UTC by the
//                                       server's clock, Redis TIME, for every writer and reader: a
//                                       player's own clock may be wrong or set by hand), expiring a week
//                                       after the week ends
//   hoplark:lb:aliases                  hash: player id -> alias
//   hoplark:ach:<player id>             hash: achievement id -> percent (100 = completed)
// Reports are ZADD ... GT of the player's own id only, so nobody's entry is ever lowered. The board
// id is a hash tag, so a board's keys share one slot on Redis Cluster. Scores read back that are not
// whole numbers from 0 to 2^63-1 are left out with one warning per load; aliases are cleaned.
//
// Signed in means connected and answered: while the server is down sign-in fails, loads and reports
// fail with the connection's error, and the connection logs one line per outage and retries. Once the
// connection is back the service signs in again by itself (unless the player signed out). A key of
// another type on the server logs one line a minute (WrongTypeLog).
#include <memory>
#include <optional>
#include <string>

#include "platform/local/game_service/desktop_service.h"
#include "platform/local/game_service/embedded_service.h"
#include "platform/local/redis/redis_connection.h"

namespace hl::gameservice {

class RedisGameService final : public DesktopGameService {
public:
    // `playerId` empty: the data folder's player (benchmarks and tests name their own players).
    explicit RedisGameService(redis::Endpoint endpoint, std::string playerId = {}, std::string alias = {});
    ~RedisGameService() override;

    bool isAvailable() const override { return false; }
    bool isSignedIn() const override { return signedIn_; }
    void Authenticate(Done done) override;
    void SignOut(Done done) override;
    void LoadScores(const LeaderboardQuery& query, ScoresDone done) override;
    void ReportScore(std::string_view boardId, std::int64_t score, Done done) override;
    void LoadAchievements(AchievementsDone done) override;
    std::shared_ptr<Achievement> CreateAchievement(std::string_view id) override;
    void ReportProgress(const std::shared_ptr<Achievement>& achievement, Done done) override;

    std::string localAlias() override { return aliasOverride_.empty() ? local_.localAlias() : aliasOverride_; }
    bool SetLocalAlias(std::string_view alias) override;

    // Reports that go another way (the verifier's: a score reaches the boards only through its run's
    // record): ReportScore hands each on instead of writing the boards, `tick` runs in every Tick, and
    // `beforeClose` once as the service closes, before the connection's last drain.
    using ReportRoute = std::function<void(std::string_view boardId, std::int64_t score, Done done)>;
    void RouteReports(ReportRoute route, std::function<void()> tick, std::function<void()> beforeClose = {});

    void Tick() override;
    bool idle() const override { return connection_.idle(); }
    redis::Connection& connection() { return connection_; }
    const std::string& playerId();

    static std::string AllTimeKey(std::string_view boardId);
    static std::string WeekKeyOf(std::string_view boardId, DateTime utc);
    static constexpr std::string_view AliasesKey = "hoplark:lb:aliases";
    static constexpr int WeekKeepDays = 14;  // the week itself and a week's margin

private:
    // Fails `done` at once (in the next frame) when not signed in.
    bool RequireSignIn(const std::function<void(const std::string&)>& fail);
    // A failed command on `what` (the key's role in a log line): a lost connection signs out until it
    // is back, a key of another type is logged.
    void NoteFailure(const redis::Reply& reply, std::string_view what, std::string_view kind);
    void SendSignIn(Done done);
    // Runs `then` with the server's "now" (UTC), or `fail` with the reason.
    void AtServerTime(std::function<void(DateTime utc)> then, std::function<void(const std::string&)> fail);
    void LoadFrom(const std::string& key, int count, ScoresDone done);

    redis::Connection connection_;
    redis::WrongTypeLog wrongType_{"Shared leaderboard"};
    EmbeddedGameService local_;  // the data folder's player record (id and alias)
    std::string playerId_;
    std::string aliasOverride_;
    bool signedIn_ = false;
    bool wantSignIn_ = false;     // asked to sign in, and not signed out since
    bool signingIn_ = false;      // a sign-in is in flight
    int signInConnect_ = -1;      // the connection's count when the last sign-in was sent
    ReportRoute route_;
    std::function<void()> routeTick_;
    std::function<void()> routeClose_;
};

inline constexpr std::string_view ConfigFileName = "leaderboard.json";

// `url` (else the config file's) with the config file's password and allowed hosts: nothing when no
// shared board is asked for; false with a reason when the address cannot be used.
bool SharedBoardEndpoint(std::string_view url, std::optional<redis::Endpoint>& out, std::string& error);
// The shared service for SharedBoardEndpoint's address (`out` stays empty when none is asked for).
bool MakeRedisService(std::string_view url, std::unique_ptr<GameService>& out, std::string& error);

}  // namespace hl::gameservice
