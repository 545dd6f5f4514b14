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

HL_REGISTER_COMPONENT(KSGameServiceManager);

}  // namespace game
