#pragma once
// The desktop's billing service: a local store that sells the catalogue of Settings/Store from a store
// account in its own folder (StoreAccount), and asks the player through its own confirmation sheet.
//
// - Prices are formatted by ICU's currency formatting in the account's locale and currency, which
//   are fixed when the account is made (from Settings/Store, --store-currency or the system locale);
//   the game's language never changes them.
// - Purchase: the sheet opens (product, price, Buy, Cancel). While it is open it takes every key and
//   click (Escape and a click outside mean Cancel, Return means Buy), so nothing reaches the game.
//   The runtimes draw it above everything (DrawSheet). Scripts press its buttons by clicking
//   "Store/Buy Btn" and "Store/Cancel Btn", or send the back key.
// - A sale (the sheet's Buy, or an injected answer that sells) is kept in the account, then delivered
//   after the answer's delay, and finished when the game calls FinishTransaction. Answers with
//   nothing to grant (cancelled, failed, refunded, verification failed) are delivered once and not kept.
// - Unfinished transactions of an earlier launch wait for DeliverUnfinished.
// - The local store always answers: a closed account or an unknown product fails the purchase.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/draw2d.h"
#include "platform/engine/input.h"
#include "platform/local/billing/store_account.h"
#include "platform/local/billing/store_settings.h"
#include "platform/native_services.h"

namespace hl {

struct LocalStoreOptions {
    std::filesystem::path folder;        // the store account; empty = beside the data folder
    std::optional<StoreAnswer> answer;   // wins over Settings/Store
    std::string currency;                // of a new account; wins over Settings/Store
};

// "<data folder>-store" next to the data folder.
std::filesystem::path DefaultStoreFolder(const std::filesystem::path& dataFolder);

// ICU's currency format of `amount` in `currency` for `locale`; empty when ICU cannot.
std::string FormatStorePrice(double amount, const std::string& currency, const std::string& locale);
// The system's locale for the store ("en_US" when the system names none).
std::string SystemStoreLocale();
// The currency of a locale's region ("USD" when it has none).
std::string CurrencyOfLocale(const std::string& locale);

class LocalStore final : public BillingService, public InputInterceptor {
public:
    explicit LocalStore(LocalStoreOptions options, StoreSettings settings);
    ~LocalStore() override;

    // Options for the local store made by BillingService::Current (the command line sets them).
    static void Configure(LocalStoreOptions options);
    // Drops the local store (tests, a new engine); the next Current() makes a fresh one.
    static void Reset();
    // The local store when one is made and in use; nullptr otherwise.
    static LocalStore* Active();

    void RequestProducts() override;
    const StoreProduct* GetProduct(std::string_view productId) const override;
    bool IsPurchased(std::string_view productId) const override;
    void Purchase(std::string_view productId) override;
    void RestorePurchases() override;
    void DeliverUnfinished() override;
    void FinishTransaction(const StoreTransaction& transaction) override;
    void Poll() override;

    bool InterceptInputEvent(const InputEvent& event) override;

    bool sheetOpen() const { return sheet_.has_value(); }
    // Draws the sheet (nothing when closed) on a canvas of `canvasSize` (origin bottom-left).
    void DrawSheet(CanvasDrawList& list, Vector2 canvasSize) const;
    // Screen point of "Store/Buy Btn" or "Store/Cancel Btn" while the sheet is open.
    bool ControlScreenPoint(std::string_view path, float& x, float& y) const;
    // Answers the open sheet as a tap on Buy or Cancel would.
    void AnswerSheet(bool buy);

    const StoreAccount& account() const { return account_; }

private:
    struct Sheet {
        std::string productId;
        std::string title;
        std::string price;
        int pressed = -1;  // button under the pointer's press: 0 Buy, 1 Cancel
    };
    struct Pending {
        double due = 0;
        enum class Kind { Products, Transaction, NoTransaction, Restore } kind = Kind::Products;
        std::optional<StoreTransaction> transaction;
        std::string error;
    };
    struct Layout {
        Rect dim, sheet, title, product, price, buy, cancel;
    };

    static Layout LayoutFor(Vector2 canvas);
    static Vector2 CanvasSizeNow();
    void Answer(const std::string& productId, StoreAnswer answer);
    void Deliver(const StoreTransaction& transaction);
    void Schedule(Pending pending, double delay);
    void CloseSheet();
    std::vector<StoreProduct> BuildProducts();
    StoreTransaction ToTransaction(const StoredTransaction& stored) const;

    LocalStoreOptions options_;
    StoreSettings settings_;
    StoreAccount account_;
    std::vector<StoreProduct> products_;
    bool productsLoaded_ = false;
    std::optional<Sheet> sheet_;
    // Presses that began on the sheet: their releases are taken too, after it has closed.
    std::vector<KeyCode> heldKeys_;
    bool pointerHeld_ = false;
    std::vector<Pending> pending_;
    std::vector<StoredTransaction> unfinished_;
};

}  // namespace hl
