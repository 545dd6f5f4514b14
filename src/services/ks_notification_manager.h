#pragma once
// Local reminders of the daily rewards.
#include "platform/engine.h"

namespace game {

class KSNotificationManager : public hl::SingletonComponent<KSNotificationManager> {
public:
    void Create();
};

}  // namespace game
