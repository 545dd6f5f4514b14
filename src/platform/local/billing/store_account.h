#pragma once
// The local store's account: its own SQLite file in its own folder ("store.sqlite"), apart from the
// game's data folder, so what was bought survives a wiped data folder and restores there.
//
// It keeps the account's region (locale and currency, fixed when the account is made) and every
// transaction with its state and whether the game has finished it. Each write is durable when the
// call returns. A file that cannot be opened or is damaged (a fault the integrity check reports, or a
// transaction whose values are missing or of the wrong type) leaves the account closed for the launch
// (one error line; the file is left as it is), and the store then fails every purchase.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native_services.h"

struct sqlite3;

namespace hl {

struct StoredTransaction {
    std::string id;
    std::string product;
    StoreTransactionState state = StoreTransactionState::Failed;
    StoreVerificationState verification = StoreVerificationState::NotChecked;
    std::string error;
    bool finished = false;
};

class StoreAccount {
public:
    StoreAccount() = default;
    ~StoreAccount();
    StoreAccount(const StoreAccount&) = delete;
    StoreAccount& operator=(const StoreAccount&) = delete;

    // Opens (or makes) the account in `folder`; a new account takes `locale` and `currency`.
    bool Open(const std::filesystem::path& folder, const std::string& locale, const std::string& currency);
    void Close();
    bool isOpen() const { return db_ != nullptr; }

    const std::string& id() const { return id_; }
    const std::string& locale() const { return locale_; }
    const std::string& currency() const { return currency_; }

    // Kept before anything is delivered; the new transaction's id, or nullopt (logged) when it cannot be.
    std::optional<std::string> AddTransaction(const std::string& product, StoreTransactionState state,
                                              StoreVerificationState verification, const std::string& error);
    bool MarkFinished(const std::string& transactionId);
    // A refund takes the product back: its purchases no longer count.
    bool Revoke(const std::string& product);
    std::vector<StoredTransaction> Unfinished();
    // Purchases that count (purchased and not failed verification), oldest first.
    std::vector<StoredTransaction> Purchases();

private:
    bool Exec(const char* sql);
    bool QuickCheck();
    void LogDamage(std::string_view what);
    std::string Value(const char* key);
    bool SetValue(const char* key, const std::string& value);
    std::vector<StoredTransaction> Select(const char* where);

    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    std::string id_;
    std::string locale_;
    std::string currency_;
};

}  // namespace hl
