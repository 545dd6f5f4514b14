#pragma once
// Sign-in, the score leaderboard and the achievements on the game service (platform/game_service.h).
// Sign-in at start-up loads the player's own all-time entry, then the weekly top four, into the
// player data; each successful score report loads them again unless a load is in flight. Reports
// made while the service is unavailable are dropped, except the unlock achievements, which are
// always sent. Every completion arrives on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "platform/game_service.h"

namespace game {

class KSGameServiceManager : public hl::SingletonComponent<KSGameServiceManager> {
public:
    static constexpr std::string_view leaderboardIDScore = "skylet.score";
    static constexpr std::string_view achievementID100Jumps = "skylet.100jumps";
    static constexpr std::string_view achievementID100Times = "skylet.100times";
    static constexpr std::string_view achievementIDCharacterPattern = "skylet.character.pattern";
    static constexpr std::string_view achievementIDCharacterMonster = "skylet.character.monster";
    static constexpr std::string_view achievementIDCharacterFlag = "skylet.character.flag";
    static constexpr std::string_view achievementIDCharacterTail = "skylet.character.tail";
    static constexpr int MaxRank = 999999;
    // Characters of each kind that make the unlock achievements whole.
    static constexpr double PatternCount = 30, FlagCount = 50, TailCount = 20, PlayCountGoal = 100;
    static constexpr int JumpCountGoal = 100;

    std::unique_ptr<hl::LeaderboardQuery> leaderboardScore;  // set after a successful sign-in
    bool isLoadingLeaderboardData = false;
    std::unordered_map<std::string, std::shared_ptr<hl::Achievement>> dicAchievement;

    void OnApplicationQuit() override;
    void Create();
    bool IsAuthenticated() const;
    void SignIn();
    void SignOut();
    void ShowLeaderboardScore();
    void ShowAchievements();
    void ReportScore(std::int64_t score);
    void SubmitAchievementPlayCount(double totalPlayCount);
    void SubmitAchievementJumps(int jumpCount);
    void SubmitAchievementPatternUnlock(int unlockCount);
    void SubmitAchievementMonsterUnlock(int unlockCount);
    void SubmitAchievementFlagUnlock(int unlockCount);
    void SubmitAchievementTailUnlock(int unlockCount);

    // Completions of the two-step load (public for tests that feed the service's answers).
    void OnLoadGlobalTopScoresFinished(const std::vector<hl::LeaderboardScore>& scores,
                                       const std::optional<hl::LeaderboardScore>& localUserScore,
                                       const std::string& error);
    void OnLoadWeeklyTopScoresFinished(const std::vector<hl::LeaderboardScore>& scores,
                                       const std::optional<hl::LeaderboardScore>& localUserScore,
                                       const std::string& error);

private:
    bool IsAvailable() const;
    void LoadUserBestScore();
    void LoadAchievements();
    void SubmitOneShotAchievement(std::string_view id, double progress);
    void SubmitIncrementalAchievement(std::string_view id, double progress);
    void SubmitAchievement(std::string_view id, double progress);
    bool IsCompleted(std::string_view id) const;
};

}  // namespace game
