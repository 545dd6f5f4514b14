#pragma once
// Every measurable moment of the game goes through here to the analytics back-ends.
#include <string_view>

#include "platform/engine.h"

namespace game {

class KSAnalyticsManager : public hl::SingletonComponent<KSAnalyticsManager> {
public:
    void Create();
    void Enable();
    void Disable();
    void Continue(int price);
    void BuyCharacter(std::string_view characterName);
    void Share(std::string_view shareType);
};

}  // namespace game
