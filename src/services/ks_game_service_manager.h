#pragma once
// Sign-in, leaderboards and achievements.
#include <cstdint>

#include "platform/engine.h"

namespace game {

class KSGameServiceManager : public hl::SingletonComponent<KSGameServiceManager> {
public:
    void Create();
    void ReportScore(std::int64_t score);
    void SubmitAchievementPlayCount(double playCount);
    void SubmitAchievementFlagUnlock(double unlockedCount);
    void SubmitAchievementPatternUnlock(double unlockedCount);
    void SubmitAchievementMonsterUnlock(double unlockedCount);
    void SubmitAchievementTailUnlock(double unlockedCount);
    // The platform's leaderboard and achievements views.
    void ShowLeaderboardScore();
    void ShowAchievements();
};

}  // namespace game
