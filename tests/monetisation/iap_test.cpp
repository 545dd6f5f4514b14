// Purchases: the grant and failure rules of the purchase manager against a billing double, the local
// store (answers, account, restore, redelivery, the sheet) and a kill test at random moments.
#include <chrono>
#include <fstream>
#include <random>

#include <sqlite3.h>

#include "../game/spine_fixture.h"
#include "monetisation/ks_iap_manager.h"
#include "platform/local/billing/local_store.h"
#include "platform/localization.h"
#include "platform/obscured.h"
#include "services/ks_analytics_manager.h"
#include "support/kill_at_random.h"
#include "support/small_disk.h"
#include "ui/ks_ui_common.h"

namespace game::test {
namespace {

using hl::StoreTransaction;
using hl::StoreTransactionState;
using hl::StoreVerificationState;

// Records what the purchase manager asks for and answers nothing by itself. The tests deliver
// transactions by calling the manager's handlers directly, so asking and granting can be checked
// apart.
class FakeBilling : public hl::BillingService {
public:
    std::vector<hl::StoreProduct> products;
    // Stands for the store connection. While it is false no product is found, even though the list
    // is filled.
    bool loaded = false;
    std::vector<std::string> purchases;
    int restores = 0;
    bool noAdsOwned = false;

    void RequestProducts() override {}
    // The pointer leads into the products vector, so it is valid only until that vector is
    // changed.
    const hl::StoreProduct* GetProduct(std::string_view id) const override {
        if (!loaded) return nullptr;
        for (const auto& p : products)
            if (p.identifier == id) return &p;
        return nullptr;
    }
    bool IsPurchased(std::string_view id) const override { return noAdsOwned && id == KSIAPManager::ProductID_NoADs; }
    void Purchase(std::string_view id) override { purchases.emplace_back(id); }
    void RestorePurchases() override { ++restores; }
    void DeliverUnfinished() override {}
};

// Fills the four fields that decide a grant and leaves the rest at their defaults. Verification
// defaults to Success so that a test names it only when it matters.
StoreTransaction Tx(std::string id, std::string_view product, StoreTransactionState state,
                    StoreVerificationState verification = StoreVerificationState::Success) {
    StoreTransaction t;
    t.transactionId = std::move(id);
    t.productIdentifier = std::string(product);
    t.state = state;
    t.verificationState = verification;
    return t;
}

class IAPTest : public SpineTest {
protected:
    // Launch is left to the tests, because some of them set up state first. The billing double is
    // current before any launch, so the manager finds it during start-up. Only two products are
    // listed; a coin pack outside the list can still be granted, as the restore test shows with
    // Coin01.
    void SetUp() override {
        SpineTest::SetUp();
        billing.products = {{"skylet.coin03", "$2.99", 2.99, "USD", true}, {"skylet.noads", "$1.99", 1.99, "USD", false}};
        hl::BillingService::SetCurrent(&billing);
    }
    void TearDown() override {
        SpineTest::TearDown();
        hl::BillingService::SetCurrent(nullptr);
    }
    static KSIAPManager& iap() { return *KSIAPManager::Instance; }
    // An absent, hidden or empty dialog gives the same empty string, so a test can state that
    // nothing was said by comparing with "".
    static std::string DialogMessage() {
        auto* d = KSUIDialogPanel::Instance;
        return d && d->isShown() && d->messageText ? d->messageText->GetText() : std::string();
    }
    static std::string Term(std::string_view t) { return hl::Localization::GetTerm(t); }
    FakeBilling billing;
};

// An analytics back-end that refuses every purchase record.
struct RefusingAnalytics final : KSAnalyticsBackend {
    // The return value takes part in the grant: a refusal here makes the purchase fail with the
    // unknown-issue dialog, although the store reported success.
    bool BuyIAPProduct(std::string_view, float, std::string_view, bool, std::string_view, std::string_view) override {
        return false;
    }
};

// The transaction id is the key of the grant. The same id delivered twice adds 4000 once, while a
// new id for the same product adds another 4000, which makes 8000 in total.
TEST_F(IAPTest, Coin03AddsFourThousandOncePerTransaction) {
    Launch();
    billing.loaded = true;
    const int before = data()->GetCurrCoin();
    const StoreTransaction t = Tx("a-1", KSIAPManager::ProductID_Coin03, StoreTransactionState::Purchased);
    iap().OnDidFinishTransaction(&t);
    EXPECT_EQ(data()->GetCurrCoin(), before + 4000);
    iap().OnDidFinishTransaction(&t);  // delivered again after a stop
    EXPECT_EQ(data()->GetCurrCoin(), before + 4000);
    EXPECT_TRUE(KSIAPManager::WasGranted("a-1"));
    const StoreTransaction second = Tx("a-2", KSIAPManager::ProductID_Coin03, StoreTransactionState::Purchased);
    iap().OnDidFinishTransaction(&second);
    EXPECT_EQ(data()->GetCurrCoin(), before + 8000);
    // The grant record is kept with the coins: a new launch still knows both.
    Quit();
    Launch();
    EXPECT_EQ(data()->GetCurrCoin(), before + 8000);
    EXPECT_TRUE(KSIAPManager::WasGranted("a-2"));
}

// Each failing row differs from a good purchase in one respect, so a wrong result points at one
// rule. NotChecked is the exception among the verification states: it grants, and only Failed
// refuses.
TEST_F(IAPTest, FailedTransactionsShowTheirDialogAndGrantNothing) {
    struct Case {
        const char* name;
        // When set, the handler gets a null pointer and the row's other values go unused.
        bool null;
        StoreTransactionState state;
        StoreVerificationState verification;
        bool analyticsRefuses;
        std::string_view message;  // empty: granted
    };
    const Case cases[] = {
        {"no transaction", true, StoreTransactionState::Purchased, StoreVerificationState::Success, false, KSIAPManager::strUnknownIssueTerm},
        {"restored state at purchase", false, StoreTransactionState::Restored, StoreVerificationState::Success, false, KSIAPManager::strTryLaterTerm},
        {"failed", false, StoreTransactionState::Failed, StoreVerificationState::Success, false, KSIAPManager::strTryLaterTerm},
        {"refunded", false, StoreTransactionState::Refunded, StoreVerificationState::Success, false, KSIAPManager::strTryLaterTerm},
        {"verification failed", false, StoreTransactionState::Purchased, StoreVerificationState::Failed, false, KSIAPManager::strTryLaterTerm},
        {"analytics refuses", false, StoreTransactionState::Purchased, StoreVerificationState::Success, true, KSIAPManager::strUnknownIssueTerm},
        {"not checked still grants", false, StoreTransactionState::Purchased, StoreVerificationState::NotChecked, false, {}},
    };
    Launch();
    billing.loaded = true;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The back-ends are replaced for every row, so that a refusing one does not stay on for
        // the next. The plain base class serves as the one that accepts.
        auto& backEnds = KSAnalyticsManager::Instance->lAnalytics;
        backEnds.clear();
        if (c.analyticsRefuses) backEnds.push_back(std::make_unique<RefusingAnalytics>());
        else backEnds.push_back(std::make_unique<KSAnalyticsBackend>());
        // The dialog of the row before has to go first, or its text could satisfy this row or
        // spoil the granted one, which expects none.
        if (KSUIDialogPanel::Instance->isShown()) KSUIDialogPanel::Instance->Hide(true);
        const int before = data()->GetCurrCoin();
        // Ids run from f-0 to f-6. With a repeated id, a grant could be skipped as already paid
        // and the last row would fail for the wrong reason.
        const StoreTransaction t = Tx("f-" + std::to_string(n++), KSIAPManager::ProductID_Coin03, c.state, c.verification);
        iap().OnDidFinishTransaction(c.null ? nullptr : &t);
        if (c.message.empty()) {
            EXPECT_EQ(data()->GetCurrCoin(), before + 4000);
            EXPECT_EQ(DialogMessage(), "");
        } else {
            EXPECT_EQ(data()->GetCurrCoin(), before);
            EXPECT_EQ(DialogMessage(), Term(c.message));
            EXPECT_EQ(KSUIDialogPanel::Instance->titleText->GetText(), Term(KSIAPManager::strFailedTitleTerm));
        }
    }
}

// A restore expects the Restored state, where a purchase expects Purchased, so the two handlers
// refuse each other's transactions. Of the four entries, one sets the remove-ads flag and one adds
// 1000 coins; the unknown product is logged and does not stop the rest.
TEST_F(IAPTest, RestoreGrantsRestoredTransactionsAndSaysWhenThereAreNone) {
    Launch();
    const int before = data()->GetCurrCoin();
    const std::vector<StoreTransaction> restored = {
        Tx("r-1", KSIAPManager::ProductID_NoADs, StoreTransactionState::Restored),
        Tx("r-2", KSIAPManager::ProductID_Coin01, StoreTransactionState::Restored),
        Tx("r-3", "skylet.unknown", StoreTransactionState::Restored),
        Tx("r-4", KSIAPManager::ProductID_Coin06, StoreTransactionState::Purchased),  // not the expected state
    };
    // The error text comes along with a usable list and must be ignored: no dialog may open.
    iap().OnDidFinishRestoringPurchases(&restored, "late answer");
    EXPECT_TRUE(data()->HasBuyIAPNOADS());
    EXPECT_EQ(data()->GetCurrCoin(), before + 1000);
    EXPECT_TRUE(Logged("skylet.unknown"));
    EXPECT_EQ(DialogMessage(), "");

    // An empty list is a valid answer with nothing in it, and the player is told so instead of
    // being left waiting.
    const std::vector<StoreTransaction> none;
    iap().OnDidFinishRestoringPurchases(&none, "");
    EXPECT_EQ(DialogMessage(), Term(KSIAPManager::strFailedRestoreTerm));
    EXPECT_EQ(data()->GetCurrCoin(), before + 1000);
}

// The same question is asked in three states of the store. The price read while it was connected
// is remembered, which is why it is still there when the connection is gone. The first answer is
// empty because nothing had been remembered yet.
TEST_F(IAPTest, PricesComeFromTheStoreElseFromTheLastLaunchElseEmpty) {
    Launch();
    EXPECT_EQ(iap().GetLocalizedPrice(KSIAPManager::ProductID_Coin03), "");
    billing.loaded = true;
    EXPECT_EQ(iap().GetLocalizedPrice(KSIAPManager::ProductID_Coin03), "$2.99");
    billing.loaded = false;  // the next launch has no store connection
    EXPECT_EQ(iap().GetLocalizedPrice(KSIAPManager::ProductID_Coin03), "$2.99");
    // A stored price of the wrong type gives nothing, with a log line.
    hl::Preferences::SetInt(KSIAPManager::ProductID_Coin01, 7);
    // Cleared so that the count below covers this one lookup.
    sink->lines.clear();
    EXPECT_EQ(iap().GetLocalizedPrice(KSIAPManager::ProductID_Coin01), "");
    EXPECT_EQ(sink->lines.size(), 1u);
}

// The first call goes to billing. Once the store reports the product as owned, the manager grants
// it directly and opens a dialog, and the list of purchases stays at one entry.
TEST_F(IAPTest, BuyingRemoveAdsAgainSaysSoAndGrantsAtOnce) {
    Launch();
    iap().BuyNoADs();
    EXPECT_EQ(billing.purchases, std::vector<std::string>{"skylet.noads"});
    billing.noAdsOwned = true;
    iap().BuyNoADs();
    EXPECT_EQ(billing.purchases.size(), 1u);
    EXPECT_EQ(DialogMessage(), Term(KSIAPManager::strRemoveAdsTerm));
    EXPECT_TRUE(data()->HasBuyIAPNOADS());
    // An id that is not a coin pack buys nothing.
    iap().BuyCounsumableItem("skylet.gems");
    EXPECT_EQ(billing.purchases.size(), 1u);
    EXPECT_TRUE(Logged("skylet.gems"));
}

// Remove-ads is granted again although its id is already on record, since setting a flag twice
// does no harm. Coins do follow the record: c-1 appears twice in one list and adds 1000, not 2000.
TEST_F(IAPTest, RestoreBringsRemoveAdsBackWhenTheSaveLostItsFlagButCoinsOnlyOnce) {
    Launch();
    const StoreTransaction bought = Tx("n-1", KSIAPManager::ProductID_NoADs, StoreTransactionState::Purchased);
    iap().OnDidFinishTransaction(&bought);
    ASSERT_TRUE(KSIAPManager::WasGranted("n-1"));
    Quit();
    // The save lost its flag; the grant record beside the coins survived.
    ASSERT_TRUE(hl::SaveFile::DeleteKey(KSDataManager::strBuyIAPNOADS));
    Launch();
    ASSERT_FALSE(data()->HasBuyIAPNOADS());
    const int before = data()->GetCurrCoin();
    const std::vector<StoreTransaction> restored = {
        Tx("n-1", KSIAPManager::ProductID_NoADs, StoreTransactionState::Restored),
        Tx("c-1", KSIAPManager::ProductID_Coin01, StoreTransactionState::Restored),
        Tx("c-1", KSIAPManager::ProductID_Coin01, StoreTransactionState::Restored),
    };
    iap().OnDidFinishRestoringPurchases(&restored, "");
    EXPECT_TRUE(data()->HasBuyIAPNOADS());
    EXPECT_EQ(data()->GetCurrCoin(), before + 1000);
}

// A cancel shows the same dialog as a failure; its words must be true for both, in every language.
TEST_F(IAPTest, ACancelledPurchaseIsNotToldTheStoreIsDown) {
    Launch();
    // The id is empty because a cancelled purchase was not kept by the store. The manager must
    // deal with such a transaction without using the id.
    StoreTransaction cancelled = Tx("", KSIAPManager::ProductID_Coin03, StoreTransactionState::Failed);
    cancelled.error = "cancelled";
    // One phrase for each of the ten languages. Every message is searched for all of them, so no
    // row has to be matched to its language.
    const char* storeIsDown[] = {"not available", "사용할 수 없", "利用できません", "无法使用", "no está disponible",
                                 "indisponible", "nicht verfügbar", "não está disponível", "недоступ",
                                 "non è disponibile"};
    // Adding a language stops the test here, as a reminder that the phrases above need one more.
    ASSERT_EQ(hl::Localization::languages().size(), 10u);
    // Kept as a copy, since the loop changes the current language and the old one is put back at
    // the end.
    const std::string shownIn = hl::Localization::currentLanguage();
    for (const auto& language : hl::Localization::languages()) {
        SCOPED_TRACE(language.name);
        ASSERT_TRUE(hl::Localization::SetCurrentLanguage(language.name));
        iap().OnDidFinishTransaction(&cancelled);
        const std::string message = DialogMessage();
        EXPECT_EQ(message, Term(KSIAPManager::strTryLaterTerm));
        // A message equal to its own key would mean that the language lacks a text for it.
        EXPECT_NE(message, std::string(KSIAPManager::strTryLaterTerm)) << "no text for the term";
        for (const char* words : storeIsDown) EXPECT_EQ(message.find(words), std::string::npos) << words;
        KSUIDialogPanel::Instance->Hide(true);
    }
    hl::Localization::SetCurrentLanguage(shownIn);
}

// ---- the local store ----

TEST(StoreAnswerTest, ParsesKindsAndDelays) {
    struct Case {
        const char* text;
        bool ok;
        hl::StoreAnswerKind kind;
        double delay;
    };
    const Case cases[] = {
        {"ask", true, hl::StoreAnswerKind::Ask, 0},
        {"buy", true, hl::StoreAnswerKind::Buy, 0},
        {"not-checked@2.5", true, hl::StoreAnswerKind::NotChecked, 2.5},
        {"verification-failed", true, hl::StoreAnswerKind::VerificationFailed, 0},
        {"no-transaction@0", true, hl::StoreAnswerKind::NoTransaction, 0},
        {"refunded@600", true, hl::StoreAnswerKind::Refunded, 600},
        {"refunded@601", false, {}, 0},
        {"cancelled@-1", false, {}, 0},
        {"buy@", false, {}, 0},
        {"buy@3s", false, {}, 0},
        {"Buy", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto a = hl::ParseStoreAnswer(c.text);
        ASSERT_EQ(a.has_value(), c.ok);
        // A rejected text has no value, so reading the kind or the delay below would be undefined.
        if (!c.ok) continue;
        EXPECT_EQ(a->kind, c.kind);
        EXPECT_DOUBLE_EQ(a->delaySeconds, c.delay);
    }
}

// The locale decides the placing and the separators, the currency decides the decimals: 1200 won
// has none, and German puts a no-break space before the euro sign. A currency code that is not
// three letters gives an empty text.
TEST(StorePriceTest, IcuFormatsInTheAccountsCurrencyAndLocale) {
    EXPECT_EQ(hl::FormatStorePrice(0.99, "USD", "en_US"), "$0.99");
    EXPECT_EQ(hl::FormatStorePrice(1200, "KRW", "ko_KR"), "₩1,200");
    EXPECT_EQ(hl::FormatStorePrice(2.99, "EUR", "de_DE"), "2,99\u00a0€");
    EXPECT_EQ(hl::FormatStorePrice(2.99, "EUR", "en_US"), "€2.99");
    EXPECT_EQ(hl::FormatStorePrice(1, "US", "en_US"), "");
    EXPECT_EQ(hl::CurrencyOfLocale("ja_JP"), "JPY");
    EXPECT_EQ(hl::CurrencyOfLocale("en"), "USD");
    // The account folder lies beside the data folder and not in it, and a trailing slash must lead
    // to the same place.
    EXPECT_EQ(hl::DefaultStoreFolder("/a/b/data"), std::filesystem::path("/a/b/data-store"));
    EXPECT_EQ(hl::DefaultStoreFolder("/a/b/data/"), std::filesystem::path("/a/b/data-store"));
}

class LocalStoreTest : public SpineTest {
protected:
    // An engine is created without launching the game. It supplies the clock that delayed answers
    // run on, and the tests advance it frame by frame.
    void SetUp() override {
        SpineTest::SetUp();
        storeDir = dir / "account";
        engine = std::make_unique<hl::Engine>();
    }
    // Every call opens the same folder, so a second store made in one test stands for the next
    // launch with the same account. The delay is 0, but the answer still waits for Poll.
    std::unique_ptr<hl::LocalStore> Make(hl::StoreAnswerKind answer, std::string currency = "EUR") {
        hl::LocalStoreOptions o;
        o.folder = storeDir;
        o.answer = hl::StoreAnswer{answer, 0};
        o.currency = std::move(currency);
        auto store = std::make_unique<hl::LocalStore>(o, hl::StoreSettings::Load());
        // Takes every delivery as the game does when it has stored the grant.
        store->onDidFinishTransaction = [this, s = store.get()](const StoreTransaction* t) {
            delivered.push_back(t ? *t : StoreTransaction{});
            // A null delivery is recorded as a default transaction marked "null", so that it can
            // be compared like any other.
            if (!t) delivered.back().error = "null";
            // Leaving out this call models a game that could not save what it granted: the sale
            // stays unfinished in the account.
            if (t && finishDeliveries) s->FinishTransaction(*t);
        };
        store->onDidFinishRestoringPurchases = [this](const std::vector<StoreTransaction>* list, const std::string& e) {
            restored = list ? *list : std::vector<StoreTransaction>{};
            restoreError = e;
        };
        return store;
    }
    std::filesystem::path storeDir;
    bool finishDeliveries = true;
    std::vector<StoreTransaction> delivered;
    std::vector<StoreTransaction> restored;
    std::string restoreError;
};

// Ties each answer of the local store to the state, verification and error that the purchase
// manager decides on. NoTransaction delivers a null pointer, so that row expects the defaults of
// an empty transaction.
TEST_F(LocalStoreTest, AnswersBecomeTheTransactionsThePurchaseManagerExpects) {
    struct Case {
        hl::StoreAnswerKind answer;
        StoreTransactionState state;
        StoreVerificationState verification;
        const char* error;
    };
    const Case cases[] = {
        {hl::StoreAnswerKind::Buy, StoreTransactionState::Purchased, StoreVerificationState::Success, ""},
        {hl::StoreAnswerKind::NotChecked, StoreTransactionState::Purchased, StoreVerificationState::NotChecked, ""},
        {hl::StoreAnswerKind::VerificationFailed, StoreTransactionState::Purchased, StoreVerificationState::Failed, ""},
        {hl::StoreAnswerKind::Failed, StoreTransactionState::Failed, StoreVerificationState::Success, "payment failed"},
        {hl::StoreAnswerKind::Cancelled, StoreTransactionState::Failed, StoreVerificationState::Success, "cancelled"},
        {hl::StoreAnswerKind::Refunded, StoreTransactionState::Refunded, StoreVerificationState::Success, ""},
        {hl::StoreAnswerKind::NoTransaction, StoreTransactionState::Failed, StoreVerificationState::NotChecked, "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(hl::ToString(c.answer)));
        auto store = Make(c.answer);
        delivered.clear();
        store->Purchase("skylet.coin01");
        store->Poll();
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].state, c.state);
        EXPECT_EQ(delivered[0].verificationState, c.verification);
        EXPECT_EQ(delivered[0].error, c.error);
        // Only sales are kept (and finished once the handler has returned).
        const bool sale = c.state == StoreTransactionState::Purchased && c.verification != StoreVerificationState::Failed;
        EXPECT_EQ(delivered[0].transactionId.empty(), !sale);
    }
    auto store = Make(hl::StoreAnswerKind::Buy);
    // The cast is needed because the account is handed out as const while Unfinished is not a
    // const method. The list must be empty, since the handler finished each sale above.
    EXPECT_TRUE(const_cast<hl::StoreAccount&>(store->account()).Unfinished().empty());
}

TEST_F(LocalStoreTest, ADelayedAnswerComesAfterItsSeconds) {
    hl::LocalStoreOptions o;
    // Built by hand because Make fixes the delay at 0.
    o.folder = storeDir;
    o.answer = hl::StoreAnswer{hl::StoreAnswerKind::NotChecked, 2.0};
    hl::LocalStore store(o, hl::StoreSettings::Load());
    int answers = 0;
    store.onDidFinishTransaction = [&](const StoreTransaction*) { ++answers; };
    store.Purchase("skylet.coin06");
    // 19 frames of 0.1 s reach 1.9 s, just short of the 2 s delay; the longer frame afterwards
    // takes the clock to 2.1 s.
    for (int i = 0; i < 19; ++i) {
        engine->Frame(0.1);
        store.Poll();
    }
    EXPECT_EQ(answers, 0);
    engine->Frame(0.2);
    store.Poll();
    EXPECT_EQ(answers, 1);
}

// Two ways back are compared. A restore returns what the player owns for good, here remove-ads
// alone, while an unfinished sale comes back whatever its kind, here the coin pack that nobody
// took.
TEST_F(LocalStoreTest, RestoreReturnsNonConsumablesOnlyAndUnfinishedOnesComeAgain) {
    {
        auto store = Make(hl::StoreAnswerKind::Buy);
        store->Purchase("skylet.coin06");
        store->Purchase("skylet.noads");
        store->Poll();
        // Without a handler the sale is stored but not finished, as if the game had stopped
        // between the two.
        store->onDidFinishTransaction = nullptr;  // the game stopped before it took this one
        store->Purchase("skylet.coin01");
        store->Poll();
        EXPECT_TRUE(store->IsPurchased("skylet.noads"));
        EXPECT_FALSE(store->IsPurchased("skylet.coin06"));
    }
    // JPY is asked for here, but the account was created with EUR, and the product below must
    // still be priced in EUR.
    auto store = Make(hl::StoreAnswerKind::Buy, "JPY");  // the account keeps its own currency
    store->RestorePurchases();
    store->Poll();
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0].productIdentifier, "skylet.noads");
    EXPECT_EQ(restored[0].state, StoreTransactionState::Restored);
    delivered.clear();
    // The delivery happens inside this call, with no Poll in between.
    store->DeliverUnfinished();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].productIdentifier, "skylet.coin01");
    store->RequestProducts();
    // Products arrive after a delay of the store's own, so the clock has to move before Poll can
    // hand them over.
    engine->Frame(1.0);
    store->Poll();
    ASSERT_NE(store->GetProduct("skylet.coin01"), nullptr);
    EXPECT_EQ(store->GetProduct("skylet.coin01")->isoCurrencyCode, "EUR");
    EXPECT_EQ(store->GetProduct("unknown"), nullptr);
}

// The sheet stays the input interceptor until every key pressed on it has been released, even
// after it has closed. Otherwise the release of Left or Escape would reach the game without its
// press.
TEST_F(LocalStoreTest, TheSheetTakesEveryKeyAndEscapeCancels) {
    // A known screen size is needed because the sheet's controls are later found by their position
    // on the screen.
    hl::Platform().screenWidth = 1080;
    hl::Platform().screenHeight = 1920;
    auto store = Make(hl::StoreAnswerKind::Ask);
    store->Purchase("skylet.coin03");
    ASSERT_TRUE(store->sheetOpen());
    EXPECT_EQ(hl::Input::interceptor(), store.get());
    hl::InputEvent left;
    left.type = hl::InputEventType::KeyDown;
    left.key = hl::KeyCode::Left;
    hl::Input::Queue(left);
    hl::InputEvent escape = left;
    escape.key = hl::KeyCode::Escape;
    hl::Input::Queue(escape);
    EXPECT_FALSE(store->sheetOpen());
    hl::InputEvent escapeUp = escape;
    escapeUp.type = hl::InputEventType::KeyUp;
    hl::Input::Queue(escapeUp);  // the releases of keys pressed on the sheet are the sheet's too
    // Left is still held at this point, so the sheet must go on taking input although Escape has
    // already closed it.
    EXPECT_NE(hl::Input::interceptor(), nullptr);
    hl::InputEvent leftUp = left;
    leftUp.type = hl::InputEventType::KeyUp;
    hl::Input::Queue(leftUp);
    EXPECT_EQ(hl::Input::interceptor(), nullptr);
    engine->Frame(0.1);
    EXPECT_TRUE(hl::Input::events().empty());  // nothing reached the game
    store->Poll();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].error, "cancelled");

    store->Purchase("skylet.coin03");
    float x = 0, y = 0;
    // The position is asked from the sheet, so the test does not depend on its layout.
    ASSERT_TRUE(store->ControlScreenPoint("Store/Buy Btn", x, y));
    hl::InputEvent down;
    down.type = hl::InputEventType::PointerDown;
    down.position = {x, y};
    hl::InputEvent up = down;
    up.type = hl::InputEventType::PointerUp;
    hl::Input::Queue(down);
    hl::Input::Queue(up);
    store->Poll();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].state, StoreTransactionState::Purchased);
}

// The account cannot be opened, yet both requests must still be answered. A purchase left without
// an answer would keep the player waiting, so it comes back as Failed and the restore as an error
// with an empty list.
TEST_F(LocalStoreTest, ADamagedAccountFailsEveryPurchaseWithOneLine) {
    std::filesystem::create_directories(storeDir);
    {
        std::ofstream f(storeDir / "store.sqlite", std::ios::binary);
        // A file of 4096 letters has no SQLite header, so it is refused as a database.
        f << std::string(4096, 'x');
    }
    auto store = Make(hl::StoreAnswerKind::Buy);
    EXPECT_FALSE(store->account().isOpen());
    store->Purchase("skylet.noads");
    store->RestorePurchases();
    store->Poll();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].state, StoreTransactionState::Failed);
    EXPECT_EQ(restoreError, "store unavailable");
    EXPECT_TRUE(restored.empty());
    EXPECT_TRUE(Logged("store account"));
}

// The store object is destroyed at the end of the block, which closes the account. Whatever the
// second one delivers must therefore come from the file.
TEST_F(LocalStoreTest, ASaleTheGameDidNotFinishIsDeliveredAgainAtTheNextLaunch) {
    finishDeliveries = false;  // the game could not store what it paid
    {
        auto store = Make(hl::StoreAnswerKind::Buy);
        store->Purchase("skylet.coin03");
        store->Poll();
        ASSERT_EQ(delivered.size(), 1u);
    }
    finishDeliveries = true;
    delivered.clear();
    auto store = Make(hl::StoreAnswerKind::Buy);
    store->DeliverUnfinished();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].productIdentifier, "skylet.coin03");
    // Finishing the second delivery empties the list, so a third launch would get nothing.
    EXPECT_TRUE(const_cast<hl::StoreAccount&>(store->account()).Unfinished().empty());
}

// Reads raw bytes in binary mode, so that a single changed byte shows in the comparison.
std::string FileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same missing product is planted twice, so that both checks are reached. In either case the
// account must close with a single log line, and the file must stay as it was, byte for byte, so
// that its other data can still be recovered.
TEST_F(LocalStoreTest, ATransactionWithAMissingValueClosesTheAccountWithOneLineAndLeavesTheFile) {
    struct Case {
        const char* name;
        bool schemaSaysNotNull;  // then the integrity check finds the NULL; else the read does
    };
    for (const Case& c : {Case{"integrity check", true}, Case{"typed read", false}}) {
        SCOPED_TRACE(c.name);
        // Starts from an empty folder, since the file of the first round would make CREATE TABLE
        // fail.
        std::filesystem::remove_all(storeDir);
        std::filesystem::create_directories(storeDir);
        const std::filesystem::path file = storeDir / "store.sqlite";
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE account(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
                               "INSERT INTO account VALUES('id', 'abcd1234'), ('locale', 'en_US'), ('currency', 'USD');"
                               "CREATE TABLE transactions(seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT UNIQUE NOT NULL,"
                               " product TEXT, state INTEGER NOT NULL, verification INTEGER NOT NULL,"
                               " error TEXT NOT NULL DEFAULT '', finished INTEGER NOT NULL DEFAULT 0);"
                               "INSERT INTO transactions(id, product, state, verification) VALUES('abcd1234-1', NULL, 0, 1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // SQLite refuses a NULL in a column declared NOT NULL, so the row goes in while the column
        // is still loose. Rewriting the stored schema text afterwards leaves a row that breaks its
        // own table, which the integrity check can find.
        if (c.schemaSaysNotNull)
            ASSERT_EQ(sqlite3_exec(db,
                                   "PRAGMA writable_schema=ON;"
                                   "UPDATE sqlite_master SET sql=replace(sql, 'product TEXT,', 'product TEXT NOT NULL,')"
                                   " WHERE name='transactions';",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        // The database is closed before its bytes are read, so that nothing of the setup is still
        // to be written.
        sqlite3_close(db);
        const std::string before = FileBytes(file);
        sink->lines.clear();
        delivered.clear();
        auto store = Make(hl::StoreAnswerKind::Buy);
        EXPECT_FALSE(store->account().isOpen());
        ASSERT_EQ(sink->lines.size(), 1u) << ::testing::PrintToString(sink->lines);
        EXPECT_NE(sink->lines[0].find("is damaged"), std::string::npos) << sink->lines[0];
        store->Purchase("skylet.coin03");
        store->Poll();
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].state, StoreTransactionState::Failed);
        EXPECT_FALSE(store->IsPurchased("skylet.noads"));
        // The comparison comes after the store has closed the file, so a write made on closing
        // would be caught too.
        store.reset();
        EXPECT_EQ(FileBytes(file), before);
    }
}

// ---- a coin store that cannot be written ----

// Coins bought while the player's data cannot be saved are never lost: the store keeps the sale
// unfinished until a launch can store its coins, and no new purchase starts meanwhile.
TEST_F(SpineTest, ACoinPackWhoseCoinsCannotBeStoredComesAgainUntilTheyAre) {
    testsupport::SmallDisk disk(dir);
    // Lies beside the game's folder and outside the small disk, so the store can still write when
    // the game cannot.
    const std::filesystem::path storeDir = dir.string() + "-store";
    hl::LocalStoreOptions o;
    o.folder = storeDir;
    o.answer = hl::StoreAnswer{hl::StoreAnswerKind::Buy, 0};
    // The game makes its own store at launch. Configure sets the options for it, and Reset drops
    // any earlier one so that they take effect.
    hl::LocalStore::Configure(o);
    hl::LocalStore::Reset();
    // Opens the account afresh and so reads what was really stored. The 99 marks an account that
    // did not open, which neither of the expected counts, 1 and 0, can be mistaken for.
    const auto unfinished = [&] {
        hl::StoreAccount account;
        return account.Open(storeDir, "en_US", "USD") ? account.Unfinished().size() : 99u;
    };
    {
        // Paid for at an earlier launch that stopped before it could grant it.
        hl::StoreAccount account;
        // The sale is entered directly and left unfinished. The account closes with the block,
        // before the game opens it.
        ASSERT_TRUE(account.Open(storeDir, "en_US", "USD"));
        ASSERT_TRUE(account.AddTransaction("skylet.coin03", StoreTransactionState::Purchased,
                                           StoreVerificationState::Success, ""));
    }
    disk.Fill();
    Launch();
    ASSERT_TRUE(RunUntil(KSGameState::Home, 3.0));
    RunFor(1.0);
    // The coins are not shown as paid when they could not be saved, and the sale is still waiting
    // in the store.
    EXPECT_EQ(data()->GetCurrCoin(), 0);
    EXPECT_EQ(unfinished(), 1u);
    ASSERT_TRUE(KSUIDialogPanel::Instance->isShown());
    EXPECT_EQ(KSUIDialogPanel::Instance->titleText->GetText(),
              hl::Localization::GetTerm(KSDataManager::strSaveProblemTitleTerm));
    // Closed here so that the dialog checked further down must be a new one, raised by the
    // attempts to buy.
    KSUIDialogPanel::Instance->Hide(true);
    RunFor(0.5);
    // No sheet, no sale: the player is told why instead.
    KSIAPManager::Instance->BuyCounsumableItem(KSIAPManager::ProductID_Coin01);
    KSIAPManager::Instance->BuyNoADs();
    RunFor(0.5);
    ASSERT_NE(hl::LocalStore::Active(), nullptr);
    EXPECT_FALSE(hl::LocalStore::Active()->sheetOpen());
    // The one purchase is the sale prepared above; neither attempt has added another.
    EXPECT_EQ(const_cast<hl::StoreAccount&>(hl::LocalStore::Active()->account()).Purchases().size(), 1u);
    EXPECT_TRUE(KSUIDialogPanel::Instance->isShown());
    Quit();
    hl::LocalStore::Reset();

    disk.Free();
    Launch();
    RunFor(1.0);
    // With room on the disk the waiting sale is granted in full, and the check after the store is
    // closed shows that it has been finished.
    EXPECT_EQ(data()->GetCurrCoin(), 4000);
    Quit();
    hl::LocalStore::Reset();
    EXPECT_EQ(unfinished(), 0u);
    // The options are static, so they are cleared for the tests that follow. The store folder is
    // not inside the game's own, so it is removed here as well.
    hl::LocalStore::Configure({});
    std::error_code ec;
    std::filesystem::remove_all(storeDir, ec);
}

// ---- kill test ----

int PurchasedCoinPacks(const std::filesystem::path& storeDir) {
    // The count is read straight from the database, independently of the store's own code. A
    // missing file or table gives 0. The finalize call accepts a null statement, and the handle is
    // closed even after a failed open, as SQLite requires.
    sqlite3* db = nullptr;
    int count = 0;
    if (sqlite3_open_v2((storeDir / "store.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM transactions WHERE product='skylet.coin03' AND state=0", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return count;
}

TEST_F(SpineTest, PurchasesSurviveKillsAtRandomMomentsAndAreNeverGrantedTwice) {
    // A new seed for each run spreads the kills over different moments. It is put in the trace so
    // that a failing run can be repeated with the same delays.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // The delay is drawn for each round, so the kill can fall in start-up, in the middle of a sale
    // or between two sales.
    std::uniform_int_distribution<int> runMs(250, 900);
    const std::filesystem::path storeDir = dir.string() + "-store";
    int rounds = 0;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string printed = testsupport::RunAndKill(HOPLARK_BINARY_DIR "/tests/purchase_crash_main", dir,
                                                            std::chrono::milliseconds(runMs(random)), storeDir.string());
        // A child killed before it printed this word had not started its work, so the round proves
        // nothing and is not counted.
        if (printed.find("start ") == std::string::npos) continue;
        ++rounds;
        // The next launch takes what the killed one left unfinished, once start-up is over.
        hl::LocalStoreOptions o;
        o.folder = storeDir;
        o.answer = hl::StoreAnswer{hl::StoreAnswerKind::Buy, 0};
        hl::LocalStore::Configure(o);
        hl::LocalStore::Reset();
        Launch();
        RunFor(1.0);
        // Both sides add up over the rounds, because the save and the account are kept. Three
        // sales on record must mean 12000 coins: a lost sale leaves fewer and a double grant
        // leaves more.
        EXPECT_EQ(data()->GetCurrCoin(), 4000 * PurchasedCoinPacks(storeDir));
        Quit();
        hl::LocalStore::Reset();
    }
    hl::LocalStore::Configure({});
    // Guards against passing without a test, if every child was killed too early to count.
    EXPECT_GT(rounds, 0);
    std::error_code ec;
    std::filesystem::remove_all(storeDir, ec);
}

}  // namespace
}  // namespace game::test
