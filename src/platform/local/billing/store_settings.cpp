/*
 * Builds the store's settings from JSON text, keeping what is usable and gathering the names of
 * rejected entries into one warning. Load fetches the asset, hands its text to Parse and logs what
 * Parse reports; malformed JSON comes back as a warning, not an exception. A configured answer
 * goes through ParseStoreAnswer, which splits off the delay and looks the kind up in the same
 * table that ToString reads in the other direction. Nothing is remembered between calls.
 */
#include "platform/local/billing/store_settings.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace hl {

namespace {

struct AnswerName {
    StoreAnswerKind kind;
    std::string_view name;
};

// Both name lookups walk this table, so a new StoreAnswerKind needs a row here: without one,
// ToString gives "ask" for it and no text parses to it.
constexpr AnswerName AnswerNames[] = {
    {StoreAnswerKind::Ask, "ask"},
    {StoreAnswerKind::Buy, "buy"},
    {StoreAnswerKind::NotChecked, "not-checked"},
    {StoreAnswerKind::VerificationFailed, "verification-failed"},
    {StoreAnswerKind::Failed, "failed"},
    {StoreAnswerKind::Cancelled, "cancelled"},
    {StoreAnswerKind::Refunded, "refunded"},
    {StoreAnswerKind::NoTransaction, "no-transaction"},
};

// In seconds; the limit itself is still accepted, both for an answer's delay and for
// productsDelay.
constexpr double MaxAnswerDelay = 600;

}  // namespace

std::string_view ToString(StoreAnswerKind kind) {
    for (const auto& a : AnswerNames)
        if (a.kind == kind) return a.name;
    return "ask";
}

std::optional<StoreAnswerKind> ParseStoreAnswerKind(std::string_view name) {
    for (const auto& a : AnswerNames)
        if (a.name == name) return a.kind;
    return std::nullopt;
}

std::optional<StoreAnswer> ParseStoreAnswer(std::string_view text) {
    StoreAnswer answer;
    const auto at = text.find('@');
    const auto kind = ParseStoreAnswerKind(text.substr(0, at));
    if (!kind) return std::nullopt;
    answer.kind = *kind;
    if (at != std::string_view::npos) {
        const std::string_view number = text.substr(at + 1);
        double seconds = -1;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
        // The end check refuses trailing characters, as in "buy@2s"; "buy@" fails in from_chars
        // itself. Writing !(seconds >= 0) instead of seconds < 0 also turns away NaN, which
        // from_chars can read.
        if (ec != std::errc() || end != number.data() + number.size() || !(seconds >= 0) || seconds > MaxAnswerDelay)
            return std::nullopt;
        answer.delaySeconds = seconds;
    }
    return answer;
}

// The pointer refers into products, so it holds only until that vector changes or the settings
// object is gone.
const StoreCatalogueProduct* StoreSettings::Find(std::string_view id) const {
    for (const auto& p : products)
        if (p.id == id) return &p;
    return nullptr;
}

StoreSettings StoreSettings::Parse(const std::string& text, std::string& warning) {
    StoreSettings s;
    warning.clear();
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception. Since j is const, operator[] cannot add a missing key, so contains has to be
    // asked first.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        warning = "Settings/Store is not a JSON object; the store sells nothing.";
        return s;
    }
    std::vector<std::string> bad;
    if (j.contains("products") && j["products"].is_array()) {
        for (const auto& p : j["products"]) {
            StoreCatalogueProduct product;
            const bool ok = p.is_object() && p.contains("id") && p["id"].is_string() && p.contains("kind") &&
                            p["kind"].is_string() && p.contains("prices") && p["prices"].is_object();
            const std::string kind = ok ? p["kind"].get<std::string>() : "";
            if (!ok || (kind != "consumable" && kind != "non-consumable")) {
                bad.push_back("products[]");
                continue;
            }
            product.id = p["id"].get<std::string>();
            product.consumable = kind == "consumable";
            product.title = p.contains("title") && p["title"].is_string() ? p["title"].get<std::string>() : product.id;
            // For a product "gems" with prices {"EUR": 1.99, "EURO": 2}, EUR is kept and
            // "gems.prices.EURO" is reported. An amount of 0 is valid.
            for (const auto& [code, amount] : p["prices"].items()) {
                if (code.size() == 3 && amount.is_number() && amount.get<double>() >= 0)
                    product.prices[code] = amount.get<double>();
                else
                    bad.push_back(product.id + ".prices." + code);
            }
            // A product needs at least one usable price. It is not in s.products yet, so Find sees
            // only earlier entries, and the first product with a given id wins.
            if (product.prices.empty() || s.Find(product.id)) {
                bad.push_back(product.id);
                continue;
            }
            s.products.push_back(std::move(product));
        }
    } else {
        bad.push_back("products (missing)");
    }
    if (j.contains("currency")) {
        if (j["currency"].is_string() && (j["currency"].get<std::string>().empty() || j["currency"].get<std::string>().size() == 3))
            s.currency = j["currency"].get<std::string>();
        else
            bad.push_back("currency");
    }
    if (j.contains("productsDelay")) {
        if (j["productsDelay"].is_number() && j["productsDelay"].get<double>() >= 0 && j["productsDelay"].get<double>() <= MaxAnswerDelay)
            s.productsDelaySeconds = j["productsDelay"].get<double>();
        else
            bad.push_back("productsDelay");
    }
    if (j.contains("answer")) {
        const auto answer = j["answer"].is_string() ? ParseStoreAnswer(j["answer"].get<std::string>()) : std::nullopt;
        if (answer) s.answer = *answer;
        else bad.push_back("answer");
    }
    if (j.contains("sheet") && j["sheet"].is_object()) {
        const auto& sheet = j["sheet"];
        // A missing key leaves the default text alone, while an empty string in the file does
        // replace it.
        auto text = [&](const char* key, std::string& out) {
            if (!sheet.contains(key)) return;
            if (sheet[key].is_string()) out = sheet[key].get<std::string>();
            else bad.push_back(std::string("sheet.") + key);
        };
        text("title", s.sheetTitle);
        text("buy", s.buyText);
        text("cancel", s.cancelText);
    }
    if (!bad.empty()) {
        warning = "Settings/Store: bad or missing entries are left out or keep their defaults: ";
        for (std::size_t i = 0; i < bad.size(); ++i) warning += (i ? ", " : "") + bad[i];
        warning += ".";
    }
    return s;
}

StoreSettings StoreSettings::Load() {
    auto asset = Resources::Load<TextAsset>("Settings/Store");
    if (!asset) {
        LogError("Settings/Store is missing; the store sells nothing.");
        return {};
    }
    std::string warning;
    StoreSettings s = Parse(asset->text, warning);
    if (!warning.empty()) LogWarning("{}", warning);
    return s;
}

}  // namespace hl
