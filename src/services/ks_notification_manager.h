#pragma once
// Local reminders of the daily rewards: one per reward, scheduled for the moment its wait runs out,
// only with the player's permission and while that reward's switch is on.
//
// Contract:
// - Create clears the reminders already delivered, and those that fell due while the game was closed
//   unshown (start-up, after the ad manager).
// - The platform service's events are subscribed while the component is enabled; from Create on, Update
//   polls the service once a frame, which is where due reminders are shown and its answers arrive.
// - A reminder received while the game runs shows nothing of the game's own.
// - When the game quits the desktop service closes its store (the data folder holds no open file).
#include <string>
#include <string_view>

#include "data/ks_progression_types.h"
#include "platform/engine.h"
#include "platform/native_services.h"

namespace game {

class KSNotificationManager : public hl::SingletonComponent<KSNotificationManager> {
public:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    void Create();
    // (Re)schedules the reminder of reward `index` for when its wait of `addDailyRewardDelay` seconds
    // runs out; nothing without permission, with the switch off, or when the wait has run out.
    void AddDailyRewardLocalNotificationIfPossible(int index, float addDailyRewardDelay);
    void CancelLocalNotification(std::string_view notiID);
    void SetNotificationPermissionType(KSNotificationPermissionType type);
    std::string CreateDailyRewardNotification(hl::DateTime fireDate, const std::string& alertTitle,
                                              const std::string& alertBody, double repeatIntervalSeconds);

    static constexpr std::string_view strTitleTerm = "Daily Reward Noti Title";
    static constexpr std::string_view strBodyTerm = "Daily Reward Noti Body";
    static constexpr std::string_view strLargeIconName = "noti_largeIcon";

private:
    void Unsubscribe();
    void CloseService();
    hl::LocalNotificationService* subscribed_ = nullptr;
    bool created_ = false;
};

}  // namespace game
