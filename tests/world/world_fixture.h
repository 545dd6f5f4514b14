/*
 * Builds a play world for a test and steps it by hand at 60 frames a second. Constructing World
 * seeds the random numbers, installs its own flow as the global one, builds managers, input and
 * world prefab in that order, and then collects the singletons the tests work on. A test usually
 * calls StartRun to reach PlayBegin, then moves time with Frames or Seconds and checks state().
 * ReadTrace is independent of World and loads a recorded trace for checking.
 */
#pragma once
// The play world on its own: the world template, the wave manager and a local stand-in for the game flow.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "world/ks_background_manager.h"
#include "world/ks_play_manager.h"
#include "world/ks_td_autoplay.h"
#include "world/ks_td_camera.h"
#include "world/ks_td_coin.h"
#include "world/ks_td_container.h"
#include "world/ks_td_obstacle.h"
#include "world/ks_td_wall.h"
#include "world/ks_ui_play_touch_input.h"
#include "world/ks_world_flow.h"

namespace worldtest {

struct World {
    explicit World(game::KSPlayMode mode = game::KSPlayMode::UpLeftRight, int difficulty = 1, std::uint64_t seed = 7) {
        hl::Random::InitState(seed);
        hl::Physics2D::SetGravity({0, -50});
        hl::Time::SetFixedDeltaTime(0.02f);
        flow.mode = mode;
        flow.difficulty = difficulty;
        // Installed before any component is added, so whatever asks for the flow while being
        // created gets this one.
        game::KSTDFlow::Set(&flow);
        hl::GameObject* managers = hl::GameObject::Create("Managers");
        playManager = managers->AddComponent<game::KSPlayManager>();
        managers->AddComponent<game::KSBackgroundManager>();
        managers->AddComponent<game::KSTDLocalFlowHost>();
        hl::GameObject* input = hl::GameObject::Create("Play Input");
        input->AddComponent<game::KSUIPlayMoveLeftBtn>();
        input->AddComponent<game::KSUIPlayMoveRightBtn>();
        root = hl::GameObject::Instantiate("Prefabs/TD/World");
        container = game::KSTDContainer::Instance;
        if (container) {
            container->Create();
            container->OnBeganHideSplash();
        }
        // Copied as they stand after the prefab is built; a pointer can be null, so a test asserts
        // before relying on it.
        obstacles = game::KSTDObstacleContainer::Instance;
        camera = game::KSTDCamContainer::Instance;
        walls = game::KSTDWallContainer::Instance;
        coins = game::KSTDCoinContainer::Instance;
        user = game::KSTDUserContainer::Instance;
        character = user ? user->character() : nullptr;
    }
    // The flow is declared after the engine and so is destroyed before it. Clearing the global
    // here keeps the engine's teardown from reaching a dead flow. The global also means one World
    // at a time.
    ~World() { game::KSTDFlow::Set(nullptr); }

    void Frames(int n, game::KSTDAutoplayer* player = nullptr) {
        for (int i = 0; i < n; ++i) {
            if (player) player->BeforeFrame();
            engine.Frame(1.0 / 60);
        }
    }
    // Adding 0.5 rounds to the nearest frame: 0.35 s gives 21 frames even if the product lands
    // just under 21.
    void Seconds(double s, game::KSTDAutoplayer* player = nullptr) { Frames(static_cast<int>(s * 60 + 0.5), player); }
    // Home, then the play tap, then 0.3 s to PlayBegin.
    void StartRun() {
        flow.StartHomeBeginState();
        Seconds(0.5);
        flow.StartHomeEndState();
        // 21 frames, three more than the 18 that 0.3 s takes.
        Seconds(0.35);
    }
    game::KSGameState state() const { return flow.currGameState(); }

    hl::Engine engine;
    game::KSTDLocalFlow flow;
    hl::GameObject* root = nullptr;
    game::KSPlayManager* playManager = nullptr;
    game::KSTDContainer* container = nullptr;
    game::KSTDObstacleContainer* obstacles = nullptr;
    game::KSTDCamContainer* camera = nullptr;
    game::KSTDWallContainer* walls = nullptr;
    game::KSTDCoinContainer* coins = nullptr;
    game::KSTDUserContainer* user = nullptr;
    game::KSTDCharacter* character = nullptr;
};

// Reads a JSON-lines trace back.
inline std::vector<nlohmann::json> ReadTrace(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    std::string line;
    // Blank lines are skipped, and a malformed line becomes a discarded value instead of throwing.
    // A file that cannot be opened gives an empty list.
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line, nullptr, false));
    return out;
}

}  // namespace worldtest
