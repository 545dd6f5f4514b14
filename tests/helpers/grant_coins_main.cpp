// Adds coins to the player data in DATA_DIR through the store's own AddCoin: the scripted character
// flow's stand-in for the many runs it takes to earn a pattern.
#include <cstdio>
#include <cstdlib>

#include "data/ks_data_manager.h"
#include "engine/core/platform_state.h"
#include "platform/engine.h"
#include "platform/engine/resources.h"
#include "platform/save_file.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: grant_coins_main DATA_DIR COINS\n");
        return 2;
    }
    hl::Platform().persistentDataPath = argv[1];
    hl::Platform().headless = true;
    hl::SaveFile::SetDataDirectory(argv[1]);
    hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
    hl::Engine engine;
    auto* data = hl::GameObject::Create("Data")->AddComponent<game::KSDataManager>();
    data->Create();
    data->AddCoin(std::atoi(argv[2]), "test");
    std::printf("%d\n", data->GetCurrCoin());
    return 0;
}
