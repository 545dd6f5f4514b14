/*
 * Runs the engine's frame and keeps the lists it works through: components by phase, coroutine
 * routines, delayed calls, input events and objects waiting to be freed. A component is registered
 * with a rising serial, passes through RunAwake into two "newly woken" lists, and is merged from
 * there in creation order into the lists that give it Start and Update. Frame calls Step for the
 * simulation, then renders, resumes end-of-frame routines and frees destroyed objects last, so raw
 * pointers in the lists stay valid while a frame runs. The Time and Input facades read the current
 * engine and need one to exist, while Screen, QualitySettings and most of Application use the
 * process-wide PlatformState.
 */
#include <algorithm>
#include <cstring>

#include "engine/core/engine_impl.h"
#include "engine/core/platform_state.h"

namespace hl {

namespace {
// The engine constructed last, or null. Current() dereferences it unchecked, so code that may run
// without an engine asks HasCurrent() or CurrentImplOrNull() first.
Engine* g_current = nullptr;
}

PlatformState& Platform() {
    // Built on first use and shared by all engines, so settings made before an engine exists are
    // kept.
    static PlatformState state;
    return state;
}

void CopyName(std::array<char, 48>& dst, std::string_view src) {
    // One byte is kept for the terminator: a 60-byte name is cut to its first 47. An empty view
    // may hold a null pointer, hence the test before memcpy.
    const std::size_t n = std::min(src.size(), dst.size() - 1);
    if (n > 0) std::memcpy(dst.data(), src.data(), n);
    dst[n] = '\0';
}

Engine::Impl& CurrentImpl() { return Engine::Current().impl(); }
Engine::Impl* CurrentImplOrNull() { return g_current ? &g_current->impl() : nullptr; }

Engine::Impl::Impl() {
    // Starting capacities, not limits: until a list outgrows its figure, adding to it during a
    // frame allocates nothing.
    objects.reserve(1024);
    components.reserve(2048);
    fixedUpdaters.reserve(2048);
    updaters.reserve(2048);
    lateUpdaters.reserve(2048);
    unstarted.reserve(2048);
    newlyAwake.reserve(256);
    wokenForUpdate.reserve(256);
    wokenVisited.reserve(256);
    routines.reserve(128);
    freeRoutines.reserve(128);
    invokes.reserve(64);
    input.queued.reserve(64);
    input.current.reserve(64);
    pendingDestroy.reserve(64);
}

Engine::Engine() : impl_(std::make_unique<Impl>()) { g_current = this; }

Engine::~Engine() {
    // Tear down while this engine is still current, so hooks find it.
    Engine* previous = g_current;
    g_current = this;
    impl_->TearDown();
    // If another engine was current before this destructor ran, it becomes current again;
    // otherwise no dangling pointer is left behind.
    g_current = previous == this ? nullptr : previous;
}

Engine& Engine::Current() { return *g_current; }
bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::AddPhaseListener(FramePhaseListener* listener) {
    // Listeners are called in the order they were added, and adding one twice has no effect, so
    // none gets a phase twice.
    if (std::find(impl_->listeners.begin(), impl_->listeners.end(), listener) == impl_->listeners.end())
        impl_->listeners.push_back(listener);
}
void Engine::RemovePhaseListener(FramePhaseListener* listener) {
    auto& l = impl_->listeners;
    l.erase(std::remove(l.begin(), l.end(), listener), l.end());
}

double Engine::DesiredFrameSeconds() const {
    const PlatformState& p = Platform();
    // Vertical sync wins over the target rate and is counted in 60 Hz refreshes: a count of 2
    // gives 2/60, about 0.033 s, even if the target rate is 60.
    if (p.vSyncCount > 0) return p.vSyncCount / 60.0;
    if (p.targetFrameRate > 0) return 1.0 / p.targetFrameRate;
    return 1.0 / 60.0;
}

void Engine::SetApplicationPaused(bool paused) {
    if (impl_->paused == paused) return;
    impl_->paused = paused;
    // The hooks may create or destroy root objects, so the loop walks a copy of the list.
    std::vector<GameObject*> roots = impl_->roots;
    for (GameObject* root : roots) root->BroadcastApplicationPause(paused);
}

void Engine::Quit() {
    if (impl_->quitDone) return;
    impl_->quitDone = true;
    quitRequested_ = true;
    // Set before the hooks run, so Application::isQuitting() is already true inside them.
    Platform().quitting = true;
    std::vector<GameObject*> roots = impl_->roots;
    for (GameObject* root : roots) root->BroadcastApplicationQuit();
    // Every quit hook has seen the shared instances; now they are gone.
    for (Component* c : impl_->components) Impl::ReleaseSingleton(c);
}

// Every object goes the way a destroyed one goes (OnDisable, OnDestroy, its shared instance cleared),
// then the memory is freed. Objects that hooks make on the way are destroyed too.
void Engine::Impl::TearDown() {
    const std::vector<GameObject*> rootsNow = roots;
    for (GameObject* root : rootsNow) root->MarkDestroyed();
    // Hooks can append to `objects` while the loop runs, which is why it rereads the size and uses
    // an index. With 100 objects at the start the limit is 1424.
    const std::size_t limit = objects.size() * 4 + 1024;  // a hook that keeps making objects cannot stall us
    for (std::size_t i = 0; i < objects.size() && i < limit; ++i)
        if (!objects[i]->isDestroyed()) objects[i]->MarkDestroyed();
    // Coroutine frames are destroyed while the objects still exist, because locals in them may
    // refer to those objects as they are destructed.
    for (RoutineEntry* e : routines)
        if (e->live && e->root) e->root.destroy();
    routines.clear();
    invokes.clear();
    for (auto* list : {&components, &fixedUpdaters, &updaters, &lateUpdaters, &unstarted, &newlyAwake, &wokenForUpdate, &wokenVisited})
        list->clear();
    pendingAwake.clear();
    pendingDestroy.clear();
    roots.clear();
    rootScene.clear();
    // This list owns the objects, so it goes last, after the lists of raw component pointers have
    // been emptied.
    objects.clear();
}

// ---- components ----

void Engine::Impl::RegisterComponent(Component* c) {
    // Serials grow with creation and give the calling order used in this file. Counting up before
    // assigning leaves 0 free, which RunUpdatePass uses for "none visited yet".
    c->serial_ = ++nextSerial;
    components.push_back(c);
    if (c->hasFixedUpdate_) fixedUpdaters.push_back(c);
    if (c->hasLateUpdate_) lateUpdaters.push_back(c);
    // `updaters` and `unstarted` take it once it is awake (MergeByCreation).
}

void Engine::Impl::MergeByCreation(std::vector<Component*>& list, std::vector<Component*>& add) {
    if (add.empty()) return;
    std::sort(add.begin(), add.end(), [](Component* a, Component* b) { return a->serial_ < b->serial_; });
    // Both are in creation order: merge from the back, in place, so nothing is allocated while the
    // list has room.
    std::size_t i = list.size(), j = add.size(), out = list.size() + add.size();
    list.resize(out);
    // With serials 2, 5, 9 in `list` and 3, 7 in `add`, the slots fill from the back with 9, 7, 5,
    // 3. Then `add` is used up and the loop stops, as 2 already sits in its place.
    while (j > 0) {
        if (i > 0 && list[i - 1]->serial_ > add[j - 1]->serial_) list[--out] = list[--i];
        else list[--out] = add[--j];
    }
    add.clear();
}

namespace {
// Keeps the order; never allocates.
template <typename Keep>
void CompactInPlace(std::vector<Component*>& list, Keep keep) {
    // `kept` never runs ahead of the read position, so a write lands only on a slot that has
    // already been read.
    std::size_t kept = 0;
    for (Component* c : list)
        if (keep(c)) list[kept++] = c;
    list.resize(kept);
}
}  // namespace

void Engine::Impl::ClaimSingleton(Component* c) {
    if (!c->singleton_) return;
    Component* holder = c->singleton_->get();
    // The first component to claim keeps the shared instance. A later one is only marked here, and
    // RunAwake destroys its whole game object instead of waking it.
    if (holder == nullptr) c->singleton_->set(c);
    else if (holder != c) c->singletonDuplicate_ = true;
}

void Engine::Impl::ReleaseSingleton(Component* c) {
    // The holder is compared first, so a duplicate that goes away does not clear the instance of
    // the first copy.
    if (c->singleton_ && c->singleton_->get() == c) c->singleton_->set(nullptr);
}

void Engine::Impl::RunAwake(Component* c) {
    if (c->awoken_ || c->destroyed_) return;
    if (c->singletonDuplicate_) {
        GameObject::Destroy(&c->gameObject());  // the shared instance stays with the first copy
        return;
    }
    // Set before Awake(), so a nested call for the same component returns at once instead of
    // waking it twice.
    c->awoken_ = true;
    newlyAwake.push_back(c);
    wokenForUpdate.push_back(c);
    c->Awake();
    // Awake() may have destroyed, disabled or deactivated the component, so its state is read
    // again before OnEnable().
    if (!c->destroyed_ && c->enabled_ && c->gameObject().activeInHierarchy()) c->OnEnable();
}

// Start for every awake, active and enabled component that has not started, so it comes before the
// component's first FixedUpdate. Those made later in the frame start in the Update phase.
void Engine::Impl::StartPending() {
    // Pooled objects sit in `unstarted` inactive for the whole run: look at them again only when one of
    // them may have woken, gone active or been enabled since.
    if (newlyAwake.empty() && activations == activationsAtStartPass) return;
    activationsAtStartPass = activations;  // what a Start below turns on is looked at next frame, as before
    MergeByCreation(unstarted, newlyAwake);
    // A component woken by a Start() in this loop goes to `newlyAwake`, not to `unstarted`, so the
    // list does not change under the loop.
    const std::size_t n = unstarted.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = unstarted[i];
        if (c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->Start();
    }
    // Inactive and disabled components stay for a later pass. Those that RunUpdatePass started in
    // the meantime leave here too.
    CompactInPlace(unstarted, [](Component* c) { return !c->started_; });
}

// ---- routines ----

void Engine::Impl::Release(RoutineEntry* e) {
    // Destroying a coroutine is allowed only while it is suspended. Callers therefore release an
    // entry only when it is not running and otherwise set stopRequested.
    if (e->root) e->root.destroy();
    e->root = {};
    e->live = false;
    e->owner = nullptr;
    // The entry goes back to the free list only when it leaves `routines` (CompactRoutines), so a
    // routine restarted right after a stop never sits in the list twice.
}

void Engine::Impl::CompactRoutines() {
    std::size_t kept = 0;
    for (RoutineEntry* e : routines) {
        // Entries are owned by `routinePool`, so moving these pointers between the lists neither
        // frees nor copies a routine.
        if (e->live) routines[kept++] = e;
        else freeRoutines.push_back(e);
    }
    routines.resize(kept);
}

void Engine::Impl::StopRoutinesOf(Component* c) {
    for (RoutineEntry* e : routines)
        if (e->live && e->owner == c) {
            // A routine that stops itself, or is stopped by something it called, is still
            // executing. The flag lets Resume release it once it has suspended.
            if (e->running) e->stopRequested = true;
            else Release(e);
        }
}

void Engine::Impl::CancelInvokesOf(Component* c) {
    for (InvokeEntry& i : invokes)
        if (i.owner == c) i.live = false;
}

void Engine::Impl::Resume(RoutineEntry* e) {
    // Resumes can nest, since a routine may start another one and StartRoutine runs it at once.
    // The outer entry is put back afterwards, so its next wait is written to its own record.
    RoutineEntry* outer = resuming;
    resuming = e;
    e->running = true;
    // Cleared before resuming, so the old wait cannot count again. If the routine suspends without
    // setting a new kind, None brings it back in the next frame's normal pass.
    e->wait.kind = WaitKind::None;
    e->waitFrame = time.frameCount;
    // When the wait names a coroutine of its own, that one is resumed; otherwise the root is.
    // Completion is still judged by the root below.
    std::coroutine_handle<> h = e->wait.current ? e->wait.current : std::coroutine_handle<>(e->root);
    h.resume();
    e->running = false;
    resuming = outer;
    // The coroutine has suspended or finished by now, so destroying it is allowed, and a stop
    // requested during the run takes effect here.
    if (e->stopRequested || e->root.done()) Release(e);
}

void Engine::Impl::ResumeRoutines(bool endOfFrame) {
    // Routines started during the loop are appended and have already run to their first wait, so
    // this pass leaves them out. Indexing is needed because appending may move the list.
    const std::size_t count = routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineEntry* e = routines[i];
        if (!e->live || e->running) continue;
        // A routine that began waiting in frame 10 is looked at again in frame 11 at the earliest,
        // even for a wait of zero seconds. End-of-frame waits are exempt, so one begun during
        // frame 10's Update still resumes at the end of frame 10.
        if (e->waitFrame >= time.frameCount && e->wait.kind != WaitKind::EndOfFrame) continue;
        bool ready = false;
        switch (e->wait.kind) {
            case WaitKind::EndOfFrame: ready = endOfFrame; break;
            case WaitKind::NextFrame: ready = !endOfFrame; break;
            case WaitKind::ScaledSeconds: ready = !endOfFrame && time.time >= e->wait.until; break;
            case WaitKind::UnscaledSeconds: ready = !endOfFrame && time.unscaledTime >= e->wait.until; break;
            case WaitKind::None: ready = !endOfFrame; break;
        }
        if (ready) Resume(e);
    }
    // Dead entries are removed only after the loop, so the indices above stay valid when a routine
    // stops others.
    CompactRoutines();
}

void Engine::Impl::RunInvokes() {
    // Calls added by a call in this loop lie beyond `count`, and frameAdded also holds them back
    // until a later frame, even with no delay.
    const std::size_t count = invokes.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!invokes[i].live || invokes[i].frameAdded >= time.frameCount || time.time < invokes[i].at) continue;
        Function<void()> call = invokes[i].call;  // the call may add invokes and move the list
        // The next time counts from the planned one, not from now, so small delays do not add up.
        // With a repeat of 0.1, a call due at 1.0 and made at 1.25 is next due at 1.1, and it is
        // made once per frame until it has caught up. The entry is updated before the call, so a
        // CancelInvoke inside it holds.
        if (invokes[i].repeat >= 0) invokes[i].at += std::max(invokes[i].repeat, 1e-4);
        else invokes[i].live = false;
        call();
    }
    invokes.erase(std::remove_if(invokes.begin(), invokes.end(), [](const InvokeEntry& e) { return !e.live; }),
                  invokes.end());
}

RoutineHandle Component::StartRoutine(Routine routine, std::string_view name) {
    // An empty handle means that nothing was started, here and for an inactive or destroyed owner
    // below.
    if (!routine.valid()) return {};
    Engine::Impl& impl = CurrentImpl();
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_) {
        LogWarning("Routine {} not started: {} is inactive.", name, gameObject_ ? gameObject_->name() : "?");
        return {};
    }
    RoutineEntry* e;
    if (impl.freeRoutines.empty()) {
        impl.routinePool.push_back(std::make_unique<RoutineEntry>());
        e = impl.routinePool.back().get();
    } else {
        // Finished entries are reused, so starting a routine allocates a new entry only when none
        // is free.
        e = impl.freeRoutines.back();
        impl.freeRoutines.pop_back();
    }
    // Each start gets a new id, so a handle kept from an earlier routine does not match a later
    // one that reuses the entry.
    e->id = impl.nextRoutineId++;
    e->owner = this;
    CopyName(e->name, name);
    // The entry takes over the coroutine here, and from now on Release or TearDown destroys it.
    e->root = routine.Release();
    e->wait = {};
    e->running = false;
    e->stopRequested = false;
    e->live = true;
    impl.routines.push_back(e);
    // The routine may run to its end in the Resume below without ever waiting, so the returned
    // handle can name one that is already over.
    const RoutineHandle handle{e->id};
    impl.Resume(e);  // runs to its first wait now
    return handle;
}

void Component::StopRoutine(RoutineHandle handle) {
    if (!handle) return;
    Engine::Impl& impl = CurrentImpl();
    for (RoutineEntry* e : impl.routines)
        if (e->live && e->id == handle.id && e->owner == this) {
            if (e->running) e->stopRequested = true;
            else impl.Release(e);
        }
}

void Component::StopRoutine(std::string_view name) {
    Engine::Impl& impl = CurrentImpl();
    // Stops each live routine of this component with that name, not just the first; routines of
    // other components are left alone.
    for (RoutineEntry* e : impl.routines)
        if (e->live && e->owner == this && NameIs(e->name, name)) {
            if (e->running) e->stopRequested = true;
            else impl.Release(e);
        }
}

void Component::StopAllRoutines() { CurrentImpl().StopRoutinesOf(this); }

bool Component::IsRoutineRunning(std::string_view name) const {
    // A routine that has been told to stop but has not suspended yet already counts as not
    // running.
    for (RoutineEntry* e : CurrentImpl().routines)
        if (e->live && !e->stopRequested && e->owner == this && NameIs(e->name, name)) return true;
    return false;
}

void Component::Invoke(std::string_view name, float delaySeconds, Function<void()> call) {
    // A negative repeat marks a one-time call, which RunInvokes drops after making it. A repeat of
    // 0 is different: it comes round every frame.
    InvokeRepeating(name, delaySeconds, -1.0f, std::move(call));
}

void Component::InvokeRepeating(std::string_view name, float delaySeconds, float repeatSeconds,
                                Function<void()> call) {
    Engine::Impl& impl = CurrentImpl();
    InvokeEntry entry;
    entry.owner = this;
    CopyName(entry.name, name);
    // The due time is on the scaled clock, so a positive delay does not run down while the time
    // scale is 0. A negative delay counts as none.
    entry.at = impl.time.time + std::max(0.0f, delaySeconds);
    entry.repeat = repeatSeconds;
    entry.frameAdded = impl.time.frameCount;
    entry.call = std::move(call);
    entry.live = true;
    impl.invokes.push_back(std::move(entry));
}

void Component::CancelInvoke(std::string_view name) {
    for (InvokeEntry& i : CurrentImpl().invokes)
        if (i.owner == this && NameIs(i.name, name)) i.live = false;
}

void Component::CancelInvoke() { CurrentImpl().CancelInvokesOf(this); }

bool Component::IsInvoking(std::string_view name) const {
    for (const InvokeEntry& i : CurrentImpl().invokes)
        if (i.live && i.owner == this && NameIs(i.name, name)) return true;
    return false;
}

namespace detail {
RoutineWait* CurrentRoutineWait() {
    Engine::Impl* impl = CurrentImplOrNull();
    // Null outside a routine. Inside one it is the wait record of the innermost routine being
    // resumed, which ResumeRoutines later reads.
    return impl && impl->resuming ? &impl->resuming->wait : nullptr;
}
double ScaledTimeNow() {
    Engine::Impl* impl = CurrentImplOrNull();
    return impl ? impl->time.time : 0.0;
}
double UnscaledTimeNow() {
    Engine::Impl* impl = CurrentImplOrNull();
    return impl ? impl->time.unscaledTime : 0.0;
}
}  // namespace detail

void Routine::promise_type::unhandled_exception() {
    // Returning instead of rethrowing keeps the exception from leaving resume() and breaking off
    // the frame; the coroutine goes on to its final suspend point.
    LogError("A routine threw; it has been stopped.");
}

// ---- the frame ----

void Engine::Impl::FreeDestroyed() {
    if (pendingDestroy.empty()) return;
    // Detach every destroyed subtree from its parent first, then free the objects.
    std::vector<GameObject*> doomed;
    // An object can be listed twice when both it and its parent were destroyed. That does no harm,
    // as the list is only used for removal and lookup.
    for (GameObject* go : pendingDestroy) go->ForEachInHierarchy([&doomed](GameObject& g) { doomed.push_back(&g); });
    pendingDestroy.clear();
    for (GameObject* go : doomed) {
        Transform& t = go->transform();
        // Only a parent that survives must forget the child; a destroyed parent is freed as well.
        if (Transform* p = t.parent(); p && !p->gameObject().isDestroyed()) {
            t.SetParent(nullptr, false);
        }
        roots.erase(std::remove(roots.begin(), roots.end(), go), roots.end());
        rootScene.erase(go);
    }
    // Sorted by address so that isDoomed can use a binary search for the many lookups below.
    std::sort(doomed.begin(), doomed.end());
    auto isDoomed = [&doomed](GameObject* g) { return std::binary_search(doomed.begin(), doomed.end(), g); };
    // The filters here read each component's game object, so they must run before `objects` frees
    // it. `wokenVisited` is not in the list because RunUpdatePass leaves it empty.
    for (auto* list : {&components, &fixedUpdaters, &updaters, &lateUpdaters, &unstarted, &newlyAwake, &wokenForUpdate})
        CompactInPlace(*list, [&](Component* c) { return !isDoomed(&c->gameObject()); });
    pendingAwake.erase(std::remove_if(pendingAwake.begin(), pendingAwake.end(),
                                      [&](Component* c) { return isDoomed(&c->gameObject()); }),
                       pendingAwake.end());
    invokes.erase(std::remove_if(invokes.begin(), invokes.end(),
                                 [&](const InvokeEntry& e) { return e.owner && isDoomed(&e.owner->gameObject()); }),
                  invokes.end());
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&](const std::unique_ptr<GameObject>& o) { return isDoomed(o.get()); }),
                  objects.end());
}

void Engine::Impl::RunUpdatePass() {
    MergeByCreation(updaters, wokenForUpdate);
    const std::uint32_t madeBefore = nextSerial;  // made during the pass: their turn is the next frame
    auto run = [](Component* c) {
        // A started component without Update has nothing to do here, but one that has not started
        // still needs its Start().
        if ((c->started_ && !c->hasUpdate_) || !c->awoken_) return;
        if (!c->isActiveAndEnabled()) return;
        if (!c->started_) {
            c->started_ = true;
            c->Start();
            // Start() may have disabled or destroyed the component, in which case its first Update
            // is skipped.
            if (!c->isActiveAndEnabled()) return;
        }
        if (c->hasUpdate_) c->Update();
    };
    // One woken during the pass takes its creation place in it, if the pass has not passed that place.
    std::uint32_t at = 0;  // creation serial of the last component visited
    auto runWokenBefore = [&](std::uint32_t limit) {
        while (!wokenForUpdate.empty()) {
            // Picks the lowest serial after the last one visited and below `limit`. If 4 has just
            // run and 9 is next, a woken 6 runs in between, while a woken 3 waits for the next
            // frame. `pick` equal to the size means none qualifies.
            std::size_t pick = wokenForUpdate.size();
            for (std::size_t k = 0; k < wokenForUpdate.size(); ++k) {
                const std::uint32_t s = wokenForUpdate[k]->serial_;
                if (s > at && s < limit && s <= madeBefore &&
                    (pick == wokenForUpdate.size() || s < wokenForUpdate[pick]->serial_))
                    pick = k;
            }
            if (pick == wokenForUpdate.size()) return;
            Component* c = wokenForUpdate[pick];
            // Moving the last entry into the gap spoils the order, which is fine: the search looks
            // at all entries and MergeByCreation sorts them.
            wokenForUpdate[pick] = wokenForUpdate.back();
            wokenForUpdate.pop_back();
            wokenVisited.push_back(c);
            at = c->serial_;
            run(c);
        }
    };
    // Components woken during the pass go to `wokenForUpdate`, so `updaters` keeps its size and
    // order until the next merge.
    const std::size_t n = updaters.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updaters[i];
        if (!wokenForUpdate.empty()) runWokenBefore(c->serial_);
        at = c->serial_;
        run(c);
    }
    // Takes those whose place is after the last list entry. The +1 is there because the limit is
    // exclusive and serial `madeBefore` itself still belongs to this pass.
    if (!wokenForUpdate.empty()) runWokenBefore(madeBefore + 1);
    // Those visited out of the list join it at the next pass.
    wokenForUpdate.insert(wokenForUpdate.end(), wokenVisited.begin(), wokenVisited.end());
    wokenVisited.clear();
}

void Engine::Impl::Step(double unscaledDelta) {
    TimeState& t = time;
    ++t.frameCount;
    t.unscaledDeltaTime = static_cast<float>(unscaledDelta);
    t.unscaledTime += unscaledDelta;
    // After a long stall the scaled clock advances by at most MaximumDeltaTime times the time
    // scale, while the unscaled clock above takes the full delta.
    const float capped = std::min(static_cast<float>(unscaledDelta), TimeState::MaximumDeltaTime);
    t.deltaTime = capped * t.timeScale;
    t.time += t.deltaTime;
    // Moves a fifth of the way to the new value each frame: from 0.016 with a delta of 0.026 it
    // becomes 0.018.
    t.smoothDeltaTime = t.smoothDeltaTime + (t.deltaTime - t.smoothDeltaTime) * 0.2f;

    // 1. input
    input.current.swap(input.queued);
    // The swap leaves last frame's events here, and clearing them keeps the storage. Events queued
    // from now on are handled in the next frame.
    input.queued.clear();
    // Filters run before the key and pointer states are derived, so those states follow the list
    // as the filters leave it.
    if (input.filter) input.filter->FilterInputEvents(input.current);
    for (InputEventFilter* f : input.moreFilters) f->FilterInputEvents(input.current);
    // `down` and `up` last one frame, while `held` stays until a release event. A key pressed and
    // released within one frame thus reports both edges though it is no longer held.
    input.down.fill(false);
    input.up.fill(false);
    input.pointerDown = input.pointerUp = false;
    input.wheel = 0;
    for (const InputEvent& ev : input.current) {
        const auto k = static_cast<std::size_t>(ev.key);
        switch (ev.type) {
            case InputEventType::KeyDown: input.down[k] = input.held[k] = true; break;
            case InputEventType::KeyUp: input.up[k] = true; input.held[k] = false; break;
            case InputEventType::PointerDown: input.pointerDown = input.pointerHeld = true; input.pointer = ev.position; break;
            case InputEventType::PointerUp: input.pointerUp = true; input.pointerHeld = false; input.pointer = ev.position; break;
            case InputEventType::PointerMove: input.pointer = ev.position; break;
            // Leaving ends the hold without setting pointerUp, so code waiting for
            // GetMouseButtonUp sees no release.
            case InputEventType::PointerExit: input.pointerHeld = false; break;
            case InputEventType::Wheel: input.wheel += ev.position.y; break;
        }
    }

    // 2. Start for components that have not started, then the fixed steps
    StartPending();
    // At time scale 0 this whole block is skipped, including the listeners' OnAfterFixedSteps.
    if (t.timeScale > 0) {
        t.fixedAccumulator += t.deltaTime;
        int steps = 0;
        const double step = std::max(t.fixedDeltaTime, 1e-4f);
        // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 is carried to the next
        // frame. The tiny tolerance keeps rounding from putting off a step that is exactly due.
        while (t.fixedAccumulator + 1e-9 >= step && steps < 16) {
            t.fixedAccumulator -= step;
            t.fixedTime += step;
            ++steps;
            t.inFixedStep = true;
            const float realDelta = t.deltaTime;
            // During a fixed step Time::deltaTime() returns the step length; the frame's own delta
            // is put back after the listeners have run.
            t.deltaTime = static_cast<float>(step);
            const std::size_t n = fixedUpdaters.size();
            for (std::size_t i = 0; i < n; ++i) {
                Component* c = fixedUpdaters[i];
                // One made during this frame's fixed steps starts in the Update phase first.
                if (c->hasFixedUpdate_ && c->started_ && c->isActiveAndEnabled()) c->FixedUpdate();
            }
            CompactInPlace(fixedUpdaters, [](Component* c) { return c->hasFixedUpdate_; });
            for (FramePhaseListener* l : listeners) l->OnFixedStep(static_cast<float>(step));
            t.deltaTime = realDelta;
            t.inFixedStep = false;
        }
        if (steps == 16) t.fixedAccumulator = 0;  // too far behind: drop the backlog rather than spiral
        for (FramePhaseListener* l : listeners) l->OnAfterFixedSteps();
    }

    // 3. Update (Start first for components made since the start pass)
    RunUpdatePass();
    // Components still waiting for Start() stay even without an Update, because this list is also
    // what starts them.
    CompactInPlace(updaters, [](Component* c) { return c->hasUpdate_ || !c->started_; });
    // 4. routines, then delayed calls
    ResumeRoutines(false);
    // Runs after the routines, so a delayed call added by a routine in this frame is present but
    // held back by its frameAdded.
    RunInvokes();
    // 5. tweens
    for (FramePhaseListener* l : listeners) l->OnTweenPhase();
    // 6. LateUpdate
    const std::size_t m = lateUpdaters.size();
    // Components made by a LateUpdate are appended beyond `m` and wait for the next frame; the
    // index stays valid if the list moves.
    for (std::size_t i = 0; i < m; ++i) {
        Component* c = lateUpdaters[i];
        if (c->hasLateUpdate_ && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    }
    CompactInPlace(lateUpdaters, [](Component* c) { return c->hasLateUpdate_; });
}

void Engine::Frame(double unscaledDelta) {
    Impl& impl = *impl_;
    impl.Step(unscaledDelta);
    // 7. render
    for (FramePhaseListener* l : impl.listeners) l->OnBeforeRender();
    // The render callback is optional; without one the rest of the frame runs the same.
    if (render_) render_();
    // 8. end of frame
    impl.ResumeRoutines(true);
    for (FramePhaseListener* l : impl.listeners) l->OnFrameEnd();
    // 9. free destroyed objects
    impl.FreeDestroyed();
}

// ---- facades ----

float Time::time() { return static_cast<float>(CurrentImpl().time.time); }
float Time::deltaTime() { return CurrentImpl().time.deltaTime; }
float Time::unscaledTime() { return static_cast<float>(CurrentImpl().time.unscaledTime); }
float Time::unscaledDeltaTime() { return CurrentImpl().time.unscaledDeltaTime; }
float Time::smoothDeltaTime() { return CurrentImpl().time.smoothDeltaTime; }
float Time::fixedDeltaTime() { return CurrentImpl().time.fixedDeltaTime; }
// A floor above zero, since the fixed-step loop subtracts this value to make progress.
void Time::SetFixedDeltaTime(float seconds) { CurrentImpl().time.fixedDeltaTime = std::max(seconds, 1e-4f); }
float Time::timeScale() { return CurrentImpl().time.timeScale; }
ScaledClock Time::CaptureClock() {
    const TimeState& t = CurrentImpl().time;
    return {t.time, t.fixedAccumulator, t.fixedTime, t.fixedDeltaTime, t.smoothDeltaTime, t.timeScale};
}
void Time::RestoreClock(const ScaledClock& c) {
    TimeState& t = CurrentImpl().time;
    // Only the scaled clock goes back; the unscaled time and the frame count run on. Delayed calls
    // and scaled waits hold absolute times, so going from 50 back to 20 leaves a call due at 55
    // with 35 seconds to wait.
    t.time = c.time;
    t.fixedAccumulator = c.fixedAccumulator;
    t.fixedTime = c.fixedTime;
    t.fixedDeltaTime = std::max(c.fixedDeltaTime, 1e-4f);
    t.smoothDeltaTime = c.smoothDeltaTime;
    t.timeScale = std::max(0.0f, c.timeScale);
}
void Time::SetTimeScale(float scale) { CurrentImpl().time.timeScale = std::max(0.0f, scale); }
// This is the sum of the frame deltas, not a live clock, so two reads within one frame give the
// same value.
float Time::realtimeSinceStartup() { return static_cast<float>(CurrentImpl().time.unscaledTime); }
std::int64_t Time::frameCount() { return CurrentImpl().time.frameCount; }
bool Time::inFixedStep() { return CurrentImpl().time.inFixedStep; }

int Application::targetFrameRate() { return Platform().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { Platform().targetFrameRate = fps; }
const std::string& Application::persistentDataPath() { return Platform().persistentDataPath; }
const std::string& Application::temporaryCachePath() { return Platform().cachePath; }
std::string Application::systemLanguage() { return Platform().systemLanguage; }
void Application::OpenURL(std::string_view url) {
    HL_TRACE("open_url", {{"url", std::string(url)}});
    if (Platform().openUrl) Platform().openUrl(std::string(url));
    else LogInfo("Open link: {}", url);
}
void Engine::FailToStart(std::string reason) {
    if (startFailure_.empty()) startFailure_ = std::move(reason);  // the first cause is the one to fix
    RequestQuit();
}
void Application::Quit() {
    // Only asks for the end, so code in the middle of a frame can call it. The quit hooks run in
    // Engine::Quit().
    if (Engine::HasCurrent()) Engine::Current().RequestQuit();
}
void Application::FailToStart(std::string_view reason) {
    LogError("{}", reason);
    // Without an engine the reason is only logged, as there is nothing to stop.
    if (Engine::HasCurrent()) Engine::Current().FailToStart(std::string(reason));
}
bool Application::isQuitting() { return Platform().quitting; }
bool Application::isHeadless() { return Platform().headless; }
bool Application::nothingDrawn() { return Platform().nothingDrawn; }
void Application::SetNothingDrawn(bool nothing) { Platform().nothingDrawn = nothing; }

int QualitySettings::vSyncCount() { return Platform().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) { Platform().vSyncCount = std::clamp(count, 0, 4); }

int Screen::width() { return Platform().screenWidth; }
int Screen::height() { return Platform().screenHeight; }
float Screen::dpi() { return Platform().dpi; }
void Screen::SetNeverSleep(bool neverSleep) { Platform().neverSleep = neverSleep; }
bool Screen::neverSleep() { return Platform().neverSleep; }

bool Input::GetKey(KeyCode key) { return CurrentImpl().input.held[static_cast<std::size_t>(key)]; }
bool Input::GetKeyDown(KeyCode key) { return CurrentImpl().input.down[static_cast<std::size_t>(key)]; }
bool Input::GetKeyUp(KeyCode key) { return CurrentImpl().input.up[static_cast<std::size_t>(key)]; }
// The engine tracks a single pointer, reported as button 0; other buttons always read as not
// pressed.
bool Input::GetMouseButton(int button) { return button == 0 && CurrentImpl().input.pointerHeld; }
bool Input::GetMouseButtonDown(int button) { return button == 0 && CurrentImpl().input.pointerDown; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && CurrentImpl().input.pointerUp; }
Vector2 Input::mousePosition() { return CurrentImpl().input.pointer; }
float Input::mouseWheel() { return CurrentImpl().input.wheel; }
// Refers to the live list, whose contents are replaced when the next Step begins; copy what must
// last longer.
const std::vector<InputEvent>& Input::events() { return CurrentImpl().input.current; }
namespace {
InputInterceptor* g_inputInterceptor = nullptr;
}
void Input::Queue(const InputEvent& event) {
    // The interceptor is asked before the current engine is touched, and an event it takes never
    // enters the queue. It is shared by the process, not tied to one engine.
    if (g_inputInterceptor && g_inputInterceptor->InterceptInputEvent(event)) return;
    CurrentImpl().input.queued.push_back(event);
}
void Input::SetInterceptor(InputInterceptor* interceptor) { g_inputInterceptor = interceptor; }
InputInterceptor* Input::interceptor() { return g_inputInterceptor; }
// This is a single slot: a new filter replaces the old one, and null removes it. It runs before
// the filters added with AddEventFilter.
void Input::SetEventFilter(InputEventFilter* filter) { CurrentImpl().input.filter = filter; }
void Input::AddEventFilter(InputEventFilter* filter) {
    auto& list = CurrentImpl().input.moreFilters;
    if (filter && std::find(list.begin(), list.end(), filter) == list.end()) list.push_back(filter);
}
void Input::RemoveEventFilter(InputEventFilter* filter) {
    auto& list = CurrentImpl().input.moreFilters;
    list.erase(std::remove(list.begin(), list.end(), filter), list.end());
}

}  // namespace hl
