// Starts the player data store in DATA_DIR and claims daily reward 0 again and again, its clock moved
// five hours between claims; the grant crash test kills it at random moments.
#include <cstdio>

#include "data/ks_daily_reward_manager.h"
#include "data/ks_data_manager.h"
#include "engine/core/platform_state.h"
#include "platform/engine.h"
#include "platform/save_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: grant_crash_main DATA_DIR\n");
        return 2;
    }
    hl::Platform().persistentDataPath = argv[1];
    hl::Platform().headless = true;
    hl::SaveFile::SetDataDirectory(argv[1]);
    hl::Engine engine;
    auto* data = hl::GameObject::Create("Data")->AddComponent<game::KSDataManager>();
    data->Create();
    // Each claim comes five hours after the wait last started, so every claim is due.
    for (;;) {
        const hl::DateTime start{data->GetDailyRewardStartDate(0)};
        hl::Clock::Set(start.AddSeconds(5 * 3600));
        if (!game::KSDailyRewardManager::Claim(0)) return 1;
        std::printf("%d\n", data->GetCurrCoin());
        std::fflush(stdout);
    }
}
