#pragma once
// The tags every advert carries (where it showed, what a rewarded video pays), a view's load state,
// and KSADFrame: what every network adapter offers the format managers.
#include <string_view>

namespace game {

enum class KSAdPlacement { None = -1, Always = 0, Home, Result, Shop, Continue, DailyRewardDelay, SuddenReward, End };

enum class KSAdRewardType {
    None = -1,
    Continue = 0,
    ShopCoin,
    DailyRewardDelay_0,
    DailyRewardDelay_1,
    DailyRewardDelay_2,
    SuddenReward,
    End
};

// Load state of one banner or medium-rectangle view inside an adapter.
enum class KSADStatus { None = -1, Loading = 0, LoadFail, LoadSuccess, End };

std::string_view ToString(KSAdPlacement placement);
std::string_view ToString(KSAdRewardType type);
std::string_view ToString(KSADStatus status);

// A network adapter as the format managers see it. The base does nothing and has no advert; each
// adapter overrides the formats its network serves. Adapters report back to the managers: load success
// and failure of views, clicks (leaving the app), closes, and completion before the close.
class KSADFrame {
public:
    virtual ~KSADFrame() = default;
    virtual void CreateBanner() {}
    virtual void FetchBanner() {}
    virtual bool HasBanner() { return false; }
    virtual void ShowBanner() {}
    virtual void HideBanner() {}
    virtual void DestroyBanner() {}
    virtual void CreateMRec() {}
    virtual void FetchMRec() {}
    virtual bool HasMRec() { return false; }
    virtual void ShowMRec() {}
    virtual void HideMRec() {}
    virtual void DestroyMRec() {}
    virtual void CreateInterstitial() {}
    virtual void FetchInterstitial() {}
    virtual bool HasInterstitial() { return false; }
    virtual void ShowInterstitial() {}
    virtual void CreateRewardVideo() {}
    virtual void FetchRewardVideo() {}
    virtual bool HasRewardVideo() { return false; }
    virtual void ShowRewardVideo() {}
    virtual void CreateAppWall() {}
    virtual void FetchAppWall() {}
    virtual bool HasAppWall() { return false; }
    virtual void ShowAppWall() {}
    // The network's name in traces ("main", "alt", "video").
    virtual std::string_view networkName() const = 0;
};

}  // namespace game
