#pragma once
// How the desktop advert service behaves, per network and format, read from "Settings/AdsService".
// Missing or absurd values (a rate outside 0..1, a negative or reversed latency, a video of no length)
// keep their defaults; one warning names them all.
#include <array>
#include <string>
#include <vector>

namespace hl {

enum class AdNetworkId { Main = 0, Alt, Video, Count };
enum class AdFormatId { Banner = 0, MRec, Interstitial, Rewarded, Count };

const char* NameOf(AdNetworkId network);
const char* NameOf(AdFormatId format);

struct AdLoadBehaviour {
    double latencyMin = 0.5;  // seconds of unscaled time from request to answer
    double latencyMax = 1.5;
    double fillRate = 1.0;     // share of answered requests that carry an advert
    double failureRate = 0.0;  // share of requests that fail outright (before fill is drawn)
};

struct AdPromotion {
    std::string art;  // "Textures/Ads/<art>_Banner", "_MRec", "_Full"
    std::string url;  // opened on a click (web links only)
};

struct AdServiceSettings {
    std::array<std::array<AdLoadBehaviour, static_cast<int>(AdFormatId::Count)>, static_cast<int>(AdNetworkId::Count)> load{};
    double interstitialCloseAfter = 2.0;  // the close button appears after this long
    double videoLength = 15.0;            // a rewarded video pays when watched this long
    double videoSkipAfter = 5.0;          // closing is allowed after this long (before the end: no reward)
    double videoShowFailureRate = 0.0;    // the video network fails a show this often
    std::vector<AdPromotion> promotions;

    const AdLoadBehaviour& For(AdNetworkId n, AdFormatId f) const {
        return load[static_cast<std::size_t>(n)][static_cast<std::size_t>(f)];
    }
    static AdServiceSettings Defaults();
    // Parses the settings text; `warning` gets the one message for every bad or missing value.
    static AdServiceSettings Parse(const std::string& text, std::string& warning);
    // Reads "Settings/AdsService" under the resources; logs the warning.
    static AdServiceSettings Load();
};

}  // namespace hl
