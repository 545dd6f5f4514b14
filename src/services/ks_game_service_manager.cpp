#include "services/ks_game_service_manager.h"

namespace game {

// Sign-in and the reports come with the leaderboards' issue.
void KSGameServiceManager::Create() {}
void KSGameServiceManager::ReportScore(std::int64_t) {}
void KSGameServiceManager::SubmitAchievementPlayCount(double) {}
void KSGameServiceManager::SubmitAchievementFlagUnlock(double) {}
void KSGameServiceManager::SubmitAchievementPatternUnlock(double) {}
void KSGameServiceManager::SubmitAchievementMonsterUnlock(double) {}
void KSGameServiceManager::SubmitAchievementTailUnlock(double) {}
void KSGameServiceManager::ShowLeaderboardScore() { hl::LogInfo("The leaderboard view is not available in this build."); }
void KSGameServiceManager::ShowAchievements() { hl::LogInfo("The achievements view is not available in this build."); }

HL_REGISTER_COMPONENT(KSGameServiceManager);

}  // namespace game
