#include "monetisation/ks_ad_format_managers.h"

namespace game {

// Loading and showing come with the advert formats' issue.
void KSADBannerManager::HideAd(bool) {}
void KSADMRecManager::HideAd(bool) {}
bool KSADRewardVideoManager::HasAd() { return false; }
void KSADRewardVideoManager::ShowContinueVideo() { hl::LogWarning("Rewarded videos are not available in this build."); }

HL_REGISTER_COMPONENT(KSADBannerManager);
HL_REGISTER_COMPONENT(KSADMRecManager);
HL_REGISTER_COMPONENT(KSADInterstitialManager);
HL_REGISTER_COMPONENT(KSADRewardVideoManager);

}  // namespace game
