#pragma once
// When adverts appear as the game moves through its states: the banner at home from the third run on,
// the interstitial (or a sudden-reward offer) on entering home, the medium rectangle as a result lure,
// the back key swallowed while a full-screen advert is up, and the personalised-advert switch.
#include "monetisation/ks_ad_types.h"
#include "platform/engine.h"

namespace game {

// What the home-state rule looks at.
struct KSHomeAdInputs {
    bool rewardVideoHasAd = false;
    bool canOpenSuddenReward = false;  // the sudden-reward screen exists
    int playCountAllTime = 0;
    int playCountThisSession = 0;
    bool hasBuyNoAds = false;
    bool hasInterstitialManager = false;
};

enum class KSHomeAdChoice { Nothing, SuddenReward, Interstitial };

class KSADManager : public hl::SingletonComponent<KSADManager> {
public:
    static constexpr int MinPlayCountForBanner = 1;        // banner from playCountAllTime > 1
    static constexpr int MinPlayCountForInterstitial = 3;  // interstitial from playCountAllTime > 3
    static constexpr int MinSessionPlayCountForSuddenReward = 1;
    static constexpr int SuddenRewardMaxDraw = 20;         // a draw of 0..99 at most this passes

    // Opens the sudden-reward screen and hides home; set by that screen. Unset: the offer is skipped.
    static inline hl::Function<void()> openSuddenReward;

    // The home rule, first match wins; `draw` gives an integer from 0 to 99 and is called only when
    // the sudden-reward offer's other conditions hold.
    static KSHomeAdChoice ChooseHomeAd(const KSHomeAdInputs& in, hl::Function<int()> draw);

    void Create();
    void EnablePersonalizedAds();
    void DisablePersonalizedAds();
    void StartHomeBeginState();
    void StartHomeState();
    void StartPlayBeginState();
    void StartPlayEndState();
    void StartResultState();
    void StartResultEndState();
    // True when a full-screen advert takes the back key.
    bool OnClickBack();
};

}  // namespace game
