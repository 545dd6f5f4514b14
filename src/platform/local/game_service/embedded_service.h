#pragma once
// The embedded game service: leaderboards and achievements of the one local player, kept in
// "GameService.sqlite" in the data folder. Always available; sign-in opens the database (and makes
// the player's id and generated alias on the first launch). Each board keeps the player's best of
// all time and of each week (weeks start on Sunday 00:00 local time, as the result screen's title
// bar counts them). A database that cannot be opened fails sign-in with one log line. The service
// stays on the data folder it first opened.
#include <filesystem>
#include <string>

#include "platform/local/game_service/desktop_service.h"

struct sqlite3;

namespace hl::gameservice {

inline constexpr std::string_view EmbeddedFileName = "GameService.sqlite";

class EmbeddedGameService final : public DesktopGameService {
public:
    EmbeddedGameService() = default;
    ~EmbeddedGameService() override;

    bool isAvailable() const override { return true; }
    bool isSignedIn() const override { return signedIn_; }
    void Authenticate(Done done) override;
    void SignOut(Done done) override;
    void LoadScores(const LeaderboardQuery& query, ScoresDone done) override;
    void ReportScore(std::string_view boardId, std::int64_t score, Done done) override;
    void LoadAchievements(AchievementsDone done) override;
    std::shared_ptr<Achievement> CreateAchievement(std::string_view id) override;
    void ReportProgress(const std::shared_ptr<Achievement>& achievement, Done done) override;

    std::string localAlias() override;
    // The data folder's player id (made on first use); empty when the file cannot be opened.
    std::string localPlayerId();
    bool SetLocalAlias(std::string_view alias) override;

private:
    bool Open(std::string& error);
    std::string Period(LeaderboardTimeScope scope) const;

    sqlite3* db_ = nullptr;
    std::filesystem::path openedFor_;
    bool signedIn_ = false;
    LocalPlayer player_;
};

}  // namespace hl::gameservice
