#pragma once
// The game's connection to the social network's SDK: initialised and the app activated at launch;
// log-in, link sharing and app invites are available operations (no screen of the game uses them yet).
// While the SDK's own screens cover the game, the game's time stands still.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"

namespace game {

enum class KSFBBtnType { None = -1, LogIn = 0, Share = 1, Invite = 2, End = 3 };

class KSFacebookManager : public hl::SingletonComponent<KSFacebookManager> {
public:
    const std::vector<std::string> perms{"public_profile", "email", "user_friends"};

    void Start() override;  // Create(), once the shared instance is registered
    void Create();
    bool IsLoggedIn();
    void LogIn();
    void ShareDownloadUrl(std::string_view contentURL, std::string_view title, std::string_view desc,
                          std::string_view photoURL);
    void AppInvite(std::string_view contentURL, std::string_view photoURL);
    // The SDK showed (true) or hid (false) the game.
    void OnHideUnity(bool isGameShown);
};

}  // namespace game
