#pragma once
// Claims that pay coins and change another store: a daily challenge's reward (its state becomes End)
// and a daily reward (its wait starts again). The stores are separate files, so a claim is:
//   1. the coins and a grant record (what was paid, for which challenge and day or which reward and
//      wait) written in one transaction of the coin store (KSDataManager::AddCoinWithGrant);
//   2. the claim's own change written to its store;
//   3. the grant record removed.
// A record still there at launch means the process stopped after 1: Settle repeats 2 and 3, so a
// kill at any moment neither pays twice (the claim is already marked) nor loses the payment.
#include <cstdint>
#include <string>

#include "data/ks_progression_types.h"

namespace game {

class KSDataManager;

namespace KSGrantLedger {

std::string ChallengeGrantKey(KSChallengeType type);
std::string RewardGrantKey(int index);

// Step 1 of a challenge claim: pays `coins` and records the claim of `type` on day `dayNumber`.
bool PayChallenge(KSDataManager& data, KSChallengeType type, int dayNumber, int coins);
// Step 1 of a reward claim: pays `coins` and records that reward `index`'s wait starts at `startTicks`.
bool PayReward(KSDataManager& data, int index, std::int64_t startTicks, int coins);
// Step 3.
void Finish(KSDataManager& data, const std::string& grantKey);

// Finishes every claim a stopped process left behind; run at launch once the coin store is loaded.
void Settle(KSDataManager& data);

}  // namespace KSGrantLedger

}  // namespace game
