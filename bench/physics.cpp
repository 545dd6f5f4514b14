// Physics step cost in a play-like scene: one dynamic character, 35 kinematic trigger obstacles moved by
// their transforms each step, two solid side walls and two coin triggers (40 bodies).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/physics/physics_world.h"
#include "platform/engine.h"
#include "support/alloc_counter.h"

using namespace hl;

namespace {

constexpr float Step = 0.02f;

// The engine is the first member, so it is constructed before the objects are made and destroyed
// after the other members. The raw pointers only refer to objects made through GameObject::Create
// and do not own them.
struct Scene {
    Engine engine;
    GameObject* character = nullptr;
    Rigidbody2D* characterBody = nullptr;
    std::vector<GameObject*> obstacles;
    int hits = 0;
    float t = 0;

    Scene() {
        // Physics settings are global, so they are reset here before being changed and again in
        // the destructor, which keeps this scene's gravity from carrying over.
        Physics2D::ResetSettings();
        Physics2D::SetGravity({0, -50});
        Time::SetFixedDeltaTime(Step);
        character = GameObject::Create("Character");
        character->SetLayer(10);
        characterBody = character->AddComponent<Rigidbody2D>();
        character->AddComponent<BoxCollider2D>()->SetSize({0.6f, 0.6f});
        for (int i = 0; i < 35; ++i) {
            GameObject* go = GameObject::Create("Obstacle");
            go->SetLayer(12);
            // Five columns 2 apart and seven rows 3 apart, covering x from -4 to 4 and y from 3 to
            // 21. Obstacle 12 is in column 2 of row 2, at (0, 9).
            go->transform().SetPosition({-4.0f + static_cast<float>(i % 5) * 2.0f, 3.0f + static_cast<float>(i / 5) * 3.0f, 0});
            go->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
            auto* box = go->AddComponent<BoxCollider2D>();
            box->SetIsTrigger(true);
            obstacles.push_back(go);
        }
        for (float side : {-1.0f, 1.0f}) {
            GameObject* wall = GameObject::Create("Wall");
            wall->SetLayer(13);
            // The walls are 1 wide and centred at x = -6 and 6, so their inner faces are at -5.5
            // and 5.5, outside the columns of obstacles.
            wall->transform().SetPosition({side * 6.0f, 10, 0});
            wall->AddComponent<BoxCollider2D>()->SetSize({1, 60});
        }
        for (int i = 0; i < 2; ++i) {
            GameObject* coin = GameObject::Create("Coin");
            coin->SetLayer(14);
            coin->transform().SetPosition({i == 0 ? -2.0f : 2.0f, 8, 0});
            coin->AddComponent<CircleCollider2D>()->SetIsTrigger(true);
        }
        Jump();
    }
    ~Scene() { Physics2D::ResetSettings(); }

    // Sends the character back towards the middle. At x = 3 the direction is -1, giving a velocity
    // of (-8, 20) and a torque impulse of 1; x = 0 counts as left and goes right. The velocity is
    // replaced, not added to, so jumps do not build up speed.
    void Jump() {
        const float dir = characterBody->position().x > 0 ? -1.0f : 1.0f;
        characterBody->SetVelocity({dir * 8, 20});
        characterBody->AddTorque(-dir, ForceMode2D::Impulse);
    }

    // What tweens and the character's taps do between steps.
    void Move() {
        t += Step;
        for (std::size_t i = 0; i < obstacles.size(); ++i) {
            Transform& tr = obstacles[i]->transform();
            Vector3 p = tr.position();
            // Twelve obstacles sway up to 1 unit around their column. The x is worked out from the
            // column and not from the last position, so no error builds up. Another twelve spin at
            // 90 degrees a second, and the remaining eleven are written back unchanged.
            if (i % 3 == 0) p.x = -4.0f + static_cast<float>(i % 5) * 2.0f + std::sin(t * 2 + static_cast<float>(i));
            tr.SetPosition(p);
            if (i % 3 == 1) tr.SetLocalEulerAngles({0, 0, t * 90});
        }
        // Jumping again only while falling below y = 2 keeps the character in play without end.
        // The velocity test stops a second jump on the way up, when it may still be below that
        // height.
        if (characterBody->velocity().y < 0 && characterBody->position().y < 2) Jump();
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Scene scene;
    // The world is stepped directly and not through Engine::Frame, so the timed loop holds only
    // Move and the physics step.
    detail::PhysicsWorld* world = detail::PhysicsWorld::Get();
    for (int i = 0; i < 200; ++i) {  // warm up pools and contact buffers
        scene.Move();
        world->OnFixedStep(Step);
    }
    const long long before = bench::Allocations();
    std::int64_t steps = 0;
    for (auto _ : state) {
        scene.Move();
        world->OnFixedStep(Step);
        ++steps;
    }
    // The divisor is kept at 1 or more, so the result stays finite even if no step was counted.
    state.counters["allocs_per_step"] =
        static_cast<double>(bench::Allocations() - before) / static_cast<double>(std::max<std::int64_t>(steps, 1));
    state.counters["bodies"] = Physics2D::bodyCount();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
