#include "game/boot.h"

#include "game/ks_const.h"
#include "game/ks_settings.h"
#include "game/ks_td_game_flow.h"
#include "monetisation/ks_ad_networks.h"
#include "platform/ad_networks.h"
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
    // The play world follows the game's own state machine and player data.
    KSTDGameFlow::Install();
    if (!hl::Scene::LoadAdditive("Splash"))
        hl::Application::FailToStart("The splash scene Scenes/Splash.json is missing or damaged; the game cannot start.");
}

}  // namespace game
