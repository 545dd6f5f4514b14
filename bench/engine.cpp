// One engine frame with 200 objects, 100 running tweens, 20 routines and 40 bodies.
#include <benchmark/benchmark.h>

#include "platform/engine.h"
#include "platform/tween.h"
#include "support/alloc_counter.h"

namespace {

// Turns at 90 degrees a second, which is 1.5 degrees in a frame of 1/60 s, so each object's
// transform changes in each frame.
struct Spinner : hl::Component {
    float angle = 0;
    void Update() override {
        angle += hl::Time::deltaTime() * 90.0f;
        transform().SetLocalEulerAngles({0, 0, angle});
    }
};

struct Blinker : hl::Component {
    int blinks = 0;
    // Loops without end, so the routine stays alive for the whole benchmark. The two waits
    // exercise both a timed wake-up and a next-frame wake-up, and without them the loop would
    // never give control back.
    hl::Routine EnuBlink() {
        while (true) {
            ++blinks;
            co_await hl::WaitForSeconds(0.05f);
            co_await hl::NextFrame();
        }
    }
};

struct World {
    hl::Engine engine;
    // The engine member is constructed before this body runs, so it exists when the objects are
    // created. The index limits nest: with 40 bodies, objects 0 to 19 carry a spinner, a tween, a
    // blinker and a body, while objects 100 to 199 only spin.
    explicit World(int bodies) {
        hl::Physics2D::SetGravity({0, -50});
        for (int i = 0; i < 200; ++i) {
            hl::GameObject* go = hl::GameObject::Create("Obj");
            go->transform().SetLocalPosition({static_cast<float>(i % 10), static_cast<float>(i / 10), 0});
            go->AddComponent<Spinner>();
            if (i < 100) {
                // The target is relative to the object's own column, so object 7 swings between x
                // = 7 and x = 9. The endless loop count keeps the tween running past its one
                // second, through warm-up and measurement.
                hl::Tween::MoveLocalX(*go, go->transform().localPosition().x + 2.0f, 1.0f)
                    .SetEase(hl::Ease::InOutQuad)
                    .SetLoopPingPong(-1);
            }
            if (i < 20) {
                auto* b = go->AddComponent<Blinker>();
                b->StartRoutine(b->EnuBlink(), "EnuBlink");
            }
            if (i < bodies) {
                auto* body = go->AddComponent<hl::Rigidbody2D>();
                // Only the first body is dynamic and solid. The others are kinematic triggers, so
                // they can report overlaps without pushing it.
                body->SetBodyType(i == 0 ? hl::RigidbodyType2D::Dynamic : hl::RigidbodyType2D::Kinematic);
                auto* box = go->AddComponent<hl::BoxCollider2D>();
                box->SetIsTrigger(i != 0);
            }
        }
        // The fixed step equals the frame length passed to Frame, which keeps the physics work
        // even from frame to frame.
        hl::Time::SetFixedDeltaTime(1.0f / 60);
    }
};

void BM_EngineFrame(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)));
    // These 240 frames are 4 seconds of engine time, enough for each tween to turn round and each
    // routine to wake many times before allocations are counted.
    for (int i = 0; i < 240; ++i) world.engine.Frame(1.0 / 60);  // warm: pools and buffers at size
    const long long before = bench::Allocations();
    std::int64_t frames = 0;
    for (auto _ : state) {
        world.engine.Frame(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames));
}
// Argument: bodies (40 as the goal states; 0 shows the cost without physics).
BENCHMARK(BM_EngineFrame)->Arg(40)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
