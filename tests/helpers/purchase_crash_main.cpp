// Buys coin packs from the local store one after another (the store answers "buy" at once), with the
// player data in DATA_DIR and the store account in STORE_DIR; the purchase crash test kills it at
// random moments of a purchase.
#include <cstdio>

#include "data/ks_data_manager.h"
#include "engine/core/platform_state.h"
#include "monetisation/ks_iap_manager.h"
#include "platform/engine.h"
#include "platform/local/billing/local_store.h"
#include "platform/save_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: purchase_crash_main DATA_DIR STORE_DIR\n");
        return 2;
    }
    hl::Platform().persistentDataPath = argv[1];
    hl::SaveFile::SetDataDirectory(argv[1]);
    hl::LocalStoreOptions options;
    options.folder = argv[2];
    options.answer = hl::StoreAnswer{hl::StoreAnswerKind::Buy, 0};
    hl::LocalStore::Configure(options);
    hl::Engine engine;
    auto* data = hl::GameObject::Create("Data")->AddComponent<game::KSDataManager>();
    data->Create();
    auto* iap = hl::GameObject::Create("IAP")->AddComponent<game::KSIAPManager>();
    iap->Create();
    iap->DeliverUnfinishedTransactions();
    std::printf("start %d\n", data->GetCurrCoin());
    std::fflush(stdout);
    for (;;) {
        iap->BuyCounsumableItem(game::KSIAPManager::ProductID_Coin03);
        iap->Update();  // the answer is due at once: delivered, granted and finished here
    }
}
