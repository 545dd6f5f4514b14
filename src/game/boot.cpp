#include "game/boot.h"

#include "game/ks_const.h"
#include "game/ks_settings.h"
#include "game/ks_td_game_flow.h"
#include "monetisation/ks_ad_networks.h"
#include "platform/ad_networks.h"
#include "platform/analytics_sdk.h"
#include "platform/game_service.h"
#include "platform/engine.h"
#include "platform/save_file.h"

namespace game {

void Boot(const hl::RunOptions& options) {
    // Saves live in the data directory the runtime was given.
    hl::SaveFile::SetDataDirectory(hl::Application::persistentDataPath());
    KSGameSettings::Reload();
    KSConst::ResetCaches();
    KSAdSettings::Reload();
    // The advert service draws from its own stream, so adverts never shift the game's draws.
    hl::AdNetworks::Restart(options.seed.value_or(1));
    // Nothing is kept until this launch's consent is known.
    hl::Analytics::Restart();
    // The leaderboards: the shared board when one is asked for, else the embedded one.
    if (std::string problem; !hl::GameServices::Restart(options.leaderboardUrl, problem))
        hl::LogWarning("The shared leaderboard cannot be used ({}); scores stay on this machine.", problem);
    // The play world follows the game's own state machine and player data.
    KSTDGameFlow::Install();
    if (!hl::Scene::LoadAdditive("Splash"))
        hl::Application::FailToStart("The splash scene Scenes/Splash.json is missing or damaged; the game cannot start.");
}

}  // namespace game
