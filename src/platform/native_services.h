#pragma once
// Phone services the game reaches through the native layer: the cloud key-value store, a small store
// the platform keeps in step across the player's devices (on the desktop: an embedded store in the
// data folder, or a player's hash on a shared Redis server, platform/local/cloud/), and local
// notifications (reminders).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/clock.h"

namespace hl {

// ---- in-app billing ----
//
// Contract:
// - Every call and every answer runs on the main thread. Calls return at once; answers come later,
//   through the events, during Poll (the game calls it once a frame).
// - A purchase's transaction is kept by the store before it is delivered, and finished only when the
//   game calls FinishTransaction, once what it paid is stored (or known to be stored already). One
//   delivered but never finished (the game stopped in between, or could not store the grant) is
//   delivered again after DeliverUnfinished, which the game calls once it can take deliveries.
//   Handlers therefore see a transaction id more than once and must grant each id at most once.
// - Restore returns the non-consumable purchases of the store account only.

enum class StoreTransactionState { Purchased, Failed, Restored, Refunded };
enum class StoreVerificationState { NotChecked, Success, Failed };

struct StoreProduct {
    std::string identifier;
    std::string localizedPrice;  // formatted by the store in its account's currency
    double price = 0;
    std::string isoCurrencyCode;
    bool consumable = true;
};

struct StoreTransaction {
    std::string transactionId;
    std::string productIdentifier;
    StoreTransactionState state = StoreTransactionState::Failed;
    StoreVerificationState verificationState = StoreVerificationState::NotChecked;
    std::string purchaseData;
    std::string receipt;
    std::string error;  // why a failed one failed ("cancelled" when the player said no)
};

std::string_view ToString(StoreTransactionState state);
std::string_view ToString(StoreVerificationState state);

class BillingService {
public:
    virtual ~BillingService() = default;

    // Loads the configured products; answers through onDidFinishProductsRequest.
    virtual void RequestProducts() = 0;
    // A loaded product; nullptr when the store does not know it or has not answered yet.
    virtual const StoreProduct* GetProduct(std::string_view productId) const = 0;
    // True when the store account owns the non-consumable.
    virtual bool IsPurchased(std::string_view productId) const = 0;
    // Asks the player to confirm; answers through onDidFinishTransaction (a null transaction: the
    // store has none to give).
    virtual void Purchase(std::string_view productId) = 0;
    // Answers through onDidFinishRestoringPurchases.
    virtual void RestorePurchases() = 0;
    // Delivers again what an earlier launch was given but never finished.
    virtual void DeliverUnfinished() = 0;
    // The game has stored what the transaction paid: it is not delivered again.
    virtual void FinishTransaction(const StoreTransaction& /*transaction*/) {}
    virtual void Poll() {}

    std::function<void(const std::vector<StoreProduct>* products, const std::string& error)> onDidFinishProductsRequest;
    std::function<void(const StoreTransaction* transaction)> onDidFinishTransaction;
    std::function<void(const std::vector<StoreTransaction>* transactions, const std::string& error)>
        onDidFinishRestoringPurchases;

    // The service in use: the one set, else the local desktop store.
    static BillingService& Current();
    // nullptr goes back to the local store. The caller keeps the service alive while it is set.
    static void SetCurrent(BillingService* service);
};

class CloudKeyValueStore {
public:
    virtual ~CloudKeyValueStore() = default;

    // A store that is unavailable or not yet in step answers false, 0 or empty for every key.
    virtual bool GetBool(std::string_view key) = 0;
    virtual std::int64_t GetLong(std::string_view key) = 0;
    virtual double GetDouble(std::string_view key) = 0;
    virtual std::string GetString(std::string_view key) = 0;
    // Lists and dictionaries are JSON arrays and objects; null when absent.
    virtual nlohmann::json GetList(std::string_view key) = 0;
    virtual nlohmann::json GetDictionary(std::string_view key) = 0;

    virtual void SetBool(std::string_view key, bool value) = 0;
    virtual void SetLong(std::string_view key, std::int64_t value) = 0;
    virtual void SetDouble(std::string_view key, double value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void SetList(std::string_view key, const nlohmann::json& list) = 0;
    virtual void SetDictionary(std::string_view key, const nlohmann::json& dictionary) = 0;

    virtual void Initialise() {}
    virtual void Synchronise() {}
    // The frame loop's turn for stores that talk to a server (never blocks); completions and the
    // events below are delivered from here.
    virtual void Poll() {}
    // Sends what is still unsent, waiting at most this long (at quit).
    virtual void Flush(int /*maxMilliseconds*/) {}

    // Events, delivered on the main thread: changed from elsewhere (reason, keys), synchronised.
    std::function<void(int reason, const std::vector<std::string>& changedKeys)> onChangedExternally;
    std::function<void(bool success)> onDidSynchronise;

    // The store in use: the one set, else the local store in the data directory.
    static CloudKeyValueStore& Current();
    // nullptr goes back to the local store. The caller keeps the store alive while it is set.
    static void SetCurrent(CloudKeyValueStore* store);
};

// One local notification to schedule.
struct LocalNotification {
    DateTime fireDate;                // local time
    std::string alertTitle;
    std::string alertBody;
    double repeatIntervalSeconds = 0;  // 0: fires once
    bool hasAction = true;             // a tap opens the game
    std::string largeIconName;         // a resource of the app package
};

// Scheduled reminders that the platform shows at their time, also while the game is closed.
// Everything here runs on the main thread and returns at once; what the platform answers later
// (delivery, a tap) arrives through the events during Poll, which the frame loop calls.
class LocalNotificationService {
public:
    enum TypeFlags : int { Badge = 1, Sound = 2, Alert = 4 };

    virtual ~LocalNotificationService() = default;

    virtual void ClearDeliveredNotifications() = 0;
    virtual void RegisterForNotifications(int typeFlags) = 0;
    // The identifier of the scheduled notification; empty when it could not be kept (logged).
    virtual std::string ScheduleLocalNotification(const LocalNotification& notification) = 0;
    // An empty or unknown identifier does nothing.
    virtual void CancelLocalNotification(std::string_view id) = 0;
    // Once a frame: shows what fell due and hands out the events.
    virtual void Poll() {}

    // Events (main thread, during Poll).
    std::function<void(const std::string& id)> onLaunchedWithLocalNotification;
    std::function<void()> onLaunchedWithRemoteNotification;
    std::function<void(const std::string& id)> onReceivedLocalNotification;
    std::function<void()> onReceivedRemoteNotification;
    std::function<void()> onFinishedRegisteringForRemoteNotifications;

    // The service in use: the one set, else the desktop reminder service in the data directory.
    static LocalNotificationService& Current();
    // nullptr goes back to the desktop service. The caller keeps the service alive while it is set.
    static void SetCurrent(LocalNotificationService* service);
    // This launch came from a tap on the reminder `id` (the command line's --from-reminder).
    static void SetLaunchReminder(std::string id);
    static const std::string& launchReminder();
    // Forgets the desktop service (tests and shutdown); the next Current() opens it again.
    static void ResetDesktopService();
};

}  // namespace hl
