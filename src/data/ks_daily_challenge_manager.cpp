#include "data/ks_daily_challenge_manager.h"

namespace game {

// The challenges come with the daily challenges' issue.
void KSDailyChallengeManager::Create() {}
void KSDailyChallengeManager::StartHomeBeginState() {}
void KSDailyChallengeManager::StartPlayBeginState() {}
void KSDailyChallengeManager::StartPlayEndState() {}
void KSDailyChallengeManager::UpdatePlayCoin(int) {}

HL_REGISTER_COMPONENT(KSDailyChallengeManager);

}  // namespace game
