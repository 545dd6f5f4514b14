#pragma once
// The play world as the benchmarks run it: the play manager, the backgrounds, the stand-in flow's host,
// the play input and the world template, on a stand-in flow the caller owns, at HomeBegin.
#include <cstdint>

#include "platform/engine.h"
#include "world/ks_background_manager.h"
#include "world/ks_play_manager.h"
#include "world/ks_td_container.h"
#include "world/ks_ui_play_touch_input.h"
#include "world/ks_world_flow.h"

namespace benchsupport {

inline void BuildPlayWorld(game::KSTDLocalFlow& flow, game::KSPlayMode mode, std::uint64_t seed) {
    hl::Random::InitState(seed);
    hl::Physics2D::SetGravity({0, -50});
    hl::Time::SetFixedDeltaTime(0.02f);
    flow.mode = mode;
    flow.difficulty = 1;
    game::KSTDFlow::Set(&flow);
    hl::GameObject* managers = hl::GameObject::Create("Managers");
    managers->AddComponent<game::KSPlayManager>();
    managers->AddComponent<game::KSBackgroundManager>();
    managers->AddComponent<game::KSTDLocalFlowHost>();
    hl::GameObject* input = hl::GameObject::Create("Play Input");
    input->AddComponent<game::KSUIPlayMoveLeftBtn>();
    input->AddComponent<game::KSUIPlayMoveRightBtn>();
    hl::GameObject::Instantiate("Prefabs/TD/World");
    if (game::KSTDContainer::Instance) {
        game::KSTDContainer::Instance->Create();
        game::KSTDContainer::Instance->OnBeganHideSplash();
    }
    flow.StartHomeBeginState();
}

}  // namespace benchsupport
