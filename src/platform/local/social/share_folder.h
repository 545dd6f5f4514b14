#pragma once
// Where the desktop keeps what the player shares: "$XDG_PICTURES_DIR/Hop Lark", else
// "~/Pictures/Hop Lark" (platform/user_folders.h); each share is a text file and, with a picture, a PNG of
// the same name.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/engine/resources.h"

namespace hl {

std::filesystem::path ShareFolder();

struct ShareFiles {
    std::string textFile;
    std::string pictureFile;  // empty without a picture
    std::string error;        // empty when everything was written
};
// Writes "<stem>.txt" (and "<stem>.png") into the folder, numbering the stem when it is taken.
ShareFiles WriteShareFiles(const std::filesystem::path& folder, std::string_view stem, std::string_view text,
                           const Texture2D* picture);

}  // namespace hl
