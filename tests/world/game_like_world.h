#pragma once
// The play world as the game runs it (run records, their replays and the verifier): the stand-in flow's
// timers run among the frame's delayed calls, as the game's own flow runs them (its usual host runs them
// in its update).
#include <chrono>
#include <cstdint>

#include "world_fixture.h"

namespace worldtest {

inline bool InLife(game::KSGameState s) { return s == game::KSGameState::PlayBegin || s == game::KSGameState::Play; }

struct GameLikeWorld : worldtest::World {
    explicit GameLikeWorld(game::KSPlayMode mode = game::KSPlayMode::UpOneTap, int difficulty = 1, std::uint64_t seed = 3)
        : World(mode, difficulty, seed) {
        hl::GameObject* managers = hl::Scene::Find("Managers");
        if (auto* host = managers ? managers->GetComponent<game::KSTDLocalFlowHost>() : nullptr) host->SetEnabled(false);
        ticker = managers->AddComponent<hl::Component>();
    }
    void Frame(game::KSTDAutoplayer* player = nullptr) {
        ticker->Invoke("Tick", 0, [this] { flow.Tick(); });
        if (player) player->BeforeFrame();
        engine.Frame(1.0 / 60);
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) Frame();
    }
    hl::Component* ticker = nullptr;
};

inline double SecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace worldtest
