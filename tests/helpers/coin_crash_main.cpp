// Starts the player data store in DATA_DIR and adds one coin at a time, printing each balance once
// its AddCoin has returned; the coin crash test kills it at random moments.
#include <cstdio>

#include "data/ks_data_manager.h"
#include "engine/core/platform_state.h"
#include "platform/engine.h"
#include "platform/save_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: coin_crash_main DATA_DIR\n");
        return 2;
    }
    hl::Platform().persistentDataPath = argv[1];
    hl::SaveFile::SetDataDirectory(argv[1]);
    hl::Engine engine;
    auto* data = hl::GameObject::Create("Data")->AddComponent<game::KSDataManager>();
    data->Create();
    std::printf("start %d\n", data->GetCurrCoin());
    std::fflush(stdout);
    for (;;) {
        data->AddCoin(1, "test");
        std::printf("%d\n", data->GetCurrCoin());
        std::fflush(stdout);
    }
}
