#pragma once
// Every measurable moment of the game goes through here to the analytics back-ends.
#include <string_view>

#include "platform/engine.h"

namespace game {

class KSAnalyticsManager : public hl::SingletonComponent<KSAnalyticsManager> {
public:
    void Create();
    void Enable();
    void Disable();
    void Continue(int price);
    void BuyCharacter(std::string_view characterName);
    void Share(std::string_view shareType);
    // A daily challenge started or was completed; status and type are member names.
    void Progress(std::string_view progressStatus, std::string_view challengeType, int userLevel, int percent);
    void LaunchWithLocalNotification();
    void LaunchWithRemoteNotification();

    // Advert shows and clicks, with the placement's (and reward type's) enumerator names.
    void AdInterstitialShow(std::string_view placement);
    void AdInterstitialClick(std::string_view placement);
    void AdRewardVideoShow(std::string_view placement, std::string_view rewardType);
    void AdRewardVideoClick(std::string_view placement, std::string_view rewardType);
    void AdBannerClick(std::string_view placement);
    void AdMRecClick(std::string_view placement);
    void AdAppWallClick(std::string_view placement);
};

}  // namespace game
