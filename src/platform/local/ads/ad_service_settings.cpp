/*
 * Builds the advert service's settings from JSON text, starting from built-in defaults and
 * overwriting only the values that pass a range check. Load fetches the text and logs, Parse does
 * the checking, and a small collector gathers the names of refused values so that one message can
 * list them. Unreadable text still leaves the caller with usable settings.
 */
#include "platform/local/ads/ad_service_settings.h"

#include <nlohmann/json.hpp>

#include "platform/engine.h"

namespace hl {

// These names are also the JSON keys Parse looks up. A renamed one would no longer match the file,
// and that network would keep its defaults with no warning.
const char* NameOf(AdNetworkId network) {
    switch (network) {
        case AdNetworkId::Main: return "main";
        case AdNetworkId::Alt: return "alt";
        case AdNetworkId::Video: return "video";
        default: return "none";
    }
}

const char* NameOf(AdFormatId format) {
    switch (format) {
        case AdFormatId::Banner: return "banner";
        case AdFormatId::MRec: return "mrec";
        case AdFormatId::Interstitial: return "interstitial";
        case AdFormatId::Rewarded: return "rewarded";
        default: return "none";
    }
}

// Only the promotions are set here; the other fields get their values from the initialisers in the
// struct.
AdServiceSettings AdServiceSettings::Defaults() {
    AdServiceSettings s;
    s.promotions = {{"Veltrip", "https://hoplark.example/games/veltrip"},
                    {"Orbanet", "https://hoplark.example/games/orbanet"},
                    {"Cindral", "https://hoplark.example/games/cindral"}};
    return s;
}

namespace {

struct Reader {
    std::vector<std::string> bad;

    // A number in [lo, hi]; anything else keeps `out` and is named in the warning.
    void Number(const nlohmann::json& j, const std::string& where, const char* key, double lo, double hi, double& out) {
        // Something that is not an object counts as missing too, so a file without "video" names
        // all three of its values: "video.length (missing)" and so on.
        if (!j.is_object() || !j.contains(key)) {
            bad.push_back(where + key + " (missing)");
            return;
        }
        const nlohmann::json& v = j[key];
        // The type is tested first because get<double>() throws on a string. Both bounds are
        // inclusive.
        if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi) {
            bad.push_back(where + key);
            return;
        }
        out = v.get<double>();
    }
};

}  // namespace

AdServiceSettings AdServiceSettings::Parse(const std::string& text, std::string& warning) {
    AdServiceSettings s = Defaults();
    warning.clear();
    // With exceptions off, broken text gives a discarded value instead of a throw.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        warning = "Settings/AdsService is not a JSON object; the advert service uses its defaults.";
        return s;
    }
    Reader r;
    // A null value for absent sections to refer to, so the checks below need no separate path. j
    // is const, and operator[] on a const object must not be given an absent key, hence contains()
    // before each lookup.
    const nlohmann::json none;
    const nlohmann::json& networks = j.contains("networks") ? j["networks"] : none;
    for (int n = 0; n < static_cast<int>(AdNetworkId::Count); ++n) {
        const char* netName = NameOf(static_cast<AdNetworkId>(n));
        const nlohmann::json& net = networks.is_object() && networks.contains(netName) ? networks[netName] : none;
        for (int f = 0; f < static_cast<int>(AdFormatId::Count); ++f) {
            const char* formatName = NameOf(static_cast<AdFormatId>(f));
            if (!net.is_object() || !net.contains(formatName)) continue;  // a format the network does not serve
            const nlohmann::json& b = net[formatName];
            const std::string where = std::string(netName) + "." + formatName + ".";
            AdLoadBehaviour parsed = s.load[static_cast<std::size_t>(n)][static_cast<std::size_t>(f)];
            // A count that has grown by the end shows that this format had a bad value: with
            // "fill" at 1.4, even its good latency is dropped.
            const std::size_t before = r.bad.size();
            // Equal ends are allowed: [1, 1] answers after exactly 1 second, while [2, 1] is
            // refused.
            if (b.is_object() && b.contains("latency") && b["latency"].is_array() && b["latency"].size() == 2 &&
                b["latency"][0].is_number() && b["latency"][1].is_number() && b["latency"][0].get<double>() >= 0 &&
                b["latency"][1].get<double>() >= b["latency"][0].get<double>() && b["latency"][1].get<double>() <= 600) {
                parsed.latencyMin = b["latency"][0].get<double>();
                parsed.latencyMax = b["latency"][1].get<double>();
            } else {
                r.bad.push_back(where + "latency");
            }
            r.Number(b, where, "fill", 0, 1, parsed.fillRate);
            r.Number(b, where, "failure", 0, 1, parsed.failureRate);
            // A format with any bad value keeps its defaults as a whole, so the halves never mix.
            if (r.bad.size() == before) s.load[static_cast<std::size_t>(n)][static_cast<std::size_t>(f)] = parsed;
        }
    }
    const nlohmann::json& inter = j.contains("interstitial") ? j["interstitial"] : none;
    // These go straight into the result one by one, so a bad length does not undo a good
    // skipAfter.
    r.Number(inter, "interstitial.", "closeAfter", 0, 60, s.interstitialCloseAfter);
    const nlohmann::json& video = j.contains("video") ? j["video"] : none;
    r.Number(video, "video.", "length", 0.1, 600, s.videoLength);
    r.Number(video, "video.", "skipAfter", 0, 600, s.videoSkipAfter);
    r.Number(video, "video.", "showFailure", 0, 1, s.videoShowFailureRate);
    if (j.contains("promotions") && j["promotions"].is_array() && !j["promotions"].empty()) {
        std::vector<AdPromotion> promos;
        for (const auto& p : j["promotions"]) {
            if (p.is_object() && p.contains("art") && p["art"].is_string() && p.contains("url") && p["url"].is_string())
                promos.push_back({p["art"].get<std::string>(), p["url"].get<std::string>()});
            else
                r.bad.push_back("promotions[]");
        }
        // The file's list replaces the defaults rather than adding to them, and one good entry is
        // enough for that.
        if (!promos.empty()) s.promotions = std::move(promos);
    } else {
        r.bad.push_back("promotions (missing)");
    }
    if (!r.bad.empty()) {
        warning = "Settings/AdsService: bad or missing values keep their defaults: ";
        for (std::size_t i = 0; i < r.bad.size(); ++i) warning += (i ? ", " : "") + r.bad[i];
        warning += ".";
    }
    return s;
}

AdServiceSettings AdServiceSettings::Load() {
    auto asset = Resources::Load<TextAsset>("Settings/AdsService");
    if (!asset) {
        LogWarning("Settings/AdsService could not be read; the advert service uses its defaults.");
        return Defaults();
    }
    std::string warning;
    AdServiceSettings s = Parse(asset->text, warning);
    if (!warning.empty()) LogWarning("{}", warning);
    return s;
}

}  // namespace hl
