#pragma once
// The three timed daily rewards: their coins and waits, the remaining time, claiming, shortening by
// a rewarded video, and the reminder switches and permission that decide their reminders.
//
// Contract:
// - Time comes from the platform clock only; a wait starts at the stored start date of its reward
//   (KSDataManager) and the remaining time never goes below 0. A clock set back makes it longer than
//   the full wait, and it counts down from there.
// - Claim pays and restarts the wait as one durable step (KSGrantLedger).
// - ShortenByRewardVideo is what the rewarded-video manager calls after a completed video of reward
//   type DailyRewardDelay_0/1/2 for index 0/1/2.
// - Indices outside 0..2 are logged and ignored.
#include <optional>
#include <string>

#include "platform/engine.h"

namespace game {

struct KSDailyRewardInfo {
    int coins = 0;
    float delaySeconds = 0;     // the full wait
    float adReduceSeconds = 0;  // removed by one rewarded video
};

class KSDailyRewardManager {
public:
    static std::optional<KSDailyRewardInfo> Info(int index);

    // wait - (now - start), at least 0.
    static float RemainingSeconds(float delaySeconds, hl::DateTime start, hl::DateTime now);
    // Of reward `index` now; reading a reward for the first time starts its wait.
    static float RemainingSeconds(int index);
    // "45s", "2m 5s", "1h 2m", "1d 1h" (whole parts, truncated).
    static std::string TimeString(float seconds);
    // Time left until local midnight as "HH:MM:SS".
    static std::string TimeToMidnightString(hl::DateTime localNow);

    // Pays reward `index` when its wait has run out, restarts the wait and reschedules its reminder.
    static bool Claim(int index);
    static void ShortenByRewardVideo(int index);
    // The reminder button: stores the switch, then schedules (on) or cancels (off) the reminder.
    static void SetReminderSwitch(int index, bool on);
    // The permission prompt's yes: stores Permission, registers, and switches every reminder on.
    static void GrantNotificationPermission();
};

}  // namespace game
