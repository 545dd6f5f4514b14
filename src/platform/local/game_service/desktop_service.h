#pragma once
// What the desktop game services (embedded and shared) have in common: completions delivered in the
// frame loop, the service's own screens fed by the service's loads, and the local player's alias.
#include <string>

#include "platform/game_service.h"
#include "platform/local/game_service/service_common.h"
#include "platform/local/game_service/service_screens.h"

namespace hl::gameservice {

class DesktopGameService : public GameService {
public:
    // One frame's turn: network work (never waits), then the completions that are due.
    virtual void Tick() { queue_.Deliver(); }
    // Runs Tick until nothing is pending or the time is up (tools, tests, benchmarks).
    virtual bool Drain(int maxMilliseconds);
    // Nothing in flight on the network.
    virtual bool idle() const { return true; }

    void ShowLeaderboard(std::string_view boardId, LeaderboardTimeScope timeScope, Closed onClose) override;
    void ShowAchievements(Closed onClose) override;

    // The alias others see; changed from the settings row. False when it cannot be kept.
    virtual std::string localAlias() = 0;
    virtual bool SetLocalAlias(std::string_view alias) = 0;

    ServiceScreens& screens() { return screens_; }

protected:
    // Loads one scope of the board for the screen.
    void LoadScreenBoard(LeaderboardTimeScope scope);
    CompletionQueue queue_;
    ServiceScreens screens_;
    std::string screenBoard_;
};

// The chosen desktop service (nullptr while a double is set).
DesktopGameService* ChosenDesktop();
// A new embedded service on the data folder in use.
std::unique_ptr<GameService> MakeEmbeddedService();
// Ticks the chosen service and draws its screens in the current engine's frame loop.
void AttachFrameHook();

}  // namespace hl::gameservice
