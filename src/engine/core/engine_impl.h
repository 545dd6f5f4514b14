#pragma once
// The state behind Engine: objects, components, routines, delayed calls, time and input.
#include <array>
#include <coroutine>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"

namespace hl {

struct RoutineEntry {
    std::uint32_t id = 0;
    Component* owner = nullptr;
    std::array<char, 48> name{};
    std::coroutine_handle<Routine::promise_type> root;
    detail::RoutineWait wait;
    std::int64_t waitFrame = 0;  // frame in which the wait began; resumes only in a later frame
    bool running = false;
    bool stopRequested = false;
    bool live = false;
};

struct InvokeEntry {
    Component* owner = nullptr;
    std::array<char, 48> name{};
    double at = 0;
    double repeat = -1;  // < 0: once
    std::int64_t frameAdded = 0;
    Function<void()> call;
    bool live = false;
};

struct TimeState {
    double time = 0, unscaledTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0, smoothDeltaTime = 1.0f / 60;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    double fixedAccumulator = 0;
    double fixedTime = 0;
    std::int64_t frameCount = 0;
    bool inFixedStep = false;
    static constexpr float MaximumDeltaTime = 1.0f / 3.0f;  // a long stall never becomes one huge step
};

struct InputState {
    std::vector<InputEvent> queued;
    std::vector<InputEvent> current;
    std::array<bool, static_cast<int>(KeyCode::Count)> held{};
    std::array<bool, static_cast<int>(KeyCode::Count)> down{};
    std::array<bool, static_cast<int>(KeyCode::Count)> up{};
    bool pointerHeld = false, pointerDown = false, pointerUp = false;
    Vector2 pointer{0, 0};
    float wheel = 0;
    InputEventFilter* filter = nullptr;
    std::vector<InputEventFilter*> moreFilters;  // after `filter`, in the order added
};

struct Engine::Impl {
    std::vector<std::unique_ptr<GameObject>> objects;  // owns every object
    std::vector<GameObject*> roots;                     // hierarchy order of the scene roots
    std::unordered_map<GameObject*, std::string> rootScene;
    std::vector<Component*> components;                 // update order = creation order
    // The same, less those whose class has no such hook (known from its declarations, or dropped after the
    // first call).
    std::vector<Component*> fixedUpdaters, updaters, lateUpdaters;
    // `updaters` and `unstarted` hold only awake components, in creation order, so one never woken
    // costs the frame nothing. Start runs for `unstarted` before the fixed steps.
    std::vector<Component*> unstarted;
    std::vector<Component*> newlyAwake;      // woken since the last merge into `unstarted`
    // Counts the times an object went active or a component was enabled: while it stands where the last
    // start pass left it, no component in `unstarted` can have become ready to start.
    std::uint64_t activations = 0;
    std::uint64_t activationsAtStartPass = ~std::uint64_t{0};
    std::vector<Component*> wokenForUpdate;  // woken since the last merge into `updaters`
    std::vector<Component*> wokenVisited;    // woken and already visited in this Update pass
    std::uint32_t nextSerial = 0;       // creation order of components
    bool componentsDirty = false;
    std::vector<GameObject*> pendingDestroy;
    int awakeSuspended = 0;
    std::vector<Component*> pendingAwake;

    std::vector<RoutineEntry*> routines;
    std::vector<std::unique_ptr<RoutineEntry>> routinePool;
    std::vector<RoutineEntry*> freeRoutines;
    std::uint32_t nextRoutineId = 1;
    RoutineEntry* resuming = nullptr;

    std::vector<InvokeEntry> invokes;

    std::vector<FramePhaseListener*> listeners;
    TimeState time;
    InputState input;
    bool paused = false;
    bool quitDone = false;

    Impl();
    void RegisterComponent(Component* c);
    // Puts `add` (emptied) into `list` at their creation places; never walked while either is.
    void MergeByCreation(std::vector<Component*>& list, std::vector<Component*>& add);
    // The Update pass: every awake component in creation order, Start first for those not started;
    // one woken during the pass runs at its creation place if the pass has not gone by it.
    void RunUpdatePass();
    void UnregisterObjectComponents(GameObject& go);
    void RunAwake(Component* c);
    static void ClaimSingleton(Component* c);
    static void ReleaseSingleton(Component* c);
    void TearDown();
    void StartPending();
    void StopRoutinesOf(Component* c);
    void StopRoutinesInHierarchy(GameObject& go);
    void CancelInvokesOf(Component* c);
    void ResumeRoutines(bool endOfFrame);
    void RunInvokes();
    void FreeDestroyed();
    void Release(RoutineEntry* e);
    void CompactRoutines();
    void Resume(RoutineEntry* e);
    void Step(double unscaledDelta);
};

Engine::Impl& CurrentImpl();
Engine::Impl* CurrentImplOrNull();

void CopyName(std::array<char, 48>& dst, std::string_view src);
inline bool NameIs(const std::array<char, 48>& n, std::string_view s) {
    return s.size() < n.size() && std::string_view(n.data()) == s;
}

}  // namespace hl
