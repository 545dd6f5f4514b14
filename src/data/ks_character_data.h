#pragma once
// The categories of cosmetic items and one catalogue entry.
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/resources.h"

namespace game {

enum class KSCharacterType { None = -1, Flag = 0, Pattern, Monster, Tail, End };
std::string_view ToString(KSCharacterType type);

class KSCharacterData {
public:
    KSCharacterData(KSCharacterType type, std::shared_ptr<hl::Sprite> sprite,
                    std::vector<std::shared_ptr<hl::Texture2D>> textures, bool purchased)
        : characterType(type), sprite(std::move(sprite)), arrTexture(std::move(textures)), isPurchased(purchased) {}

    KSCharacterType characterType;
    std::shared_ptr<hl::Sprite> sprite;                   // the catalogue picture
    std::vector<std::shared_ptr<hl::Texture2D>> arrTexture;  // two for a pattern, one otherwise
    bool isPurchased;
};

}  // namespace game
