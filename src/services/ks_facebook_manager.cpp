/*
 * Forwards the game's log-in, share and invite requests to the SDK's current object, which is
 * fetched again on each call. Start leads to Create, which activates the app at once or when
 * initialisation completes. The results of the other requests end in the log.
 */
#include "services/ks_facebook_manager.h"

#include "platform/social_sdk.h"

namespace game {

namespace {
hl::SocialSdk& Sdk() { return hl::SocialSdk::Current(); }
}  // namespace

void KSFacebookManager::Start() {
    // A duplicate component is not the registered instance, so it leaves the SDK alone.
    if (Instance == this) Create();
}

void KSFacebookManager::Create() {
    // With the SDK already up, a repeated Create only activates the app again.
    if (Sdk().IsInitialized()) {
        Sdk().ActivateApp();
        return;
    }
    Sdk().Init(
        [] {
            if (Sdk().IsInitialized()) Sdk().ActivateApp();
            else hl::LogInfo("Failed to Initialize the Facebook SDK");
        },
        [](bool isGameShown) {
            // The instance is looked up when the event fires, not captured when Init is called.
            if (KSFacebookManager::Instance) KSFacebookManager::Instance->OnHideUnity(isGameShown);
        });
}

// Showing the game sets the scale to 1, whatever it was before the freeze.
void KSFacebookManager::OnHideUnity(bool isGameShown) { hl::Time::SetTimeScale(isGameShown ? 1.0f : 0.0f); }

bool KSFacebookManager::IsLoggedIn() { return Sdk().IsLoggedIn(); }

void KSFacebookManager::LogIn() {
    Sdk().LogInWithReadPermissions(perms, [](const hl::SocialLoginResult& r) {
        if (!r.loggedIn) hl::LogInfo("User cancelled login");
    });
}

void KSFacebookManager::ShareDownloadUrl(std::string_view contentURL, std::string_view title, std::string_view desc,
                                         std::string_view photoURL) {
    Sdk().ShareLink(contentURL, title, desc, photoURL, [](const hl::SocialShareResult& r) {
        if (r.cancelled || !r.error.empty()) hl::LogInfo("ShareLink Error: {}", r.error);
        else hl::LogInfo("ShareLink success! result.PostId : {}", r.postId);
    });
}

void KSFacebookManager::AppInvite(std::string_view contentURL, std::string_view photoURL) {
    Sdk().AppInvite(contentURL, photoURL, [](const hl::SocialShareResult& r) {
        if (r.cancelled || !r.error.empty()) hl::LogInfo("AppInvite Error: {}", r.error);
        else hl::LogInfo("AppInvite success! : {}", r.resultText);
    });
}

HL_REGISTER_COMPONENT(KSFacebookManager);

}  // namespace game
