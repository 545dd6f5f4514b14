#include "services/ks_game_service_manager.h"

namespace game {

// Sign-in and the reports come with the leaderboards' issue.
void KSGameServiceManager::Create() {}
void KSGameServiceManager::ReportScore(std::int64_t) {}
void KSGameServiceManager::SubmitAchievementPlayCount(double) {}

HL_REGISTER_COMPONENT(KSGameServiceManager);

}  // namespace game
