#pragma once
// The game service (leaderboards and achievements with their own screens) as the game calls it.
//
// Contract:
// - Every call runs on the main thread and never blocks a frame; every completion runs later on the
//   main thread, in the frame loop before the frame renders (never inside the call).
// - Scores and ranks come back already checked: a score that is negative, beyond 64 bits or not a
//   number never reaches the game; aliases are cleaned for drawing (SanitiseAlias).
// - A service that is down fails sign-in and loads with an error text; the game goes on.
// - GameServices::Current() is the service chosen at launch (embedded SQLite in the data folder, or
//   the shared Redis board) unless a test set a double.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/function.h"

namespace hl {

enum class LeaderboardTimeScope { AllTime, Week };

struct LeaderboardScore {
    std::string userId;
    std::string alias;
    std::int64_t rank = 0;  // 1 = best
    std::int64_t value = 0;
};

// An achievement object of the service: its id, whether it is done, and the progress to report.
struct Achievement {
    std::string id;
    bool completed = false;
    double percentCompleted = 0;
};

struct LeaderboardQuery {
    std::string boardId;
    int maxResults = 1;
    LeaderboardTimeScope timeScope = LeaderboardTimeScope::AllTime;  // the user scope is always global
};

class GameService {
public:
    using Done = Function<void(bool success, const std::string& error)>;
    using ScoresDone = Function<void(const std::vector<LeaderboardScore>& scores,
                                     const std::optional<LeaderboardScore>& localUserScore, const std::string& error)>;
    using AchievementsDone =
        Function<void(const std::optional<std::vector<std::shared_ptr<Achievement>>>& achievements, const std::string& error)>;
    using Closed = Function<void(const std::string& error)>;

    virtual ~GameService() = default;
    // The service reports itself available on this device whatever the sign-in.
    virtual bool isAvailable() const = 0;
    virtual bool isSignedIn() const = 0;
    virtual void Authenticate(Done done) = 0;
    virtual void SignOut(Done done) = 0;
    virtual void LoadScores(const LeaderboardQuery& query, ScoresDone done) = 0;
    virtual void ReportScore(std::string_view boardId, std::int64_t score, Done done) = 0;
    virtual void LoadAchievements(AchievementsDone done) = 0;
    // A new achievement object for the id (nullptr when the service knows no such achievement).
    virtual std::shared_ptr<Achievement> CreateAchievement(std::string_view id) = 0;
    // Reports the object's percentCompleted; a report of 100 that succeeds marks it completed.
    virtual void ReportProgress(const std::shared_ptr<Achievement>& achievement, Done done) = 0;
    // The service's own screens, drawn above the game; `onClose` runs when the player closes them.
    virtual void ShowLeaderboard(std::string_view boardId, LeaderboardTimeScope timeScope, Closed onClose) = 0;
    virtual void ShowAchievements(Closed onClose) = 0;
};

struct GameServices {
    static GameService& Current();
    // nullptr goes back to the chosen service. The caller keeps the double alive while it is set.
    static void SetCurrent(GameService* service);
    // The service for a new launch in the current engine: the shared board at `leaderboardUrl`
    // ("redis://host:port"), else the one the config file names, else the embedded board in the data
    // folder. False with a one-line reason when the shared board cannot be used (the embedded one
    // serves then).
    static bool Restart(std::string_view leaderboardUrl, std::string& error);
    // Closes the chosen service's files and connections (the game quits).
    static void Shutdown();
    // True while the service's leaderboard or achievements screen covers the game.
    static bool ScreenShown();
    // Screen point (pixels, origin bottom-left) of a control of the service's screens by path
    // ("GameService/Close Btn", "GameService/All Tab", "GameService/Week Tab").
    static bool ControlScreenPoint(std::string_view path, float& x, float& y);
    // The local player's alias on the chosen service, and a new one (from the settings row).
    static std::string LocalAlias();
    static bool SetLocalAlias(std::string_view alias);
    static std::string NewAlias();  // a generated one, never the OS user name
};

// An alias from outside made safe to draw: invalid UTF-8 replaced (U+FFFD), control and
// bidirectional-override characters removed, cut at 32 code points.
std::string SanitiseAlias(std::string_view alias);
inline constexpr std::size_t MaxAliasCodePoints = 32;
// A score as the server wrote it: a whole number from 0 to 2^63-1, else nullopt.
std::optional<std::int64_t> ParseScore(std::string_view text);

}  // namespace hl
