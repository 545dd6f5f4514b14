#pragma once
// The sharing contract every share button follows: the entry point's text, the game's web page as
// the link, a picture, the view; when the view ends (written, failed or cancelled) the trace gets a
// `share` line, the player a short confirmation or the reason it failed, and analytics "Share" with
// the entry's type.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/resources.h"
#include "platform/social_sdk.h"

namespace game {

// The texts are the game's own, trailing spaces included.
std::string ResultShareText(std::int64_t score);
inline constexpr std::string_view DownloadShareText = "Download #Hoplark ";
inline constexpr std::string_view CharacterUnlockShareText = "I just unlocked a new character in #Hoplark";

// Analytics share types.
inline constexpr std::string_view ShareTypeResult = "Result";
inline constexpr std::string_view ShareTypeNative = "Native";
inline constexpr std::string_view ShareTypeFacebook = "Facebook";
inline constexpr std::string_view ShareTypeTwitter = "Twitter";

// A picture of the play world now (nullptr without a renderer or camera).
std::shared_ptr<hl::Texture2D> TakeShareScreenshot();

// Shares through the view and reports as above. The popover of a sheet points at the last touch.
void ShareThrough(std::string_view entryPoint, hl::ShareView view, std::string_view text,
                  std::shared_ptr<hl::Texture2D> picture, std::string_view analyticsType);

}  // namespace game
