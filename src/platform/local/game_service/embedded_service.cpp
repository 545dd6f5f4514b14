/*
 * Serves leaderboards and achievements from a local SQLite file. Open makes the tables and the
 * player record when first needed, and later calls reuse the same handle. Scores and progress are
 * written with upserts that can only raise what is stored. The database work happens inside the
 * call, but the caller's callback is posted to the queue and runs on a later Tick. Reports and
 * loads need a sign-in, whereas the player's id and alias can be had without one.
 */
#include "platform/local/game_service/embedded_service.h"

#include <sqlite3.h>

#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace hl::gameservice {

namespace {

// Stands in the period column where weekly rows hold their week key. Changing it would cut
// existing all-time rows off from every lookup.
constexpr std::string_view AllTimePeriod = "all";

// One prepared statement for one call; finalised on scope exit.
class Statement {
public:
    // A missing database or SQL that does not prepare leaves the statement null; Row and Run then
    // return false, and callers treat that as no rows or a failed write.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    explicit operator bool() const { return stmt_ != nullptr; }
    Statement& Bind(int i, std::string_view v) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so a temporary string may be bound.
        // Parameters count from 1, while the columns read below count from 0.
        sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // With overloads for int64 and double only, an int or bool argument would be ambiguous; that
    // is why callers cast to int64 first.
    Statement& Bind(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Statement& Bind(int i, double v) {
        sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    bool Row() { return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW; }
    // Meant for statements that return no rows: a row coming back would count as failure here.
    bool Run() { return stmt_ && sqlite3_step(stmt_) == SQLITE_DONE; }
    std::string Text(int col) const {
        const auto* p = sqlite3_column_text(stmt_, col);
        return p ? reinterpret_cast<const char*>(p) : "";
    }
    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    double Real(int col) const { return sqlite3_column_double(stmt_, col); }
    std::string error() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

EmbeddedGameService::~EmbeddedGameService() {
    if (db_) sqlite3_close(db_);
}

bool EmbeddedGameService::Open(std::string& error) {
    // An open handle means the setup below has already succeeded, since each failure closes the
    // handle and clears it.
    if (db_) return true;
    const std::filesystem::path dir = Application::persistentDataPath();
    openedFor_ = dir;
    const std::filesystem::path file = dir / EmbeddedFileName;
    auto fail = [&](std::string_view what) {
        // The message is built before the handle is closed because SQLite's error text belongs to
        // the handle. A failed open can leave a handle too, and it has to be closed as well.
        error = fmt::format("the leaderboard {} cannot be {} ({})", file.string(), what,
                            db_ ? sqlite3_errmsg(db_) : "no database");
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return false;
    };
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail("opened");
    // If another process holds a lock, a call waits up to about 200 ms before it fails.
    sqlite3_busy_timeout(db_, 200);
    const char* schema =
        // The board mirrors what the save file keeps durably: a sync per report would stall the frame.
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS player (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS scores (board TEXT NOT NULL, period TEXT NOT NULL, player TEXT NOT NULL,"
        " alias TEXT NOT NULL, score INTEGER NOT NULL, PRIMARY KEY (board, period, player));"
        "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, percent REAL NOT NULL, completed INTEGER NOT NULL);";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("prepared");
    player_ = {};
    {
        Statement q(db_, "SELECT key, value FROM player");
        while (q.Row()) (q.Text(0) == "id" ? player_.id : player_.alias) = q.Text(1);
    }
    if (player_.id.empty() || player_.alias.empty()) {
        // Only the missing half is generated, so a known id keeps its scores even if the alias was
        // lost. Both values are then written in one statement.
        if (player_.id.empty()) player_.id = NewPlayerId();
        if (player_.alias.empty()) player_.alias = NewPlayerAlias();
        Statement put(db_, "INSERT OR REPLACE INTO player (key, value) VALUES ('id', ?1), ('alias', ?2)");
        if (!put.Bind(1, player_.id).Bind(2, player_.alias).Run()) return fail("written");
    }
    return true;
}

std::string EmbeddedGameService::Period(LeaderboardTimeScope scope) const {
    return scope == LeaderboardTimeScope::AllTime ? std::string(AllTimePeriod) : WeekKey(Clock::Now());
}

void EmbeddedGameService::Authenticate(Done done) {
    std::string error;
    const bool ok = Open(error);
    if (!ok) LogWarning("Sign-in failed: {}.", error);
    signedIn_ = ok;
    // Posting keeps the callback from running inside this call; isSignedIn, however, already gives
    // the new answer before the callback arrives.
    queue_.Post([done = std::move(done), ok, error]() mutable {
        if (done) done(ok, error);
    });
}

void EmbeddedGameService::SignOut(Done done) {
    // The database stays open, so the alias can still be read after signing out. Signing out twice
    // reports false the second time.
    const bool was = signedIn_;
    signedIn_ = false;
    queue_.Post([done = std::move(done), was]() mutable {
        if (done) done(was, was ? std::string() : std::string("not signed in"));
    });
}

void EmbeddedGameService::ReportScore(std::string_view boardId, std::int64_t score, Done done) {
    std::string error;
    bool ok = signedIn_ && score >= 0;
    if (!signedIn_) error = "not signed in";
    else if (score < 0) error = "a score cannot be negative";
    if (ok) {
        // The best of all time and of this week; a lower score leaves both as they are.
        Statement put(db_,
                      "INSERT INTO scores (board, period, player, alias, score) VALUES (?1, ?2, ?3, ?4, ?5), (?1, ?6, ?3, ?4, ?5)"
                      " ON CONFLICT (board, period, player) DO UPDATE SET score = max(score, excluded.score),"
                      " alias = excluded.alias");
        // One statement writes both rows, so they change together or not at all. With 120 stored
        // for all time and 50 for this week, a report of 90 leaves the first at 120 and raises the
        // second to 90. In a new week the key differs, so a fresh weekly row begins.
        ok = put.Bind(1, boardId).Bind(2, AllTimePeriod).Bind(3, player_.id).Bind(4, player_.alias).Bind(5, score)
                 .Bind(6, WeekKey(Clock::Now())).Run();
        if (!ok) error = put.error();
    }
    queue_.Post([done = std::move(done), ok, error]() mutable {
        if (done) done(ok, error);
    });
}

void EmbeddedGameService::LoadScores(const LeaderboardQuery& query, ScoresDone done) {
    std::vector<LeaderboardScore> top;
    std::optional<LeaderboardScore> own;
    std::string error;
    if (!signedIn_) {
        error = "not signed in";
    } else {
        const std::string period = Period(query.timeScope);
        Statement q(db_,
                    "SELECT player, alias, score FROM scores WHERE board = ?1 AND period = ?2"
                    " ORDER BY score DESC, player DESC LIMIT ?3");
        // SQLite reads a negative LIMIT as no limit; raising it to 0 gives an empty list instead
        // of the whole board.
        q.Bind(1, query.boardId).Bind(2, period).Bind(3, static_cast<std::int64_t>(std::max(query.maxResults, 0)));
        std::int64_t rank = 0;
        while (q.Row()) top.push_back({q.Text(0), SanitiseAlias(q.Text(1)), ++rank, q.Int(2)});
        // The player's own place is the number of rows ahead plus one, counted by the same tie
        // rule as the list above. If players b and a both have 300, b is listed first; for a the
        // count is 1 and the rank 2. This works for a player below the listed rows too, and with
        // no score `own` stays empty.
        Statement mine(db_,
                       "SELECT s.alias, s.score, (SELECT COUNT(*) FROM scores o WHERE o.board = s.board AND"
                       " o.period = s.period AND (o.score > s.score OR (o.score = s.score AND o.player > s.player)))"
                       " FROM scores s WHERE s.board = ?1 AND s.period = ?2 AND s.player = ?3");
        mine.Bind(1, query.boardId).Bind(2, period).Bind(3, player_.id);
        if (mine.Row()) own = LeaderboardScore{player_.id, SanitiseAlias(mine.Text(0)), mine.Int(2) + 1, mine.Int(1)};
    }
    queue_.Post([done = std::move(done), top = std::move(top), own, error]() mutable {
        if (done) done(top, own, error);
    });
}

void EmbeddedGameService::LoadAchievements(AchievementsDone done) {
    std::optional<std::vector<std::shared_ptr<Achievement>>> list;
    std::string error;
    if (!signedIn_) {
        error = "not signed in";
    } else {
        // Signed in without any progress gives an empty list, not nullopt; ShowAchievements takes
        // nullopt as failure and shows the error text.
        list.emplace();
        Statement q(db_, "SELECT id, percent, completed FROM achievements ORDER BY id");
        while (q.Row())
            list->push_back(std::make_shared<Achievement>(Achievement{q.Text(0), q.Int(2) != 0, q.Real(1)}));
    }
    queue_.Post([done = std::move(done), list = std::move(list), error]() mutable {
        if (done) done(list, error);
    });
}

std::shared_ptr<Achievement> EmbeddedGameService::CreateAchievement(std::string_view id) {
    if (!KnownAchievement(id)) return nullptr;
    // Makes an object in memory only; nothing is stored until it is passed to ReportProgress.
    return std::make_shared<Achievement>(Achievement{std::string(id), false, 0});
}

void EmbeddedGameService::ReportProgress(const std::shared_ptr<Achievement>& achievement, Done done) {
    std::string error;
    bool ok = signedIn_ && achievement;
    if (!signedIn_) error = "not signed in";
    if (ok) {
        // Values outside 0 to 100 are pulled to the nearest end, so 130 is stored as 100 and
        // counts as completed, while 99.5 is stored as it is and does not.
        const double percent = std::clamp(achievement->percentCompleted, 0.0, 100.0);
        // Progress never goes back, and a completed achievement stays completed.
        Statement put(db_,
                      "INSERT INTO achievements (id, percent, completed) VALUES (?1, ?2, ?3) ON CONFLICT (id) DO UPDATE"
                      " SET percent = max(percent, excluded.percent), completed = max(completed, excluded.completed)");
        ok = put.Bind(1, achievement->id).Bind(2, percent).Bind(3, static_cast<std::int64_t>(percent >= 100)).Run();
        if (!ok) error = put.error();
        // The caller's object is marked only once the write has succeeded.
        if (ok && percent >= 100) achievement->completed = true;
    }
    queue_.Post([done = std::move(done), ok, error]() mutable {
        if (done) done(ok, error);
    });
}

// Opens the file if needed and asks for no sign-in; the shared service relies on this for its own
// player id.
std::string EmbeddedGameService::localPlayerId() {
    std::string error;
    return Open(error) ? player_.id : std::string();
}

std::string EmbeddedGameService::localAlias() {
    std::string error;
    return Open(error) ? player_.alias : std::string();
}

bool EmbeddedGameService::SetLocalAlias(std::string_view alias) {
    const std::string clean = SanitiseAlias(alias);
    std::string error;
    if (clean.empty() || !Open(error)) return false;
    Statement put(db_, "INSERT OR REPLACE INTO player (key, value) VALUES ('alias', ?1)");
    // Each score row carries its own copy of the alias, so the rows already on the boards have to
    // be renamed along with the player record.
    Statement rows(db_, "UPDATE scores SET alias = ?1 WHERE player = ?2");
    if (!put.Bind(1, clean).Run() || !rows.Bind(1, clean).Bind(2, player_.id).Run()) return false;
    // The copy in memory follows last, so a failed write leaves the old alias in use.
    player_.alias = clean;
    return true;
}

std::unique_ptr<GameService> MakeEmbeddedService() { return std::make_unique<EmbeddedGameService>(); }

}  // namespace hl::gameservice
