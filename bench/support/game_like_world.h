#pragma once
// The play world as the game runs it, for the record benchmarks: one-tap at difficulty 1, with the
// stand-in flow's timers among the frame's delayed calls, as the game's own flow runs them.
#include <chrono>

#include "../tests/world/world_fixture.h"

namespace benchsupport {

inline bool InLife(game::KSGameState s) { return s == game::KSGameState::PlayBegin || s == game::KSGameState::Play; }

struct GameLikeWorld : worldtest::World {
    GameLikeWorld() : World(game::KSPlayMode::UpOneTap, 1, 3) {
        hl::GameObject* managers = hl::Scene::Find("Managers");
        if (auto* host = managers->GetComponent<game::KSTDLocalFlowHost>()) host->SetEnabled(false);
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

}  // namespace benchsupport
