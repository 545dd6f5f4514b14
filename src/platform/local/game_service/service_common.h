#pragma once
// Pieces every desktop game service shares: completions queued for the frame loop, the week a
// board counts in, the local player's id and alias, and the service chosen at launch.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/clock.h"
#include "platform/game_service.h"

namespace hl::gameservice {

// Completions run in Deliver(), which the service calls from the frame loop (never inside a call).
class CompletionQueue {
public:
    void Post(std::function<void()> done) { queued_.push_back(std::move(done)); }
    void Deliver();
    bool empty() const { return queued_.empty(); }

private:
    std::vector<std::function<void()>> queued_;
    std::vector<std::function<void()>> running_;
};

// Days since 1970-01-01 of the Sunday 00:00 that starts the week holding `when`.
std::int64_t WeekStartDay(DateTime when);
// "2026-12-20": the week's Sunday, naming a weekly board.
std::string WeekKey(DateTime when);
// The platform clock's "now" in UTC (the local clock less the system's offset from UTC).
DateTime UtcNow();

// The local player of this data folder: a random id (never shown) and a generated alias the player
// can change in settings; the OS user name never leaves the machine.
struct LocalPlayer {
    std::string id;
    std::string alias;
};
std::string NewPlayerId();     // 32 lower-case hex digits from the system's random source
std::string NewPlayerAlias();  // "Lark 4F7K"

// The achievements the service knows, with the titles its screen shows ("Settings/GameService").
struct AchievementInfo {
    std::string id;
    std::string title;
    std::string description;
};
const std::vector<AchievementInfo>& AchievementCatalogue();
bool KnownAchievement(std::string_view id);

// The service behind GameServices when no double is set.
void SetChosen(std::unique_ptr<GameService> service);
GameService* Chosen();

}  // namespace hl::gameservice
