#pragma once
// The social network's SDK and the share views the game's share buttons open.
//
// SocialSdk: initialise (with an init-complete callback and a callback telling whether the SDK's own
// screens hide the game), activate the app, log in with read permissions, share a link, send an app
// invite. On the desktop it is a local stand-in: it logs what a real SDK would do and answers at once
// (success, or cancelled when told to), always on the main thread.
//
// ShareService: a share sheet or a network's share composer with text, link and picture. `Show`
// reports its end exactly once through `done` on the main thread: Shared, Cancelled or Failed (with a
// message for the player). On the desktop the sheet writes the picture (PNG) and the text into the
// share folder and puts text and link on the clipboard; a composer opens the network's web share
// page with the text and link percent-encoded, and writes the picture to the share folder as well.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/function.h"
#include "platform/engine/math.h"
#include "platform/engine/resources.h"

namespace hl {

// ---- social network SDK ----

struct SocialLoginResult {
    bool cancelled = false;
    std::string error;
    bool loggedIn = false;
};

struct SocialShareResult {
    bool cancelled = false;
    std::string error;
    std::string postId;  // share link
    std::string resultText;  // app invite: the result dictionary as text
};

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() = 0;
    virtual void Init(Function<void()> onInitComplete, Function<void(bool isGameShown)> onHideUnity) = 0;
    virtual void ActivateApp() = 0;
    virtual bool IsLoggedIn() = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          Function<void(const SocialLoginResult&)> done) = 0;
    virtual void ShareLink(std::string_view contentUrl, std::string_view title, std::string_view description,
                           std::string_view photoUrl, Function<void(const SocialShareResult&)> done) = 0;
    virtual void AppInvite(std::string_view appLinkUrl, std::string_view previewImageUrl,
                           Function<void(const SocialShareResult&)> done) = 0;

    // The SDK in use: the one set, else the desktop stand-in.
    static SocialSdk& Current();
    static void SetCurrent(SocialSdk* sdk);  // nullptr: the stand-in again
};

// ---- share views ----

enum class ShareView { Sheet, FacebookComposer, TwitterComposer };
enum class ShareResult { Shared, Cancelled, Failed };
std::string_view ToString(ShareView view);
std::string_view ToString(ShareResult result);

struct ShareRequest {
    std::string entryPoint;  // which button shared ("Result", "Settings", "Character Unlock" ...), for the trace
    ShareView view = ShareView::Sheet;
    std::string text;
    std::string link;
    std::shared_ptr<Texture2D> picture;  // nullptr: no picture
    Vector2 popoverAt{0, 0};             // share sheets: the last touch position, canvas units
};

struct ShareOutcome {
    ShareResult result = ShareResult::Failed;
    std::string pictureFile;  // written picture, empty when none
    std::string message;      // for the player when it failed
};

class ShareService {
public:
    virtual ~ShareService() = default;
    // Whether the view can be shown on this device (composers need a browser).
    virtual bool IsAvailable(ShareView view) = 0;
    virtual void Show(const ShareRequest& request, Function<void(const ShareOutcome&)> done) = 0;

    // The service in use: the one set, else the desktop service.
    static ShareService& Current();
    static void SetCurrent(ShareService* service);  // nullptr: the desktop service again
};

// Percent-encoding of RFC 3986: everything but the unreserved characters, as UTF-8 bytes.
std::string PercentEncode(std::string_view text);
// The networks' public web share pages for a text and a link.
std::string TwitterComposerUrl(std::string_view text, std::string_view link);
std::string FacebookComposerUrl(std::string_view text, std::string_view link);

}  // namespace hl
