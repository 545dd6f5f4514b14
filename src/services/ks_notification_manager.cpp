/*
 * Keeps the daily-reward reminders scheduled with the platform's local notification service and
 * passes launches from a notification on to analytics. The permission, the switches, the start
 * dates and the reminder ids live in KSDataManager; this class reads them to decide whether and
 * when a reminder fires, then stores the new id there. OnEnable installs the callbacks, Create
 * opens the gate for polling in Update, and quitting or destruction removes the callbacks before
 * the desktop service is reset.
 */
#include "services/ks_notification_manager.h"

#include "data/ks_data_manager.h"
#include "platform/localization.h"
#include "platform/native_services.h"
#include "services/ks_analytics_manager.h"

namespace game {

namespace {
hl::LocalNotificationService& Service() { return hl::LocalNotificationService::Current(); }
}  // namespace

void KSNotificationManager::OnEnable() {
    hl::LocalNotificationService& s = Service();
    // Unsubscribe clears the callbacks through this pointer instead of asking for the current
    // service again. Null means nothing is subscribed, so a repeated Unsubscribe does nothing.
    subscribed_ = &s;
    s.onLaunchedWithLocalNotification = [](const std::string&) {
        // The instance is looked up when the event arrives, not when subscribing, so the callback
        // copes with an analytics manager that is absent.
        if (KSAnalyticsManager::Instance) KSAnalyticsManager::Instance->LaunchWithLocalNotification();
    };
    s.onLaunchedWithRemoteNotification = [] {
        if (KSAnalyticsManager::Instance) KSAnalyticsManager::Instance->LaunchWithRemoteNotification();
    };
    // Received while running: nothing visible.
    s.onReceivedLocalNotification = [](const std::string&) {};
    s.onReceivedRemoteNotification = [] {};
    s.onFinishedRegisteringForRemoteNotifications = [] {};
}

void KSNotificationManager::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_->onLaunchedWithLocalNotification = nullptr;
    subscribed_->onLaunchedWithRemoteNotification = nullptr;
    subscribed_->onReceivedLocalNotification = nullptr;
    subscribed_->onReceivedRemoteNotification = nullptr;
    subscribed_->onFinishedRegisteringForRemoteNotifications = nullptr;
    subscribed_ = nullptr;
}

void KSNotificationManager::OnDisable() { Unsubscribe(); }

// Nothing is shown before Create has cleared what fell due while the game was closed, and the launch
// from a reminder is reported once the analytics manager (created before this one) has its back-end.
void KSNotificationManager::Update() {
    if (created_) Service().Poll();
}

void KSNotificationManager::CloseService() {
    // The service is shared, so a component that is not the current Instance must not reset it.
    if (Instance != this) return;
    Unsubscribe();
    hl::LocalNotificationService::ResetDesktopService();
}

void KSNotificationManager::OnApplicationQuit() {
    CloseService();
}

void KSNotificationManager::OnDestroy() {
    CloseService();
}

void KSNotificationManager::Create() {
    Service().ClearDeliveredNotifications();
    created_ = true;
}

void KSNotificationManager::AddDailyRewardLocalNotificationIfPossible(int index, float addDailyRewardDelay) {
    KSDataManager* data = KSDataManager::Instance;
    if (!data) return;
    // 1.-2.
    if (data->GetNotificationPermissionType() != KSNotificationPermissionType::Permission) return;
    if (!data->IsTurnOnDailyRewardDelay(index)) return;
    // 3.
    CancelLocalNotification(data->GetLocalNotificationId(index));
    // 4.-5.
    const hl::DateTime now = hl::Clock::Now();
    const hl::DateTime start{data->GetDailyRewardStartDate(index)};
    // With a delay of 3600 s and a start 600 s ago, 3000 s remain and the reminder fires 3000 s
    // from now. After 4000 s the result is -400 and nothing is scheduled; the earlier reminder was
    // already cancelled above.
    const float remaining = addDailyRewardDelay - static_cast<float>(now.SecondsSince(start));
    if (remaining <= 0) return;
    // 6.-7.
    const std::string id = CreateDailyRewardNotification(now.AddSeconds(remaining),
                                                         hl::Localization::GetTerm(strTitleTerm),
                                                         hl::Localization::GetTerm(strBodyTerm), 0);
    // The next call for this reward cancels by this id, so losing it would leave two reminders
    // pending.
    data->SetLocalNotificationId(index, id);
}

void KSNotificationManager::CancelLocalNotification(std::string_view notiID) {
    if (notiID.empty()) return;
    Service().CancelLocalNotification(notiID);
}

void KSNotificationManager::SetNotificationPermissionType(KSNotificationPermissionType type) {
    // Registration happens for a granted permission alone; other types return without touching the
    // service.
    if (type != KSNotificationPermissionType::Permission) return;
    Service().RegisterForNotifications(hl::LocalNotificationService::Badge | hl::LocalNotificationService::Alert);
}

std::string KSNotificationManager::CreateDailyRewardNotification(hl::DateTime fireDate, const std::string& alertTitle,
                                                                 const std::string& alertBody,
                                                                 double repeatIntervalSeconds) {
    hl::LocalNotification n;
    n.fireDate = fireDate;
    n.alertTitle = alertTitle;
    n.alertBody = alertBody;
    n.repeatIntervalSeconds = repeatIntervalSeconds;
    n.hasAction = true;
    n.largeIconName = std::string(strLargeIconName);
    // The returned id is the handle that CancelLocalNotification needs, so the caller has to keep
    // it.
    return Service().ScheduleLocalNotification(n);
}

HL_REGISTER_COMPONENT(KSNotificationManager);

}  // namespace game
