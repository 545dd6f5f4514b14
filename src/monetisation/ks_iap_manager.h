#pragma once
// In-app purchases: three coin packs and the removal of adverts, through the billing service.
//
// Contract:
// - Create registers the three completion handlers and asks for the products; answers arrive in the
//   frame loop (Update polls the service). Transactions an earlier launch never finished are taken
//   only when DeliverUnfinishedTransactions is called, after start-up, once the bar exists.
// - A purchase is granted only when the transaction is verified (or not checked), purchased, and
//   analytics takes its record. Each coin transaction id is granted once: its record is stored in the
//   same durable step as the coins, so a transaction delivered again after a crash adds nothing.
//   Remove-ads is granted whenever it comes. The store is told to finish a transaction only once its
//   grant is stored (or was before); one that could not be stored comes again at a later launch.
// - While the player's data cannot be saved no purchase starts: the save-problem dialog says why.
// - Callers raise the screen blocker before buying or restoring; every answer lowers it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/native_services.h"

namespace game {

class KSIAPManager : public hl::SingletonComponent<KSIAPManager> {
public:
    static constexpr std::string_view ProductID_NoADs = "skylet.noads";
    static constexpr std::string_view ProductID_Coin01 = "skylet.coin01";
    static constexpr std::string_view ProductID_Coin03 = "skylet.coin03";
    static constexpr std::string_view ProductID_Coin06 = "skylet.coin06";
    // Grant records of transactions, in the protected store beside the coins.
    static constexpr std::string_view strGrantedTransactionPrefix = "iap_tx_";

    static constexpr std::string_view strFailedTitleTerm = "IAP/Failed";
    static constexpr std::string_view strUnknownIssueTerm = "IAP/Unknown Issue";
    static constexpr std::string_view strTryLaterTerm = "IAP/Try Later";
    static constexpr std::string_view strAlreadyPurchasedTerm = "IAP/Already Purchased";
    static constexpr std::string_view strRemoveAdsTerm = "IAP/Remove Ads";
    static constexpr std::string_view strRestoreTitleTerm = "IAP/Restore Purchases";
    static constexpr std::string_view strFailedRestoreTerm = "IAP/Failed Restore Purchases";

    void Create();
    void Update() override;
    void OnDestroy() override;

    // Store price text; else the one stored at an earlier launch; else empty.
    std::string GetLocalizedPrice(std::string_view productID);
    void BuyNoADs();
    void BuyCounsumableItem(std::string_view productID);
    void RestorePurchases();
    void DeliverUnfinishedTransactions();

    void OnDidFinishProductsRequest(const std::vector<hl::StoreProduct>* products, const std::string& error);
    void OnDidFinishTransaction(const hl::StoreTransaction* transaction);
    void OnDidFinishRestoringPurchases(const std::vector<hl::StoreTransaction>* transactions, const std::string& error);

    // Grants the transaction when its state is `expectedState`; false when nothing was granted.
    bool CheckPurchasedItem(const hl::StoreTransaction& transaction, hl::StoreTransactionState expectedState);

    // Coins of a coin pack; 0 for any other id.
    static int CoinCountOf(std::string_view productID);
    static bool IsProductID(std::string_view productID);
    static std::string GrantKey(std::string_view transactionId);
    // True when the transaction id was granted already.
    static bool WasGranted(std::string_view transactionId);

private:
    // True (the player told, the blocker lowered) when the player's data cannot be saved this launch.
    bool RefuseWhileStoresAreClosed();
    // Sets the remove-ads flag and its record; false when the flag could not be stored.
    bool GrantNoAds(const hl::StoreTransaction& transaction);
    void ShowFailure(std::string_view messageTerm);
    static void ShowDialog(std::string_view titleTerm, std::string_view messageTerm);
    static void HideScreenBlock();
    bool handlersRegistered_ = false;
};

}  // namespace game
