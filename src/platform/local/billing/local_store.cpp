/*
 * Sells products without a remote service and reports the results through the game's callbacks.
 * Product, purchase and restore requests become Pending entries with a due time, and Poll delivers
 * those that are due, so their callbacks never run inside the request itself. A purchase goes from
 * Purchase to the sheet or a configured answer, then to Answer, which writes a sale to the account
 * before queueing it. The open sheet also intercepts input, and goes on doing so after closing
 * until the presses that began on it are released. Sales left unfinished earlier are read at
 * construction and wait for DeliverUnfinished.
 */
#include "platform/local/billing/local_store.h"

#include <unicode/ucurr.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/save_file.h"

namespace hl {

// These names go into the traces. A value outside the enum leaves the switch without a match and
// reads as "failed", so it can't pass for a sale.
std::string_view ToString(StoreTransactionState state) {
    switch (state) {
        case StoreTransactionState::Purchased: return "purchased";
        case StoreTransactionState::Failed: return "failed";
        case StoreTransactionState::Restored: return "restored";
        case StoreTransactionState::Refunded: return "refunded";
    }
    return "failed";
}

// A value outside the enum reads as "not_checked", so it is never reported as a successful
// verification.
std::string_view ToString(StoreVerificationState state) {
    switch (state) {
        case StoreVerificationState::NotChecked: return "not_checked";
        case StoreVerificationState::Success: return "success";
        case StoreVerificationState::Failed: return "failed";
    }
    return "not_checked";
}

namespace {

// Borrowed, not owned. While it is set it wins over the local store, even one that already exists.
BillingService* g_current = nullptr;
std::unique_ptr<LocalStore> g_local;
// Read only when Current() builds the local store. A change made after that waits for Reset() and
// the next Current().
LocalStoreOptions g_options;

// Canvas units, tied to the fixed rows in LayoutFor: the title's top edge is at 620 + 90 = 710,
// which leaves 50 above it.
constexpr float SheetHeight = 760.0f;
constexpr float SheetMaxWidth = 1000.0f;
constexpr float ButtonHeight = 130.0f;

}  // namespace

// ---- the service in use ----

BillingService& BillingService::Current() {
    // The local store is built on first use, so its account is opened here and not at program
    // start.
    if (g_current) return *g_current;
    if (!g_local) g_local = std::make_unique<LocalStore>(g_options, StoreSettings::Load());
    return *g_local;
}

// Null brings the local store back. Ownership stays with the caller, so the service must be unset
// before it is destroyed.
void BillingService::SetCurrent(BillingService* service) { g_current = service; }

void LocalStore::Configure(LocalStoreOptions options) { g_options = std::move(options); }

// Destroys the store with its undelivered queue, so references from Current() die here. Kept sales
// that are still unfinished stay in the account for the next store to read.
void LocalStore::Reset() { g_local.reset(); }

// Unlike Current() this never creates a store, so asking has no side effects.
LocalStore* LocalStore::Active() { return g_current ? nullptr : g_local.get(); }

// A trailing slash leaves the normalised path with an empty filename, so it is dropped first:
// "saves/game/" becomes "saves/game" and then "saves/game-store". Without that step the result
// would be "saves/game/-store", inside the data folder.
std::filesystem::path DefaultStoreFolder(const std::filesystem::path& dataFolder) {
    std::filesystem::path p = dataFolder.lexically_normal();
    if (p.filename().empty()) p = p.parent_path();
    return p.parent_path() / (p.filename().string() + "-store");
}

// ---- prices ----

std::string SystemStoreLocale() {
    const std::string locale = uloc_getDefault();
    // The C and POSIX locales name no real region to take a currency from, so they count as no
    // locale. The rfind at position 0 is a prefix test, so variants that begin with "en_US_POSIX"
    // match too.
    if (locale.empty() || locale == "c" || locale == "C" || locale.rfind("en_US_POSIX", 0) == 0) return "en_US";
    return locale;
}

std::string CurrencyOfLocale(const std::string& locale) {
    // Room for the three letters of an ISO currency code and the terminator.
    UChar code[4] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucurr_forLocale(locale.c_str(), code, 4, &status);
    // Any other length is no ISO code, and the loop below reads exactly three units. For "de_DE"
    // ICU gives EUR.
    if (U_FAILURE(status) || n != 3) return "USD";
    std::string out;
    for (int i = 0; i < 3; ++i) out.push_back(static_cast<char>(code[i]));
    return out;
}

std::string FormatStorePrice(double amount, const std::string& currency, const std::string& locale) {
    // The code array below reads three characters by index, so any other length is turned away
    // first.
    if (currency.size() != 3) return {};
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_CURRENCY, nullptr, 0, locale.c_str(), nullptr, &status);
    if (U_FAILURE(status)) return {};
    UChar code[4] = {static_cast<UChar>(currency[0]), static_cast<UChar>(currency[1]), static_cast<UChar>(currency[2]), 0};
    UChar buffer[64];
    const int32_t length = unum_formatDoubleCurrency(format, amount, code, buffer, 64, nullptr, &status);
    // Closed before the status check, so the formatter is released when formatting fails too.
    unum_close(format);
    // ICU reports the full length even when the text doesn't fit, so 64 or more means it was cut
    // or has no terminator.
    if (U_FAILURE(status) || length <= 0 || length >= 64) return {};
    // At most 63 UTF-16 units arrive here, and each needs at most 3 bytes in UTF-8, so 189 bytes
    // are enough.
    char utf8[256];
    int32_t utf8Length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8, sizeof utf8, &utf8Length, buffer, length, &status);
    if (U_FAILURE(status)) return {};
    return std::string(utf8, static_cast<std::size_t>(utf8Length));
}

// ---- the local store ----

LocalStore::LocalStore(LocalStoreOptions options, StoreSettings settings)
    : options_(std::move(options)), settings_(std::move(settings)) {
    // Replaces the whole configured answer, its delay included.
    if (options_.answer) settings_.answer = *options_.answer;
    if (options_.folder.empty()) options_.folder = DefaultStoreFolder(SaveFile::DataDirectory());
    const std::string locale = SystemStoreLocale();
    // The order is option, settings, then the locale's region. The result matters only for a new
    // account; an existing one keeps the currency it was made with.
    std::string currency = !options_.currency.empty() ? options_.currency : settings_.currency;
    if (currency.empty()) currency = CurrencyOfLocale(locale);
    // When this fails the store object still works: requests are answered with "store unavailable"
    // instead of being dropped.
    if (account_.Open(options_.folder, locale, currency)) {
        unfinished_ = account_.Unfinished();
        // A damaged transaction found while reading closes the account (logged there).
        if (account_.isOpen())
            LogInfo("Store account {} ({}, {}): {} unfinished transaction(s).", options_.folder.string(), account_.locale(),
                account_.currency(), unfinished_.size());
    }
}

LocalStore::~LocalStore() {
    // Input holds a plain pointer to this object, which would dangle after destruction. The
    // comparison leaves another owner's interceptor in place.
    if (Input::interceptor() == this) Input::SetInterceptor(nullptr);
}

// Lists the catalogue in the account's currency. Nothing is converted: for a EUR account, a
// product priced only at USD 0.99 is offered at USD 0.99.
std::vector<StoreProduct> LocalStore::BuildProducts() {
    std::vector<StoreProduct> out;
    std::vector<std::string> priced;
    for (const StoreCatalogueProduct& p : settings_.products) {
        std::string currency = account_.currency();
        auto it = p.prices.find(currency);
        // A region without its own price point pays in dollars, as stores fall back.
        if (it == p.prices.end()) {
            currency = "USD";
            it = p.prices.find(currency);
            priced.push_back(p.id);
        }
        // Neither the account's currency nor USD has a price, so the product is left out of the
        // list.
        if (it == p.prices.end()) continue;
        StoreProduct product;
        product.identifier = p.id;
        product.price = it->second;
        product.isoCurrencyCode = currency;
        product.consumable = p.consumable;
        // The account's locale decides the number format even for a USD fallback, so a German
        // account sees dollars written the German way.
        product.localizedPrice = FormatStorePrice(it->second, currency, account_.locale());
        out.push_back(std::move(product));
    }
    if (!priced.empty())
        LogWarning("Store: no price in {} for {} product(s); they are sold in USD.", account_.currency(), priced.size());
    return out;
}

// A closed account is not reported here but queued as an error, so the game gets its callback from
// Poll either way.
void LocalStore::RequestProducts() {
    HL_TRACE("purchase", {{"action", "products_request"}});
    Pending p;
    p.kind = Pending::Kind::Products;
    if (!account_.isOpen()) p.error = "store unavailable";
    Schedule(std::move(p), settings_.productsDelaySeconds);
}

// Null until a products request has succeeded. The pointer leads into products_, which the next
// successful request replaces, so callers must not keep it.
const StoreProduct* LocalStore::GetProduct(std::string_view productId) const {
    if (!productsLoaded_) return nullptr;
    for (const StoreProduct& p : products_)
        if (p.identifier == productId) return &p;
    return nullptr;
}

// Consumables never count as owned, however often they were bought. Each call for another known
// product queries the account, so a refund shows at once.
bool LocalStore::IsPurchased(std::string_view productId) const {
    const StoreCatalogueProduct* p = settings_.Find(productId);
    if (!p || p->consumable || !account_.isOpen()) return false;
    // Purchases() is not const because a damaged row makes it close the account, hence the cast.
    for (const StoredTransaction& t : const_cast<StoreAccount&>(account_).Purchases())
        if (t.product == productId) return true;
    return false;
}

// Every refusal becomes a failed transaction in the queue with no delay, so the caller hears of it
// from Poll just like any other result.
void LocalStore::Purchase(std::string_view productId) {
    const std::string id(productId);
    HL_TRACE("purchase", {{"action", "request"}, {"product", id}});
    const StoreCatalogueProduct* product = settings_.Find(id);
    std::string refusal;
    if (!account_.isOpen()) refusal = "store unavailable";
    else if (!product) refusal = "unknown product";
    else if (sheet_) refusal = "another purchase is being confirmed";
    if (!refusal.empty()) {
        LogWarning("Store: the purchase of {} fails: {}.", id, refusal);
        StoreTransaction t;
        t.productIdentifier = id;
        t.state = StoreTransactionState::Failed;
        t.error = refusal;
        Pending p;
        p.kind = Pending::Kind::Transaction;
        p.transaction = std::move(t);
        Schedule(std::move(p), 0);
        return;
    }
    // A configured answer skips the sheet. Only Ask goes on to the player.
    if (settings_.answer.kind != StoreAnswerKind::Ask) {
        Answer(id, settings_.answer);
        return;
    }
    Sheet sheet;
    sheet.productId = id;
    sheet.title = product->title;
    auto it = product->prices.find(account_.currency());
    // The same USD fallback as in BuildProducts, so the sheet shows the price from the product
    // list.
    const std::string currency = it != product->prices.end() ? account_.currency() : "USD";
    if (it == product->prices.end()) it = product->prices.find("USD");
    if (it != product->prices.end()) sheet.price = FormatStorePrice(it->second, currency, account_.locale());
    sheet_ = std::move(sheet);
    Input::SetInterceptor(this);
    HL_TRACE("purchase", {{"action", "sheet_open"}, {"product", id}});
}

void LocalStore::AnswerSheet(bool buy) {
    if (!sheet_) return;
    // Copied before CloseSheet, which destroys the sheet that owns the string.
    const std::string id = sheet_->productId;
    CloseSheet();
    HL_TRACE("purchase", {{"action", "confirmation"}, {"product", id}, {"answer", buy ? "buy" : "cancel"}});
    StoreAnswer answer;
    answer.kind = buy ? StoreAnswerKind::Buy : StoreAnswerKind::Cancelled;
    // The button decides only the kind of answer; the delay still comes from the settings.
    answer.delaySeconds = settings_.answer.delaySeconds;
    Answer(id, answer);
}

// Also called with the sheet already gone, to give input back once the last held press is
// released. When Return is pressed to buy, the sheet closes while the key is still down, so the
// interceptor stays until its release has been taken.
void LocalStore::CloseSheet() {
    sheet_.reset();
    if (heldKeys_.empty() && !pointerHeld_ && Input::interceptor() == this) Input::SetInterceptor(nullptr);
}

// Turns an answer into a transaction and queues it. The account is changed right away; only the
// delivery waits for the delay.
void LocalStore::Answer(const std::string& productId, StoreAnswer answer) {
    // Only configured answers are traced here, since AnswerSheet has already traced the player's
    // own choice.
    if (answer.kind != StoreAnswerKind::Ask && settings_.answer.kind != StoreAnswerKind::Ask)
        HL_TRACE("purchase", {{"action", "confirmation"}, {"product", productId}, {"answer", std::string(ToString(answer.kind))}});
    Pending p;
    // Ends in a callback with a null transaction and leaves the account untouched.
    if (answer.kind == StoreAnswerKind::NoTransaction) {
        p.kind = Pending::Kind::NoTransaction;
        Schedule(std::move(p), answer.delaySeconds);
        return;
    }
    StoreTransactionState state = StoreTransactionState::Purchased;
    StoreVerificationState verification = StoreVerificationState::Success;
    std::string error;
    switch (answer.kind) {
        case StoreAnswerKind::NotChecked: verification = StoreVerificationState::NotChecked; break;
        case StoreAnswerKind::VerificationFailed: verification = StoreVerificationState::Failed; break;
        case StoreAnswerKind::Failed:
            state = StoreTransactionState::Failed;
            error = "payment failed";
            break;
        case StoreAnswerKind::Cancelled:
            state = StoreTransactionState::Failed;
            error = "cancelled";
            break;
        case StoreAnswerKind::Refunded: state = StoreTransactionState::Refunded; break;
        // Buy needs no case: it keeps the initial values, purchased and successfully verified.
        default: break;
    }
    // A refund adds no row. It changes the product's earlier sales, so IsPurchased and a later
    // restore no longer find them.
    if (state == StoreTransactionState::Refunded) account_.Revoke(productId);
    StoredTransaction stored;
    stored.product = productId;
    stored.state = state;
    stored.verification = verification;
    stored.error = error;
    // A sale is kept before it is delivered: a stop from here on delivers it again at the next launch.
    // Answers with nothing to grant are delivered once and not kept.
    if (state == StoreTransactionState::Purchased && verification != StoreVerificationState::Failed) {
        if (const std::optional<std::string> id = account_.AddTransaction(productId, state, verification, error)) {
            // FinishTransaction later needs this id to find the row.
            stored.id = *id;
        } else {
            // Nothing kept, nothing sold.
            stored.state = StoreTransactionState::Failed;
            stored.error = "store unavailable";
        }
    }
    p.kind = Pending::Kind::Transaction;
    p.transaction = ToTransaction(stored);
    Schedule(std::move(p), answer.delaySeconds);
}

StoreTransaction LocalStore::ToTransaction(const StoredTransaction& stored) const {
    StoreTransaction t;
    t.transactionId = stored.id;
    t.productIdentifier = stored.product;
    t.state = stored.state;
    t.verificationState = stored.verification;
    t.error = stored.error;
    // Only a kept sale has an id, so failed and refunded answers carry no purchase data or
    // receipt. A sale with id "1a2b3c4d-5" gets the receipt "local-store:1a2b3c4d-5".
    if (!stored.id.empty()) {
        t.purchaseData = nlohmann::json{{"orderId", stored.id}, {"productId", stored.product}, {"account", account_.id()}}.dump();
        t.receipt = "local-store:" + stored.id;
    }
    return t;
}

void LocalStore::Schedule(Pending pending, double delay) {
    // The same clock that Poll compares with: a delay of 1.5 asked for at 10.0 is due at 11.5. A
    // delay of 0 still waits for the next Poll.
    pending.due = Time::unscaledTime() + delay;
    pending_.push_back(std::move(pending));
}

// The pointer passed to the handler is good only during the call, because the transaction belongs
// to the caller's local data.
void LocalStore::Deliver(const StoreTransaction& t) {
    HL_TRACE("purchase", {{"action", "delivered"}, {"product", t.productIdentifier}, {"state", std::string(ToString(t.state))},
                          {"verification", std::string(ToString(t.verificationState))}});
    // Unfinished until the game says it has stored the grant: a grant that failed comes again.
    if (onDidFinishTransaction) onDidFinishTransaction(&t);
}

void LocalStore::FinishTransaction(const StoreTransaction& t) {
    // An empty id belongs to an answer that was never kept, so there is no row to mark.
    if (!t.transactionId.empty() && account_.MarkFinished(t.transactionId))
        HL_TRACE("purchase", {{"action", "finished"}, {"product", t.productIdentifier}});
}

// The purchases are read when Poll handles the entry, not here, so a sale or refund made during
// the delay is taken into account.
void LocalStore::RestorePurchases() {
    HL_TRACE("purchase", {{"action", "restore_request"}});
    Pending p;
    p.kind = Pending::Kind::Restore;
    if (!account_.isOpen()) p.error = "store unavailable";
    Schedule(std::move(p), settings_.answer.delaySeconds);
}

void LocalStore::DeliverUnfinished() {
    std::vector<StoredTransaction> list;
    // Emptied before the first handler runs, so a second call, even from inside a handler,
    // delivers nothing twice. The rows stay unfinished in the account until FinishTransaction.
    list.swap(unfinished_);
    for (const StoredTransaction& stored : list) {
        LogInfo("Store: delivering again the unfinished transaction of {}.", stored.product);
        HL_TRACE("purchase", {{"action", "redeliver"}, {"product", stored.product}});
        Deliver(ToTransaction(stored));
    }
}

// Entries that handlers add while this runs wait for the next Poll, even with no delay. Due
// entries go out in the order they were requested, not by due time: one due at 5.0 comes before a
// later request due at 4.0 if both are found at 6.0.
void LocalStore::Poll() {
    if (pending_.empty()) return;
    const double now = Time::unscaledTime();
    // Handlers may start new requests: take the due ones out first, in the order they were made.
    std::vector<Pending> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // The small tolerance keeps a rounding difference in the sum of time and delay from
        // holding an entry back until another Poll.
        if (it->due <= now + 1e-9) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& p : due) {
        switch (p.kind) {
            case Pending::Kind::Products: {
                // A failed request leaves the products loaded earlier in place, so GetProduct goes
                // on answering from them.
                if (p.error.empty()) {
                    products_ = BuildProducts();
                    productsLoaded_ = true;
                }
                HL_TRACE("purchase", {{"action", "products"}, {"count", products_.size()}, {"error", p.error}});
                if (onDidFinishProductsRequest) onDidFinishProductsRequest(p.error.empty() ? &products_ : nullptr, p.error);
                break;
            }
            case Pending::Kind::Transaction: Deliver(*p.transaction); break;
            case Pending::Kind::NoTransaction:
                HL_TRACE("purchase", {{"action", "delivered"}, {"state", "none"}});
                if (onDidFinishTransaction) onDidFinishTransaction(nullptr);
                break;
            case Pending::Kind::Restore: {
                std::vector<StoreTransaction> restored;
                if (p.error.empty()) {
                    for (const StoredTransaction& s : account_.Purchases()) {
                        const StoreCatalogueProduct* product = settings_.Find(s.product);
                        // A product that has left the catalogue is not skipped, since nothing
                        // marks it as consumable any more.
                        if (product && product->consumable) continue;  // consumables are used up
                        StoreTransaction t = ToTransaction(s);
                        // Only the copy handed to the game says restored; the account's row stays
                        // purchased.
                        t.state = StoreTransactionState::Restored;
                        restored.push_back(std::move(t));
                    }
                }
                HL_TRACE("purchase", {{"action", "restored"}, {"count", restored.size()}, {"error", p.error}});
                if (onDidFinishRestoringPurchases)
                    onDidFinishRestoringPurchases(p.error.empty() ? &restored : nullptr, p.error);
                break;
            }
        }
    }
}

// ---- the confirmation sheet ----

Vector2 LocalStore::CanvasSizeNow() { return CanvasSizeFor(Screen::width(), Screen::height()); }

// Places the sheet at the bottom centre, with y counted upwards. A canvas 1080 wide gives a sheet
// 1000 wide at x = 40, with rows 880 wide from x = 100. Drawing, hit tests and ControlScreenPoint
// all use this, so they agree on where the buttons are.
LocalStore::Layout LocalStore::LayoutFor(Vector2 canvas) {
    Layout l;
    l.dim = {0, 0, canvas.x, canvas.y};
    const float w = std::min(canvas.x, SheetMaxWidth);
    const float x = (canvas.x - w) * 0.5f;
    const float pad = 60.0f;
    l.sheet = {x, 0, w, SheetHeight};
    l.title = {x + pad, 620, w - 2 * pad, 90};
    l.product = {x + pad, 500, w - 2 * pad, 100};
    l.price = {x + pad, 390, w - 2 * pad, 100};
    l.buy = {x + pad, 220, w - 2 * pad, ButtonHeight};
    l.cancel = {x + pad, 60, w - 2 * pad, ButtonHeight};
    return l;
}

void LocalStore::DrawSheet(CanvasDrawList& list, Vector2 canvasSize) const {
    if (!sheet_) return;
    const Layout l = LayoutFor(canvasSize);
    const Font* font = Font::Default().get();
    TextStyle centred;
    centred.align = TextAlign::MiddleCenter;
    centred.bestFit = true;
    // Later entries cover earlier ones: first the dimmed game, then the sheet, then its texts and
    // buttons.
    list.AddImage(nullptr, l.dim, Color(0, 0, 0, 0.55f));
    list.AddImage(nullptr, l.sheet, Color(0.97f, 0.97f, 0.98f, 1));
    // Without a default font the panel and buttons are still drawn, only without text.
    if (font) {
        list.AddText(font, settings_.sheetTitle, l.title, 48, Color(0.35f, 0.35f, 0.4f, 1), centred);
        list.AddText(font, sheet_->title, l.product, 64, Color(0.1f, 0.1f, 0.12f, 1), centred);
        list.AddText(font, sheet_->price, l.price, 72, Color(0.1f, 0.1f, 0.12f, 1), centred);
    }
    list.AddImage(nullptr, l.buy, sheet_->pressed == 0 ? Color(0.05f, 0.35f, 0.8f, 1) : Color(0.1f, 0.45f, 0.95f, 1));
    list.AddImage(nullptr, l.cancel, sheet_->pressed == 1 ? Color(0.75f, 0.75f, 0.78f, 1) : Color(0.86f, 0.86f, 0.89f, 1));
    if (font) {
        list.AddText(font, settings_.buyText, l.buy, 56, Color::White(), centred);
        list.AddText(font, settings_.cancelText, l.cancel, 56, Color(0.1f, 0.1f, 0.12f, 1), centred);
    }
}

bool LocalStore::ControlScreenPoint(std::string_view path, float& x, float& y) const {
    if (!sheet_ || Screen::height() <= 0) return false;
    const Layout l = LayoutFor(CanvasSizeNow());
    const Rect* r = path == "Store/Buy Btn" ? &l.buy : path == "Store/Cancel Btn" ? &l.cancel : nullptr;
    if (!r) return false;
    // One scale, taken from the height, serves both axes. With a canvas 1920 high on a screen 960
    // high it is 0.5, so Cancel's centre at y = 60 + 65 = 125 lands at 62.5.
    const float scale = static_cast<float>(Screen::height()) / CanvasSizeNow().y;
    x = r->Center().x * scale;
    y = r->Center().y * scale;
    return true;
}

// Returns true when the event is kept from the game. It goes on working after the sheet has
// closed, to take the releases of presses that began on it.
bool LocalStore::InterceptInputEvent(const InputEvent& event) {
    if (event.type == InputEventType::KeyUp) {
        const auto held = std::find(heldKeys_.begin(), heldKeys_.end(), event.key);
        const bool taken = held != heldKeys_.end() || sheet_.has_value();
        if (held != heldKeys_.end()) heldKeys_.erase(held);
        // With the sheet gone this only checks whether the interceptor can be removed.
        if (!sheet_) CloseSheet();
        return taken;
    }
    // Reached when a key closed the sheet while the pointer was still down.
    if (event.type == InputEventType::PointerUp && !sheet_) {
        const bool taken = pointerHeld_;
        pointerHeld_ = false;
        CloseSheet();
        return taken;
    }
    if (!sheet_) return false;
    switch (event.type) {
        case InputEventType::KeyDown:
            // Recorded once however often the key repeats, so a single release clears it. It comes
            // before AnswerSheet, because CloseSheet looks at the held keys to decide whether to
            // stay installed.
            if (std::find(heldKeys_.begin(), heldKeys_.end(), event.key) == heldKeys_.end()) heldKeys_.push_back(event.key);
            if (event.key == KeyCode::Escape) AnswerSheet(false);
            else if (event.key == KeyCode::Return) AnswerSheet(true);
            break;
        case InputEventType::PointerDown:
        case InputEventType::PointerUp: {
            const Vector2 canvas = CanvasSizeNow();
            const float toCanvas = Screen::height() > 0 ? canvas.y / static_cast<float>(Screen::height()) : 1.0f;
            const Vector2 p{event.position.x * toCanvas, event.position.y * toCanvas};
            const Layout l = LayoutFor(canvas);
            // The buttons lie inside the sheet, so they are tested first: 0 Buy, 1 Cancel, 2
            // elsewhere on the sheet, 3 outside it.
            const int under = l.buy.Contains(p) ? 0 : l.cancel.Contains(p) ? 1 : l.sheet.Contains(p) ? 2 : 3;
            // Set before any answer: CloseSheet would otherwise still see the pointer as held and
            // keep the interceptor after the final release.
            pointerHeld_ = event.type == InputEventType::PointerDown;
            if (event.type == InputEventType::PointerDown) {
                // A press only marks the area; the answer comes on release over the same one.
                // Pressing Buy and letting go over Cancel answers nothing. The release of a press
                // made before the sheet opened finds -1 here and is ignored too.
                sheet_->pressed = under;
            } else if (under == sheet_->pressed && under == 0) {
                AnswerSheet(true);
            } else if (under == sheet_->pressed && (under == 1 || under == 3)) {
                AnswerSheet(false);  // Cancel, or a tap outside the sheet
            } else {
                sheet_->pressed = -1;
            }
            break;
        }
        default: break;
    }
    return true;  // modal: nothing reaches the game while it is open
}

}  // namespace hl
