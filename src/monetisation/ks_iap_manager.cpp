/*
 * Connects the game's purchase calls to the billing service and turns the transactions that come
 * back into coins or the remove-ads flag. A buy call only starts a purchase; its result arrives
 * later through the callbacks set in Create, while Update polls the service.
 * OnDidFinishTransaction filters the result, has analytics record it, passes it to
 * CheckPurchasedItem and finishes it with the store only if that reports success. Restored
 * purchases reach the same CheckPurchasedItem with another expected state. The records stored
 * under GrantKey tie these paths together: a grant writes one, and later deliveries look for it.
 */
#include "monetisation/ks_iap_manager.h"

#include <nlohmann/json.hpp>

#include "audio/ks_sound_fx_manager.h"
#include "data/ks_data_manager.h"
#include "platform/localization.h"
#include "platform/obscured.h"
#include "platform/save_file.h"
#include "services/ks_analytics_manager.h"
#include "ui/ks_ui_common.h"
#include "ui/ks_ui_container.h"
#include "ui/ks_ui_navi.h"
#include "ui/ks_ui_screen_block_btn.h"

namespace game {

namespace {
hl::BillingService& Billing() { return hl::BillingService::Current(); }
}  // namespace

// Zero doubles as "not a coin pack" for IsProductID, BuyCounsumableItem and CheckPurchasedItem, so
// each pack's count must stay above zero and a new pack needs its own line here.
int KSIAPManager::CoinCountOf(std::string_view productID) {
    if (productID == ProductID_Coin01) return KSDataManager::IAP_01_CoinCount;
    if (productID == ProductID_Coin03) return KSDataManager::IAP_03_CoinCount;
    if (productID == ProductID_Coin06) return KSDataManager::IAP_06_CoinCount;
    return 0;
}

// Remove-ads needs its own test because it pays no coins and CoinCountOf gives 0 for it.
bool KSIAPManager::IsProductID(std::string_view productID) {
    return productID == ProductID_NoADs || CoinCountOf(productID) > 0;
}

// The id "A1" gives the key "iap_tx_A1". With a changed prefix, records written earlier would no
// longer be found and a redelivered coin purchase would pay again.
std::string KSIAPManager::GrantKey(std::string_view transactionId) {
    return std::string(strGrantedTransactionPrefix) + std::string(transactionId);
}

// Only the presence of a non-empty record counts; its content is not read. An empty id is never
// taken as granted, since all transactions without an id would share the bare prefix as their key.
bool KSIAPManager::WasGranted(std::string_view transactionId) {
    return !transactionId.empty() && !hl::ObscuredPrefs::GetString(GrantKey(transactionId), {}).empty();
}

void KSIAPManager::Create() {
    hl::BillingService& billing = Billing();
    // The callbacks capture nothing and look the manager up when they run, so an answer that comes
    // while no manager exists is dropped.
    billing.onDidFinishProductsRequest = [](const std::vector<hl::StoreProduct>* products, const std::string& error) {
        if (Instance) Instance->OnDidFinishProductsRequest(products, error);
    };
    billing.onDidFinishTransaction = [](const hl::StoreTransaction* transaction) {
        if (Instance) Instance->OnDidFinishTransaction(transaction);
    };
    billing.onDidFinishRestoringPurchases = [](const std::vector<hl::StoreTransaction>* transactions,
                                               const std::string& error) {
        if (Instance) Instance->OnDidFinishRestoringPurchases(transactions, error);
    };
    // Opens Update and DeliverUnfinishedTransactions, which do nothing before the callbacks are in
    // place, and tells OnDestroy that there are callbacks to clear.
    handlersRegistered_ = true;
    billing.RequestProducts();
}

void KSIAPManager::Update() {
    if (handlersRegistered_) Billing().Poll();
}

void KSIAPManager::OnDestroy() {
    if (!handlersRegistered_) return;
    hl::BillingService& billing = Billing();
    billing.onDidFinishProductsRequest = nullptr;
    billing.onDidFinishTransaction = nullptr;
    billing.onDidFinishRestoringPurchases = nullptr;
}

void KSIAPManager::DeliverUnfinishedTransactions() {
    if (handlersRegistered_) Billing().DeliverUnfinished();
}

// ---- prices ----

std::string KSIAPManager::GetLocalizedPrice(std::string_view productID) {
    const hl::StoreProduct* product = Billing().GetProduct(productID);
    // Until the product list has come, the text stored under the product id stands in; the line
    // below and OnDidFinishProductsRequest keep that text up to date.
    if (!product) return hl::Preferences::GetString(productID, {});
    hl::Preferences::SetString(productID, product->localizedPrice);
    return product->localizedPrice;
}

void KSIAPManager::OnDidFinishProductsRequest(const std::vector<hl::StoreProduct>* products, const std::string& error) {
    if (!products || !error.empty()) {
        hl::LogWarning("The store's product list did not come ({}); prices come from the last launch.", error);
        return;
    }
    for (const hl::StoreProduct& p : *products) hl::Preferences::SetString(p.identifier, p.localizedPrice);
}

// ---- buying ----

bool KSIAPManager::RefuseWhileStoresAreClosed() {
    // A purchase whose grant could not be stored would be paid for and lost: no sheet, the reason instead.
    if (!hl::ObscuredPrefs::IsClosed() && !hl::SaveFile::IsClosed()) return false;
    hl::LogWarning("No purchase while the player's data cannot be saved.");
    HL_TRACE("purchase", {{"action", "refused"}, {"reason", "save_closed"}});
    // The purchase never starts, so no store answer will come to lower the blocker.
    HideScreenBlock();
    if (KSDataManager::Instance) KSDataManager::Instance->TellSaveProblemNow();
    return true;
}

void KSIAPManager::BuyNoADs() {
    if (RefuseWhileStoresAreClosed()) return;
    if (!Billing().IsPurchased(ProductID_NoADs)) {
        Billing().Purchase(ProductID_NoADs);
        return;
    }
    HideScreenBlock();
    ShowDialog(strAlreadyPurchasedTerm, strRemoveAdsTerm);
    // A locally built transaction sends the owned product through the normal grant, which sets the
    // flag again if the save lost it. Its id stays empty, so no grant record is written, and there
    // is no store transaction to finish.
    hl::StoreTransaction owned;
    owned.productIdentifier = std::string(ProductID_NoADs);
    owned.state = hl::StoreTransactionState::Purchased;
    CheckPurchasedItem(owned, hl::StoreTransactionState::Purchased);
}

void KSIAPManager::BuyCounsumableItem(std::string_view productID) {
    // The remove-ads id also counts 0 coins and is refused here; it has to go through BuyNoADs.
    if (CoinCountOf(productID) == 0) {
        hl::LogError("BuyCounsumableItem: {} is not a coin pack of this game; nothing is bought.", productID);
        HideScreenBlock();
        return;
    }
    if (RefuseWhileStoresAreClosed()) return;
    Billing().Purchase(productID);
}

void KSIAPManager::RestorePurchases() { Billing().RestorePurchases(); }

// The order of the checks matters. The grant record is looked up first, so a redelivered purchase
// ends without a failure dialog or a second analytics record, and storage is tested before
// analytics, so a sale is not recorded while its grant cannot be saved.
void KSIAPManager::OnDidFinishTransaction(const hl::StoreTransaction* transaction) {
    HideScreenBlock();
    if (!transaction) {
        ShowFailure(strUnknownIssueTerm);
        return;
    }
    // Delivered again after a stop: what it paid is already in the player's data.
    if (WasGranted(transaction->transactionId)) {
        hl::LogInfo("The purchase of {} was granted before; nothing more is added.", transaction->productIdentifier);
        HL_TRACE("purchase", {{"action", "already_granted"}, {"product", transaction->productIdentifier}});
        // Remove-ads is safe to grant twice, and its flag may be what was lost.
        bool stored = true;
        if (transaction->productIdentifier == ProductID_NoADs && KSDataManager::Instance &&
            !KSDataManager::Instance->HasBuyIAPNOADS())
            stored = GrantNoAds(*transaction);
        // If setting the flag again failed, the transaction stays unfinished.
        if (stored) Billing().FinishTransaction(*transaction);
        return;
    }
    // Only a failed verification is refused; other verification states pass. A Restored state is
    // turned away too, as restores have their own callback.
    if (transaction->verificationState == hl::StoreVerificationState::Failed ||
        transaction->state != hl::StoreTransactionState::Purchased) {
        ShowFailure(strTryLaterTerm);
        return;
    }
    // Its grant could not be stored: left unfinished, it comes again at a launch that can store it,
    // and the sale is recorded then.
    if (hl::ObscuredPrefs::IsClosed() || hl::SaveFile::IsClosed()) {
        hl::LogWarning("The purchase of {} is kept by the store until the player's data can be saved.",
                       transaction->productIdentifier);
        if (KSDataManager::Instance) KSDataManager::Instance->TellSaveProblemNow();
        return;
    }
    const hl::StoreProduct* product = Billing().GetProduct(transaction->productIdentifier);
    // A missing analytics manager counts as recorded, so it cannot hold back a paid purchase,
    // while a refusal from an existing one stops the grant and leaves the transaction unfinished.
    // If the store has no product data, the sale is recorded with price 0, no currency and as
    // consumable.
    const bool recorded =
        !KSAnalyticsManager::Instance ||
        KSAnalyticsManager::Instance->BuyIAPProduct(transaction->productIdentifier, product ? static_cast<float>(product->price) : 0.0f,
                                                    product ? product->isoCurrencyCode : std::string(),
                                                    product ? product->consumable : true, transaction->purchaseData,
                                                    transaction->receipt);
    if (!recorded) {
        ShowFailure(strUnknownIssueTerm);
        return;
    }
    if (CheckPurchasedItem(*transaction, hl::StoreTransactionState::Purchased)) Billing().FinishTransaction(*transaction);
}

// Repeating this is harmless: the flag is simply set again and an existing record is not
// rewritten. Without a data manager nothing is stored and the result is false.
bool KSIAPManager::GrantNoAds(const hl::StoreTransaction& transaction) {
    KSDataManager* data = KSDataManager::Instance;
    const bool stored = data && data->SuccessIAPNOADS();
    // The flag is written first: a stop before this record only sets it again on redelivery.
    if (stored && !transaction.transactionId.empty() && !WasGranted(transaction.transactionId))
        hl::ObscuredPrefs::SetString(GrantKey(transaction.transactionId),
                                     nlohmann::json{{"product", transaction.productIdentifier}}.dump());
    // On disk before the store is told the purchase is finished.
    if (stored) hl::SaveFile::Flush();
    HL_TRACE("purchase", {{"action", "granted"}, {"product", transaction.productIdentifier}, {"coins", 0}});
    if (KSUIContainer::Instance) KSUIContainer::Instance->OnPurchaseSuccessIAPNOADS();
    return stored;
}

// Purchases pass Purchased and restores pass Restored, so a transaction in a different state
// grants nothing.
bool KSIAPManager::CheckPurchasedItem(const hl::StoreTransaction& transaction, hl::StoreTransactionState expectedState) {
    if (transaction.state != expectedState) return false;
    const std::string& id = transaction.productIdentifier;
    // Remove-ads is granted whenever it comes (a restore brings back a flag the save lost); only coins
    // are once per transaction.
    if (id == ProductID_NoADs) return GrantNoAds(transaction);
    // False here means nothing new was added, not that something failed. OnDidFinishTransaction
    // has already caught this case, so the check mainly serves restores.
    if (WasGranted(transaction.transactionId)) return false;
    KSDataManager* data = KSDataManager::Instance;
    const int coins = CoinCountOf(id);
    if (coins == 0) {
        hl::LogWarning("A transaction of the unknown product \"{}\" was delivered; nothing is granted.", id);
        return false;
    }
    if (!data) return false;
    if (KSSoundFXManager::Instance) KSSoundFXManager::Instance->PlaySoundBuyCoin();
    bool paid = false;
    // Without an id there is no key to hold a record, so the coins are added alone and the save is
    // flushed here.
    if (transaction.transactionId.empty()) {
        data->AddCoin(coins, "purchase");
        hl::SaveFile::Flush();  // on disk before the store is told the purchase is finished
        paid = true;
    } else {
        const std::string record = nlohmann::json{{"product", id}, {"coins", coins}}.dump();
        // Coins and record go in through one call, because a stop between two separate writes
        // could leave coins without a record, and redelivery would then pay twice.
        paid = data->AddCoinWithGrant(coins, "purchase", GrantKey(transaction.transactionId), record);
    }
    // A false result keeps the caller from finishing the transaction with the store.
    if (!paid) return false;
    HL_TRACE("purchase", {{"action", "granted"}, {"product", id}, {"coins", coins}});
    if (KSUINaviCoinContainer::Instance) KSUINaviCoinContainer::Instance->SetCoinCount(data->GetCurrCoin(), coins);
    return true;
}

void KSIAPManager::OnDidFinishRestoringPurchases(const std::vector<hl::StoreTransaction>* transactions,
                                                 const std::string& error) {
    hl::LogInfo("Received restore purchases response. Error = {}.", error);
    HideScreenBlock();
    // A null list and an empty one both end in the failed-restore dialog, whether or not an error
    // text came.
    if (transactions && !transactions->empty()) {
        hl::LogInfo("Count of transaction information received = {}.", transactions->size());
        for (const hl::StoreTransaction& t : *transactions) {
            if (!IsProductID(t.productIdentifier)) {
                hl::LogWarning("A restored transaction names the unknown product \"{}\"; nothing is granted.",
                               t.productIdentifier);
                continue;
            }
            // The result is not needed: a coin pack granted earlier returns false and the loop
            // goes on to the next transaction.
            CheckPurchasedItem(t, hl::StoreTransactionState::Restored);
        }
        return;
    }
    ShowDialog(strRestoreTitleTerm, strFailedRestoreTerm);
}

// ---- helpers ----

void KSIAPManager::ShowFailure(std::string_view messageTerm) { ShowDialog(strFailedTitleTerm, messageTerm); }

void KSIAPManager::ShowDialog(std::string_view titleTerm, std::string_view messageTerm) {
    // Traced before the panel is looked up, so the message is on record even when no panel exists.
    // The trace holds the untranslated terms, which stay the same in every language.
    HL_TRACE("purchase", {{"action", "dialog"}, {"title", std::string(titleTerm)}, {"message", std::string(messageTerm)}});
    if (KSUIDialogPanel::Instance)
        KSUIDialogPanel::Instance->Show(hl::Localization::GetTerm(titleTerm), hl::Localization::GetTerm(messageTerm));
}

void KSIAPManager::HideScreenBlock() {
    if (KSUIScreenBlockBtn::Instance) KSUIScreenBlockBtn::Instance->Hide();
}

HL_REGISTER_COMPONENT(KSIAPManager);

}  // namespace game
