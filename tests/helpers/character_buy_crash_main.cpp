// Starts the player data store in DATA_DIR with a large balance and buys every locked character in
// catalogue order, printing each name once its purchase has returned; the character purchase crash
// test kills it at random moments.
#include <chrono>
#include <cstdio>
#include <thread>

#include "data/ks_data_manager.h"
#include "engine/core/platform_state.h"
#include "platform/engine.h"
#include "platform/engine/resources.h"
#include "platform/save_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: character_buy_crash_main DATA_DIR\n");
        return 2;
    }
    hl::Platform().persistentDataPath = argv[1];
    hl::Platform().headless = true;
    hl::SaveFile::SetDataDirectory(argv[1]);
    hl::Resources::SetRoot(HOPLARK_RESOURCE_DIR);
    hl::Engine engine;
    auto* data = hl::GameObject::Create("Data")->AddComponent<game::KSDataManager>();
    data->Create();
    constexpr int StartBalance = 1000000;
    if (data->GetCurrCoin() == 0) data->AddCoin(StartBalance, "test");
    std::printf("start %d\n", data->GetCurrCoin());
    std::fflush(stdout);
    const std::vector<std::string>* lists[] = {&data->arrPatternCharacterName(), &data->arrMonsterCharacterName(),
                                               &data->arrFlagCharacterName(), &data->arrTailCharacterName()};
    for (const auto* names : lists) {
        for (const std::string& name : *names) {
            const game::KSCharacterData& entry = data->dicCharacterData().at(name);
            if (entry.isPurchased) continue;
            if (data->BuyCharacter(entry.characterType, name, game::KSDataManager::GetCharacterPrice(entry.characterType))) {
                std::printf("%s\n", name.c_str());
                std::fflush(stdout);
            }
        }
    }
    std::printf("done\n");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
