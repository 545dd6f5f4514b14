#pragma once
// The local store's catalogue and behaviour, read from "Settings/Store" (resources/Settings/Store.json):
// the products with their kinds and price points per currency, the currency of a new store account
// (empty: the system locale's), how long the product list takes, the texts of the confirmation sheet,
// and the answer the store gives to purchases (normally "ask": the sheet asks the player).
//
// Answers can also come from the command line (--store-answer KIND[@SECONDS]), which wins over the file.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hl {

enum class StoreAnswerKind {
    Ask,                 // the confirmation sheet asks the player
    Buy,                 // confirmed at once, verified
    NotChecked,          // confirmed, the receipt could not be checked
    VerificationFailed,  // confirmed, the receipt is not genuine
    Failed,              // the store failed the payment
    Cancelled,           // the player said no
    Refunded,            // the store reports the product refunded
    NoTransaction,       // the store answers without a transaction
};

std::string_view ToString(StoreAnswerKind kind);
std::optional<StoreAnswerKind> ParseStoreAnswerKind(std::string_view name);

struct StoreAnswer {
    StoreAnswerKind kind = StoreAnswerKind::Ask;
    double delaySeconds = 0;  // after the sheet is answered (or the request, without a sheet)
};

// "KIND" or "KIND@SECONDS" (0 to 600 s); nullopt for anything else.
std::optional<StoreAnswer> ParseStoreAnswer(std::string_view text);

struct StoreCatalogueProduct {
    std::string id;
    bool consumable = true;
    std::string title;                     // shown on the confirmation sheet
    std::map<std::string, double> prices;  // ISO currency code -> amount
};

struct StoreSettings {
    std::vector<StoreCatalogueProduct> products;
    std::string currency;  // of a new account; empty = the system locale's
    double productsDelaySeconds = 0.5;
    StoreAnswer answer;
    std::string sheetTitle = "Confirm your purchase";
    std::string buyText = "Buy";
    std::string cancelText = "Cancel";

    const StoreCatalogueProduct* Find(std::string_view id) const;

    // Bad entries are left out or keep their defaults; `warning` names them (empty when all is well).
    static StoreSettings Parse(const std::string& text, std::string& warning);
    // From the resources; a missing file gives an empty catalogue with one error line.
    static StoreSettings Load();
};

}  // namespace hl
