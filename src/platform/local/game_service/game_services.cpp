/*
 * Picks which game service the rest of the game talks to and passes screen and alias requests on
 * to it. Restart tries the shared board and otherwise takes the embedded one, then hooks the
 * choice into the frame loop. A service given to SetCurrent takes precedence in Current.
 */
#include "platform/engine/log.h"
#include "platform/local/game_service/desktop_service.h"
#include "platform/local/game_service/redis_service.h"

namespace hl {

namespace {
GameService* g_double = nullptr;
}  // namespace

GameService& GameServices::Current() { return g_double ? *g_double : *gameservice::Chosen(); }
void GameServices::SetCurrent(GameService* service) { g_double = service; }

bool GameServices::Restart(std::string_view leaderboardUrl, std::string& error) {
    gameservice::SetChosen(nullptr);
    std::unique_ptr<GameService> shared;
    const bool ok = gameservice::MakeRedisService(leaderboardUrl, shared, error);
    // `shared` is empty both when no board was asked for and when the request failed, so the
    // embedded service steps in either way. Only the return value and `error` tell the two apart.
    gameservice::SetChosen(shared ? std::move(shared) : gameservice::MakeEmbeddedService());
    gameservice::AttachFrameHook();
    return ok;
}

void GameServices::Shutdown() {
    if (gameservice::DesktopGameService* s = gameservice::ChosenDesktop()) s->screens().Close();
    gameservice::SetChosen(gameservice::MakeEmbeddedService());  // a fresh one that has opened nothing
}

bool GameServices::ScreenShown() {
    gameservice::DesktopGameService* s = gameservice::ChosenDesktop();
    // The screen and alias calls need a desktop service; without one they answer false or an empty
    // string.
    return s && s->screens().open();
}

bool GameServices::ControlScreenPoint(std::string_view path, float& x, float& y) {
    gameservice::DesktopGameService* s = gameservice::ChosenDesktop();
    return s && s->screens().ControlScreenPoint(path, x, y);
}

std::string GameServices::LocalAlias() {
    gameservice::DesktopGameService* s = gameservice::ChosenDesktop();
    return s ? s->localAlias() : std::string();
}

std::string GameServices::NewAlias() { return gameservice::NewPlayerAlias(); }

bool GameServices::SetLocalAlias(std::string_view alias) {
    gameservice::DesktopGameService* s = gameservice::ChosenDesktop();
    return s && s->SetLocalAlias(alias);
}

}  // namespace hl
