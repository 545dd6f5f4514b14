// Scene objects, routines, delayed calls, templates, resources, random and the clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/platform_state.h"
#include "platform/engine.h"

using namespace hl;

namespace {

// Plain ints tally the hooks, so a test can tell a hook that ran twice from one that ran once. The
// engine owns the component; tests keep a raw pointer and read the counts while the object's
// memory is still held.
struct Counter : Component {
    int updates = 0, awakes = 0, enables = 0, disables = 0, destroys = 0;
    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void Update() override { ++updates; }
    void OnDestroy() override { ++destroys; }
};

struct Waiter : Component {
    std::vector<std::string> log;
    // A coroutine: the arguments are taken by value, so they are copied into the coroutine's frame
    // and stay valid across the wait. "start" is written before the first co_await, which lets a
    // test see whether StartRoutine runs the body at once or leaves it for the next frame.
    Routine Seconds(float s, bool realtime) {
        log.push_back("start");
        if (realtime) co_await WaitForSecondsRealtime(s);
        else co_await WaitForSeconds(s);
        log.push_back("done");
    }
    // Waits before it logs, so nothing is written when the routine starts, and each resumption
    // adds exactly one entry. The size of the log is therefore the number of times the routine has
    // been resumed.
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
            log.push_back("frame");
        }
    }
    Routine Inner() {
        log.push_back("inner");
        co_await WaitForSeconds(0.1f);
        log.push_back("inner done");
    }
    // Awaiting another Routine suspends this one until the inner one has finished, so "outer done"
    // can only follow "inner done".
    Routine Outer() {
        co_await Inner();
        log.push_back("outer done");
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame();
        log.push_back("eof");
    }
};

// A component whose Component part does not sit at its start.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 42;
};
// The order of the bases matters. With Tagged first, a Component pointer and a LateBase pointer to
// the same object hold different addresses. Code that carries the pointer through an untyped or
// Component form must convert it back with a proper cast, or tag would be read from the wrong
// place.
struct LateBase : Tagged, Component {};

struct Bound : Component {
    int value = 0;
    float speed = 0;
    std::string label;
    GameObject* target = nullptr;
    Counter* counter = nullptr;
    LateBase* late = nullptr;
    // Both textures start non-null on purpose. After binding, a null texture means that the binder
    // emptied the field, and a non-null keptTexture means that it left the field alone; with null
    // defaults the two outcomes would look the same.
    std::shared_ptr<Texture2D> texture = std::make_shared<Texture2D>(1, 1);
    std::shared_ptr<Texture2D> keptTexture = std::make_shared<Texture2D>(1, 1);
    bool awakeSawTarget = false;
    // Records what Awake could see, since looking at target after Instantiate returns would not
    // show whether it was set before or after Awake.
    void Awake() override { awakeSawTarget = target != nullptr; }
    // Each call pairs a key in the template's data with a member, and the member's type selects
    // how the value is read: plain values, references to objects or components of the same
    // template, or a resource to load. A key absent from the data leaves the member's default in
    // place.
    void Bind(FieldBinder& f) override {
        f("value", value);
        f("speed", speed);
        f("label", label);
        f("target", target);
        f("counter", counter);
        f("late", late);
        f("texture", texture);
        f("keptTexture", keptTexture);  // not in the data: stays
    }
};
HL_REGISTER_COMPONENT(Counter);
HL_REGISTER_COMPONENT(Bound);
HL_REGISTER_COMPONENT(LateBase);

struct Single : SingletonComponent<Single> {};

// Steps the engine by a given time instead of the real clock, so waits can be counted in frames:
// at the default 1/60 s, a wait of 0.5 s is 30 frames. Tests step to either side of such a
// boundary, never exactly onto it, because summed fractions may land just above or below.
void Frames(Engine& e, int frames, double dt = 1.0 / 60) {
    for (int i = 0; i < frames; ++i) e.Frame(dt);
}

}  // namespace

TEST(EngineObjects, FindByPathAndHierarchyHooks) {
    Engine engine;
    GameObject* root = GameObject::Create("Root");
    GameObject* content = GameObject::Create("Content", &root->transform());
    GameObject* icon = GameObject::Create("Character Icon", &content->transform());
    auto* counter = icon->AddComponent<Counter>();
    // Transform::Find takes a path relative to the transform and leaves out its own name, while
    // GameObject::Find starts from the name of a root object. A space is an ordinary character in
    // a path.
    EXPECT_EQ(root->transform().Find("Content/Character Icon"), &icon->transform());
    EXPECT_EQ(GameObject::Find("Root/Content/Character Icon"), icon);
    EXPECT_EQ(root->transform().Find("Content/Nope"), nullptr);

    Frames(engine, 2);
    EXPECT_EQ(counter->awakes, 1);
    EXPECT_EQ(counter->updates, 2);
    root->SetActive(false);
    // Only the root was switched off. The icon keeps its own active flag but counts as inactive
    // through its ancestor, and its component gets OnDisable during the SetActive call, before
    // another frame runs.
    EXPECT_FALSE(icon->activeInHierarchy());
    EXPECT_EQ(counter->disables, 1);
    Frames(engine, 2);
    EXPECT_EQ(counter->updates, 2);
    root->SetActive(true);
    // Two in all: one from AddComponent on an active object and one from this reactivation. Awake
    // is not repeated.
    EXPECT_EQ(counter->enables, 2);
    // OnDestroy reaches components of descendants within the Destroy call, so the count is read
    // before the next frame. The lookup by name is checked only after a frame has passed.
    GameObject::Destroy(root);
    EXPECT_EQ(counter->destroys, 1);
    Frames(engine, 1);
    EXPECT_EQ(GameObject::Find("Root"), nullptr);
}

TEST(EngineObjects, WorldTransformsFollowParents) {
    Engine engine;
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C", &parent->transform());
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    child->transform().SetLocalPosition({1, 1, 0});
    // The parent's scale applies to the child's offset before the parent's position is added: x =
    // 10 + 2 * 1 = 12 and y = 0 + 2 * 1 = 2.
    EXPECT_NEAR(child->transform().position().x, 12.0f, 1e-5);
    EXPECT_NEAR(child->transform().position().y, 2.0f, 1e-5);
    parent->transform().SetLocalEulerAngles({0, 0, 90});
    // The scaled offset (2, 2) turned by 90 degrees about z becomes (-2, 2), so the child sits at
    // (10 - 2, 0 + 2) = (8, 2). The looser tolerance allows for the error of the trigonometry.
    EXPECT_NEAR(child->transform().position().x, 8.0f, 1e-4);
    EXPECT_NEAR(child->transform().position().y, 2.0f, 1e-4);
    // With true as the second argument the world placement is kept, so the local values are
    // recomputed: the child takes over the parent's scale of 2 as its own once it has no parent.
    child->transform().SetParent(nullptr, true);
    EXPECT_NEAR(child->transform().position().x, 8.0f, 1e-4);
    EXPECT_NEAR(child->transform().localScale().x, 2.0f, 1e-5);
}

// The first holder keeps Instance; a later copy has its whole GameObject destroyed during
// AddComponent, not just the component. Quit then clears Instance, which is static and would
// otherwise point into a finished engine.
TEST(EngineObjects, SecondSingletonDestroysItsOwnObject) {
    Engine engine;
    GameObject* a = GameObject::Create("A");
    auto* first = a->AddComponent<Single>();
    GameObject* b = GameObject::Create("B");
    b->AddComponent<Single>();
    EXPECT_EQ(Single::Instance, first);
    EXPECT_TRUE(b->isDestroyed());
    engine.Quit();
    EXPECT_EQ(Single::Instance, nullptr);
}

namespace {

// A singleton on top of another component class, as the panels are; it counts its own hooks.
struct PanelBase : Component {
    int awakes = 0;
    void Awake() override { ++awakes; }
};
struct PanelSingle : SingletonComponent<PanelSingle, PanelBase> {
    // Static because they are read after the engine has freed the components, when a member could
    // no longer be reached. They also survive from one engine to the next, so a test resets them
    // before it counts.
    static inline int destroys = 0, disables = 0, quitsSeeingOther = 0;
    void OnDisable() override { ++disables; }
    void OnDestroy() override { ++destroys; }  // never calls a base: the engine clears the instance
    // Looks at the other singleton, not its own, to show that no instance is cleared while quit
    // hooks are still running.
    void OnApplicationQuit() override { quitsSeeingOther += Single::Instance != nullptr ? 1 : 0; }
};

}  // namespace

TEST(EngineObjects, TheEngineClearsSharedInstancesWhenItGoes) {
    PanelSingle::destroys = PanelSingle::disables = 0;
    {
        // The inner block ends this engine without a call to Quit, so the checks after it cover
        // the clean-up done by the destructor alone.
        Engine first;
        GameObject::Create("Single")->AddComponent<Single>();
        auto* panel = GameObject::Create("Panel")->AddComponent<PanelSingle>();
        EXPECT_EQ(PanelSingle::Instance, panel);
        EXPECT_EQ(panel->awakes, 1);
        Frames(first, 2);
    }
    EXPECT_EQ(Single::Instance, nullptr);
    EXPECT_EQ(PanelSingle::Instance, nullptr);
    EXPECT_EQ(PanelSingle::disables, 1) << "the engine's end disables and destroys what it frees";
    EXPECT_EQ(PanelSingle::destroys, 1);

    // A second engine's copies are the shared instances, not duplicates of the old ones.
    Engine second;
    GameObject* go = GameObject::Create("Panel");
    auto* panel = go->AddComponent<PanelSingle>();
    EXPECT_EQ(PanelSingle::Instance, panel);
    EXPECT_FALSE(go->isDestroyed());

    // A duplicate goes with its object before any hook of its own runs.
    GameObject* copy = GameObject::Create("Copy");
    // AddComponent still returns a pointer for a rejected duplicate, and it is read here before
    // any frame runs. Neither Awake nor OnDestroy reached it: awakes is 0, and destroys stays at
    // the 1 left by the first engine.
    auto* duplicate = copy->AddComponent<PanelSingle>();
    EXPECT_TRUE(copy->isDestroyed());
    EXPECT_EQ(duplicate->awakes, 0);
    EXPECT_EQ(PanelSingle::destroys, 1);
    EXPECT_EQ(PanelSingle::Instance, panel);

    // Destroying the holder clears the instance, and the class can be had again.
    GameObject::Destroy(go);
    EXPECT_EQ(PanelSingle::Instance, nullptr);
    Frames(second, 1);
    GameObject::Create("Single")->AddComponent<Single>();
    auto* again = GameObject::Create("Again")->AddComponent<PanelSingle>();
    EXPECT_EQ(PanelSingle::Instance, again);

    // Quitting clears them all, once every quit hook has run with them in place.
    PanelSingle::quitsSeeingOther = 0;
    second.Quit();
    // One PanelSingle is alive at this point, and its hook found Single in place although Single
    // was created earlier. Clearing each instance straight after its own quit hook could break
    // this.
    EXPECT_EQ(PanelSingle::quitsSeeingOther, 1);
    EXPECT_EQ(PanelSingle::Instance, nullptr);
    EXPECT_EQ(Single::Instance, nullptr);
}

TEST(EngineRoutines, WaitsUnderTimeScale) {
    Engine engine;
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    w->StartRoutine(w->Seconds(0.5f, false), "scaled");
    EXPECT_EQ(w->log, (std::vector<std::string>{"start"}));  // ran to its first wait at once
    Time::SetTimeScale(0);
    Frames(engine, 120);
    EXPECT_EQ(w->log.size(), 1u) << "scaled waits hold while the time scale is 0";
    w->StartRoutine(w->Seconds(0.5f, true), "real");
    Frames(engine, 29);
    EXPECT_EQ(w->log.size(), 2u);
    Frames(engine, 2);
    EXPECT_EQ(w->log.back(), "done") << "unscaled waits run at time scale 0";
    Time::SetTimeScale(1);
    Frames(engine, 29);
    EXPECT_EQ(w->log.size(), 3u);
    Frames(engine, 2);
    EXPECT_EQ(w->log.size(), 4u);
}

TEST(EngineRoutines, FramesNestingEndOfFrameAndStops) {
    Engine engine;
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    w->StartRoutine(w->Frames(3), "frames");
    EXPECT_TRUE(w->log.empty());
    Frames(engine, 1);
    EXPECT_EQ(w->log.size(), 1u);
    w->StopRoutine("frames");
    Frames(engine, 3);
    EXPECT_EQ(w->log.size(), 1u) << "stopped by name";

    w->log.clear();
    w->StartRoutine(w->Outer());
    // Ten frames are about 0.167 s, enough for the inner wait of 0.1 s. The outer routine must
    // then go on by itself, with nothing else to resume it.
    Frames(engine, 10);
    EXPECT_EQ(w->log, (std::vector<std::string>{"inner", "inner done", "outer done"}));

    w->log.clear();
    bool renderedBefore = false;
    // The callback runs during the frame's render step and notes whether the log is still empty.
    // It proves the order: rendering comes first, and routines waiting for the end of the frame
    // are resumed after it.
    engine.SetRenderCallback([&] { renderedBefore = w->log.empty(); });
    w->StartRoutine(w->EndOfFrame());
    Frames(engine, 1);
    EXPECT_TRUE(renderedBefore);
    EXPECT_EQ(w->log, (std::vector<std::string>{"eof"}));
}

// StopRoutine by handle ends one routine and leaves its neighbour on the same component running.
// Deactivating an ancestor ends the rest for good: after reactivation the log stays the same size,
// so a component that needs its routine again must start it again. Starting an empty Routine gives
// a handle that tests false.
TEST(EngineRoutines, DeactivationStopsRoutinesAndHandlesStopOne) {
    Engine engine;
    GameObject* parent = GameObject::Create("P");
    auto* w = GameObject::Create("W", &parent->transform())->AddComponent<Waiter>();
    w->StartRoutine(w->Frames(100), "a");
    RoutineHandle b = w->StartRoutine(w->Frames(100), "b");
    Frames(engine, 2);
    w->StopRoutine(b);
    EXPECT_TRUE(w->IsRoutineRunning("a"));
    EXPECT_FALSE(w->IsRoutineRunning("b"));
    parent->SetActive(false);
    EXPECT_FALSE(w->IsRoutineRunning("a"));
    const auto size = w->log.size();
    parent->SetActive(true);
    Frames(engine, 5);
    EXPECT_EQ(w->log.size(), size);
    EXPECT_FALSE(w->StartRoutine(Routine{}));
}

// Delayed calls follow scaled time and are known by name. "Next" is due at 0.3 s, so it has not
// run after 17 frames and has run after 19 (0.317 s), when its name is also released. At time
// scale 0 the repeating call stops firing. After CancelInvoke a full second passes at normal
// speed, room for about ten more calls, and none may come.
TEST(EngineInvoke, DelayedCallsByNameOnScaledTime) {
    Engine engine;
    auto* c = GameObject::Create("C")->AddComponent<Counter>();
    int once = 0, repeated = 0;
    c->Invoke("Next", 0.3f, [&] { ++once; });
    c->InvokeRepeating("Tick", 0.1f, 0.1f, [&] { ++repeated; });
    EXPECT_TRUE(c->IsInvoking("Next"));
    Frames(engine, 17);  // 0.283 s
    EXPECT_EQ(once, 0);
    Frames(engine, 2);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(c->IsInvoking("Next"));
    Time::SetTimeScale(0);
    const int before = repeated;
    Frames(engine, 60);
    EXPECT_EQ(repeated, before);
    Time::SetTimeScale(1);
    c->CancelInvoke("Tick");
    Frames(engine, 60);
    EXPECT_EQ(repeated, before);
}

TEST(EngineTemplates, InstantiateBindsFieldsAndReferencesBeforeAwake) {
    Engine engine;
    Resources::SetRoot(HOPLARK_TEST_FIXTURES "/resources");
    GameObject* parent = GameObject::Create("Pool");
    GameObject* go = GameObject::Instantiate("Prefabs/Test/Thing", &parent->transform());
    ASSERT_NE(go, nullptr);
    auto* bound = go->GetComponent<Bound>();
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->value, 7);
    EXPECT_FLOAT_EQ(bound->speed, 2.5f);
    EXPECT_EQ(bound->label, "hello");
    // References in the data are resolved to objects of this new instance, so the expected pointer
    // is looked up under go itself.
    EXPECT_EQ(bound->target, &go->transform().Find("Model/Head")->gameObject());
    ASSERT_NE(bound->counter, nullptr);
    EXPECT_EQ(bound->late, go->transform().Find("Model")->gameObject().GetComponent<LateBase>());
    ASSERT_NE(bound->late, nullptr);
    // Reading tag through the bound pointer checks the pointer adjustment: a wrongly converted
    // LateBase pointer would not give 42.
    EXPECT_EQ(bound->late->tag, 42);
    EXPECT_EQ(bound->texture, nullptr) << "a missing resource empties the field, with a log line";
    EXPECT_NE(bound->keptTexture, nullptr);
    EXPECT_TRUE(bound->awakeSawTarget);
    EXPECT_FALSE(go->transform().Find("Hidden")->gameObject().activeSelf());
    EXPECT_EQ(bound->counter->awakes, 1);
    auto* hiddenCounter = go->transform().Find("Hidden")->gameObject().GetComponent<Counter>();
    EXPECT_EQ(hiddenCounter->awakes, 0) << "inactive objects wake on first activation";
    EXPECT_NEAR(go->transform().localPosition().y, 3.0f, 1e-6);

    GameObject* copy = GameObject::Instantiate(*go, &parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<Bound>()->value, 7);
    // Copying a live object must redirect references that point inside it. The copy's target is
    // the copy's own Head; a plain copy of the pointer would leave it tied to the original.
    EXPECT_EQ(copy->GetComponent<Bound>()->target, &copy->transform().Find("Model/Head")->gameObject());
    EXPECT_EQ(GameObject::Instantiate("Prefabs/Test/Missing"), nullptr);
    Resources::SetRoot(HOPLARK_RESOURCE_DIR);
}

TEST(EngineRandom, RangesAndDeterminism) {
    Random::InitState(42);
    std::vector<int> first;
    bool sawMin = false, sawMaxMinusOne = false;
    for (int i = 0; i < 2000; ++i) {
        // The int overload excludes its upper bound, so Range(0, 3) gives 0, 1 or 2, while the
        // float overload may return its upper bound. The literals choose the overload. The flags
        // make sure that both ends, 0 and 2, really turn up.
        const int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawMin |= v == 0;
        sawMaxMinusOne |= v == 2;
        if (i < 10) first.push_back(v);
        const float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    // An empty int range returns its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::InitState(42);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Random::Range(0, 3), first[static_cast<std::size_t>(i)]);
        // The result is unused, but the draw must stay: the first loop took one float after each
        // int, and the replay has to consume the generator in the same order for the ints to
        // match.
        Random::Range(1.0f, 2.0f);
    }
}

TEST(EngineClock, TicksDaysAndSetClock) {
    const DateTime epoch = DateTime::FromCivil(1970, 1, 1);
    // A tick is 100 ns, counted from the start of year 1, so whole seconds are multiples of
    // 10,000,000.
    EXPECT_EQ(epoch.ticks, 621355968000000000LL);  // the well-known tick count of 1970-01-01
    EXPECT_EQ(epoch.DaysSince1970(), 0);
    const DateTime d = DateTime::FromCivil(2026, 12, 22, 21, 30, 5);
    EXPECT_EQ(d.year(), 2026);
    EXPECT_EQ(d.month(), 12);
    EXPECT_EQ(d.day(), 22);
    EXPECT_EQ(d.hour(), 21);
    EXPECT_EQ(d.minute(), 30);
    EXPECT_EQ(d.second(), 5);
    EXPECT_EQ(d.dayOfWeek(), DayOfWeek::Tuesday);
    EXPECT_EQ(d.ToIsoString(), "2026-12-22T21:30:05");
    EXPECT_EQ(DateTime::Parse("2026-12-22T21:30:05")->ticks, d.ticks);
    // Well formed but not a real date: Parse checks the day against the month and returns an empty
    // result instead of rolling over into March.
    EXPECT_FALSE(DateTime::Parse("2026-02-31"));
    EXPECT_FALSE(DateTime::Parse("tomorrow"));

    Engine engine;
    Clock::Set(d);
    Frames(engine, 60);
    // The tolerance is tight enough to catch rounding in each frame. A frame of 1/60 s is
    // 166,666.67 ticks; dropping the fraction 60 times would lose about 40 ticks, or 4e-6 s, so
    // the clock must carry the fraction along.
    EXPECT_NEAR(Clock::Now().SecondsSince(d), 1.0, 1e-6) << "a set clock moves with unscaled time";
    Clock::Advance(3600);
    // The clock stood at 21:30:06 after the frames, and 3600 s more makes it 22:30:06.
    EXPECT_EQ(Clock::Now().hour(), 22);
    Clock::UseSystemClock();
}

// Without a display the refresh rate counts as 60 Hz. A VSync count of 2 gives 60 / 2 = 30 frames
// a second, and only a count of 0 lets the target frame rate decide. In the last check the target
// is still 15, yet the result is 1/60, so VSync wins.
TEST(EngineFrame, HeadlessFrameRateFollowsVSyncAndTarget) {
    Engine engine;
    QualitySettings::SetVSyncCount(2);
    EXPECT_DOUBLE_EQ(engine.DesiredFrameSeconds(), 1.0 / 30);
    QualitySettings::SetVSyncCount(0);
    Application::SetTargetFrameRate(15);
    EXPECT_DOUBLE_EQ(engine.DesiredFrameSeconds(), 1.0 / 15);
    QualitySettings::SetVSyncCount(1);
    EXPECT_DOUBLE_EQ(engine.DesiredFrameSeconds(), 1.0 / 60);
}

TEST(EngineRoutines, RestartRightAfterStopRunsOnce) {
    Engine engine;
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    // Each round replaces the routine of the round before; in the first there is nothing to stop.
    // If a stopped routine stayed queued, the ten frames counted below would log 20 or 30 entries
    // instead of 10.
    for (int round = 0; round < 3; ++round) {
        w->StopRoutine("frames");
        w->StartRoutine(w->Frames(1000), "frames");
        Frames(engine, 1);
    }
    w->log.clear();
    Frames(engine, 10);
    EXPECT_EQ(w->log.size(), 10u) << "a restarted routine must be resumed once per frame";
}

TEST(EngineResources, CopiesOfMeshesAndTexturesAreNewOnTheGpu) {
    auto cube = Mesh::Cube();
    // Stands in for an upload: a non-zero handle with a matching revision makes the cube look
    // current on the GPU, without needing a graphics context. A copy that kept the handle would
    // share buffers with the cube.
    cube->gpuHandle = 7;
    cube->gpuRevision = cube->revision;
    Mesh painted(*cube);
    painted.SetColors(Color::Black());
    EXPECT_EQ(painted.gpuHandle, 0u) << "a painted copy must upload to its own buffers";
    EXPECT_EQ(cube->gpuHandle, 7u);
    Texture2D tex(2, 2);
    tex.gpuHandle = 3;
    Texture2D copy(tex);
    EXPECT_EQ(copy.gpuHandle, 0u);
}

TEST(EngineResources, LoadAllFindsAFoldersSpritesAndTheSettingsBesideThem) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / ("hoplark-sprites-" + std::to_string(::getpid()));
    const std::filesystem::path folder = root / "Textures/Set";
    std::filesystem::create_directories(folder / "Nested");
    const std::filesystem::path png = std::filesystem::path(HOPLARK_RESOURCE_DIR) / "Textures/Character/Pattern/00.png";
    for (const char* name : {"Bordered.png", "Plain.png", "Nested/Inner.png"}) std::filesystem::copy_file(png, folder / name);
    // The temporary stream is closed at the end of the statement, so the settings are on disk
    // before anything loads them.
    std::ofstream(folder / "Bordered.sprite.json") << R"({"border": [1, 2, 3, 4], "pixelsPerUnit": 50})";
    std::ofstream(folder / "Lonely.sprite.json") << R"({"border": [1, 1, 1, 1]})";  // settings of no picture
    Resources::SetRoot(root.string());
    auto sprites = Resources::LoadAll<Sprite>("Textures/Set");
    // Two of the files must not count: Nested/Inner.png, because the listing does not go into
    // subfolders, and the Lonely settings, which have no picture. The sprites are expected in name
    // order.
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0]->name(), "Bordered");
    EXPECT_EQ(sprites[0]->border, Vector4(1, 2, 3, 4));
    EXPECT_FLOAT_EQ(sprites[0]->pixelsPerUnit, 50.0f);
    EXPECT_EQ(sprites[1]->name(), "Plain");
    EXPECT_EQ(sprites[1]->border, Vector4(0, 0, 0, 0));
    // Compares pointers: a single load after LoadAll returns the sprite already held, not a second
    // one made from the same file.
    EXPECT_EQ(Resources::Load<Sprite>("Textures/Set/Bordered"), sprites[0]);
    // A file the folder's listing never saw is still found one at a time.
    std::ofstream(folder / "Later.sprite.json") << R"({"pixelsPerUnit": 25})";
    std::filesystem::copy_file(png, folder / "Later.png");
    auto later = Resources::Load<Sprite>("Textures/Set/Later");
    ASSERT_NE(later, nullptr);
    EXPECT_FLOAT_EQ(later->pixelsPerUnit, 25.0f);
    // The test's own references go first, since sprites still held would count as used in
    // UnloadUnusedAssets. Then the root is put back, and only then is the folder deleted.
    sprites.clear();
    later.reset();
    Resources::UnloadUnusedAssets();
    Resources::SetRoot(HOPLARK_RESOURCE_DIR);
    std::filesystem::remove_all(root);
}

TEST(EngineFrame, ComponentsWithoutAFrameHookStillStartAndOthersKeepUpdating) {
    Engine engine;
    // Overrides Start but no per-frame hook, so an engine that skips components with nothing to do
    // each frame must still let this one start, exactly once.
    struct Quiet : Component {
        int starts = 0;
        void Start() override { ++starts; }
    };
    auto* quiet = GameObject::Create("Q")->AddComponent<Quiet>();
    auto* counter = GameObject::Create("C")->AddComponent<Counter>();
    Frames(engine, 5);
    EXPECT_EQ(quiet->starts, 1);
    EXPECT_EQ(counter->updates, 5);
}

namespace {

// Writes each hook it receives, in order, to the log in use.
struct HookLog : Component {
    // Static, because the logged component is often created in the middle of a frame, where the
    // test cannot hand it a log first. While it is null, hooks are dropped.
    static inline std::vector<std::string>* Sink = nullptr;
    static void Note(const char* hook) {
        if (Sink) Sink->push_back(hook);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
};

// Runs its call once, from the hook it was given.
struct Trigger : Component {
    enum class In { FixedUpdate, Update } in = In::Update;
    Function<void()> call;
    void Fire(In now) {
        if (in != now || !call) return;
        // The call is moved out and the member emptied before it runs, so a second hook finds
        // nothing to fire, and the function can safely outlast any change made to the member while
        // it runs.
        Function<void()> c = std::move(call);
        call = {};
        c();
    }
    void FixedUpdate() override { Fire(In::FixedUpdate); }
    void Update() override { Fire(In::Update); }
};

}  // namespace

// Awake and OnEnable when the component is created or activated; Start before its first FixedUpdate,
// Update or LateUpdate.
TEST(EngineFrame, HookOrderOnAComponentsFirstFrames) {
    enum class Made { BeforeFirstFrame, InUpdate, InFixedUpdate, UnderInactiveParent, UnderInactiveParentBeforeItsWaker };
    const struct Case {
        const char* name;
        Made made;
        std::vector<std::string> expected;  // over two frames; "|" marks the end of a frame
        double frameSeconds = 0.02;         // one fixed step of 0.02 s in each frame
    } cases[] = {
        {"created before the first frame", Made::BeforeFirstFrame,
         {"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "|",
          "FixedUpdate", "Update", "LateUpdate", "|"}},
        {"created in another component's Update", Made::InUpdate,
         {"Awake", "OnEnable", "|",
          "Start", "FixedUpdate", "Update", "LateUpdate", "|"}},
        {"created in another component's FixedUpdate", Made::InFixedUpdate,
         {"Awake", "OnEnable", "Start", "Update", "LateUpdate", "|",
          "FixedUpdate", "Update", "LateUpdate", "|"}},
        {"created in the first of two FixedUpdates in a frame", Made::InFixedUpdate,
         {"Awake", "OnEnable", "Start", "Update", "LateUpdate", "|",
          "FixedUpdate", "FixedUpdate", "Update", "LateUpdate", "|"}, 0.04},
        {"under an inactive parent, activated in a later Update", Made::UnderInactiveParent,
         {"Awake", "OnEnable", "Start", "Update", "LateUpdate", "|",
          "FixedUpdate", "Update", "LateUpdate", "|"}},
        // The Update pass has gone by its place: it starts in the next frame's start pass.
        {"under an inactive parent, activated by a component made after it", Made::UnderInactiveParentBeforeItsWaker,
         {"Awake", "OnEnable", "|",
          "Start", "FixedUpdate", "Update", "LateUpdate", "|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        Time::SetFixedDeltaTime(0.02f);
        std::vector<std::string> log;
        HookLog::Sink = &log;
        GameObject* parent = GameObject::Create("Parent");
        auto* trigger = GameObject::Create("Trigger")->AddComponent<Trigger>();
        auto make = [parent] { GameObject::Create("Logged", &parent->transform())->AddComponent<HookLog>(); };
        switch (c.made) {
            case Made::BeforeFirstFrame: make(); break;
            case Made::InUpdate: trigger->call = make; break;
            case Made::InFixedUpdate:
                trigger->in = Trigger::In::FixedUpdate;
                trigger->call = make;
                break;
            case Made::UnderInactiveParent:
                parent->SetActive(false);
                make();
                trigger->call = [parent] { parent->SetActive(true); };
                // Under an inactive parent even Awake is held back, so creation logs nothing.
                ASSERT_TRUE(log.empty());
                break;
            case Made::UnderInactiveParentBeforeItsWaker:
                parent->SetActive(false);
                make();
                // Made after the logged component, so its Update comes later in the pass. The
                // earlier trigger has no call in this case and does nothing.
                GameObject::Create("Late Trigger")->AddComponent<Trigger>()->call = [parent] { parent->SetActive(true); };
                break;
        }
        for (int frame = 0; frame < 2; ++frame) {
            engine.Frame(c.frameSeconds);
            log.push_back("|");
        }
        // The log is a local of this iteration, so the static pointer is dropped before the vector
        // goes out of scope.
        HookLog::Sink = nullptr;
        EXPECT_EQ(log, c.expected);
    }
}

// A component woken and then put away (a pooled object, a disabled script) waits in the start pass for
// frames; once turned on again it starts before its first FixedUpdate, however it was turned on.
TEST(EngineFrame, ComponentsPutAwayBeforeTheirStartStartWhenTurnedOnFramesLater) {
    enum class Off { Deactivated, ParentDeactivated, Disabled };
    const struct Case {
        const char* name;
        Off off;
        bool byLaterComponent;  // turned on in the Update of a component made after it, not between frames
        std::vector<std::string> expected;  // the frame it is turned on and the next
    } cases[] = {
        {"deactivated, activated between frames", Off::Deactivated, false,
         {"OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "|", "FixedUpdate", "Update", "LateUpdate", "|"}},
        {"under a deactivated parent, activated between frames", Off::ParentDeactivated, false,
         {"OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "|", "FixedUpdate", "Update", "LateUpdate", "|"}},
        {"disabled, enabled between frames", Off::Disabled, false,
         {"OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate", "|", "FixedUpdate", "Update", "LateUpdate", "|"}},
        // The Update pass has gone by its place: it starts in the next frame's start pass.
        {"disabled, enabled by a component made after it", Off::Disabled, true,
         {"OnEnable", "|", "Start", "FixedUpdate", "Update", "LateUpdate", "|"}},
        {"deactivated, activated by a component made after it", Off::Deactivated, true,
         {"OnEnable", "|", "Start", "FixedUpdate", "Update", "LateUpdate", "|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        Time::SetFixedDeltaTime(0.02f);
        std::vector<std::string> log;
        HookLog::Sink = &log;
        GameObject* parent = GameObject::Create("Parent");
        GameObject* logged = GameObject::Create("Logged", &parent->transform());
        auto* hooks = logged->AddComponent<HookLog>();
        // Made after the logged object on purpose: by the time its Update turns the component on,
        // the pass has already gone by that component.
        auto* waker = GameObject::Create("Waker")->AddComponent<Trigger>();
        switch (c.off) {
            case Off::Deactivated: logged->SetActive(false); break;
            case Off::ParentDeactivated: parent->SetActive(false); break;
            case Off::Disabled: hooks->SetEnabled(false); break;
        }
        auto turnOn = [&c, parent, logged, hooks] {
            switch (c.off) {
                case Off::Deactivated: logged->SetActive(true); break;
                case Off::ParentDeactivated: parent->SetActive(true); break;
                case Off::Disabled: hooks->SetEnabled(true); break;
            }
        };
        for (int frame = 0; frame < 4; ++frame) engine.Frame(0.02);  // the start pass settles with it put away
        // Clears away the Awake and OnEnable from creation, so the expected lists begin with the
        // OnEnable of being turned on again and hold no second Awake.
        log.clear();
        if (c.byLaterComponent) waker->call = turnOn;
        else turnOn();
        for (int frame = 0; frame < 2; ++frame) {
            engine.Frame(0.02);
            log.push_back("|");
        }
        HookLog::Sink = nullptr;
        EXPECT_EQ(log, c.expected);
    }
}
