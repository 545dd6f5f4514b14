/*
 * Animates object properties and plain numbers from a pool of records addressed by slot. The Tween
 * functions obtain the system through Get() and start a record; the returned handle carries slot
 * and identifier, and looks the record up again on each call. Once per phase the live records
 * advance: delay and elapsed time become a ratio, Begin captures the start value once, and Apply
 * writes the result and runs the update callback. Ending or cancelling only marks a record dead,
 * and Flush recycles its slot once no stepping is under way. The pool serves one engine at a time
 * and is reset when another becomes current.
 */
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/engine_impl.h"
#include "engine/tween/tween_system.h"

namespace hl {

namespace {

int g_nextId = 1;  // process-wide, so an identifier is never handed out twice in a run

int NextId() {
    const int id = g_nextId;
    // Wraps before the increment could overflow, which is undefined for signed integers, and stays
    // positive because lookups reject negative identifiers.
    g_nextId = g_nextId == INT_MAX ? 1 : g_nextId + 1;
    return id;
}

// Engine::Current() and the engine our records belong to; a fresh engine has never heard of us.
Engine* g_owner = nullptr;

bool IsListedWith(Engine& engine, FramePhaseListener* listener) {
    const auto& ls = engine.impl().listeners;
    return std::find(ls.begin(), ls.end(), listener) != ls.end();
}

}  // namespace

// ---- system ----

TweenSystem::TweenSystem() { Grow(); }

// Returns null without a current engine. The call can have a side effect: the first use under
// another engine discards all records, so don't keep a record pointer across it.
TweenSystem* TweenSystem::Get() {
    if (!Engine::HasCurrent()) return nullptr;
    static TweenSystem* system = new TweenSystem();  // never freed: engines may outlive static teardown
    Engine& engine = Engine::Current();
    const bool listed = IsListedWith(engine, system);
    // Both tests are needed. A new engine may occupy the address of the old one, which only the
    // listener list reveals, while an engine that already lists the system may not be the owner of
    // the current records.
    if (!listed || g_owner != &engine) {
        // Records of an earlier engine point at its objects, which are gone.
        system->Reset();
        g_owner = &engine;
        if (!listed) engine.AddPhaseListener(system);
    }
    return system;
}

// Doubles the pool, going from 1 block to 2, then 4. Records sit in separately allocated blocks
// that are never moved, so a TweenRecord reference held by Advance survives a callback that starts
// more tweens.
void TweenSystem::Grow() {
    const std::size_t add = std::max<std::size_t>(1, blocks_.size());
    const auto first = static_cast<std::uint32_t>(blocks_.size() * BlockSize);
    for (std::size_t i = 0; i < add; ++i) blocks_.push_back(std::make_unique<TweenRecord[]>(BlockSize));
    const auto total = static_cast<std::uint32_t>(blocks_.size() * BlockSize);
    free_.reserve(total);
    active_.reserve(total);
    pending_.reserve(total);
    // Lowest slots first, so runs use the pool in a fixed order.
    for (std::uint32_t s = total; s-- > first;) free_.push_back(s);
}

// Walking active_ is enough to clean every used record, because killed ones stay listed there
// until Flush. Targets are only set to null, never dereferenced, and the cleared identifiers make
// old handles miss.
void TweenSystem::Reset() {
    for (std::uint32_t slot : active_) {
        TweenRecord& r = At(slot);
        r.alive = false;
        r.onUpdate.Reset();
        r.onComplete.Reset();
        r.id = -1;
        r.target = nullptr;
    }
    active_.clear();
    pending_.clear();
    free_.clear();
    const auto total = static_cast<std::uint32_t>(capacity());
    for (std::uint32_t s = total; s-- > 0;) free_.push_back(s);
}

// Takes a slot and fills it with defaults plus the given goal. The start value is not read here
// but in Begin, so the handle's setters can still change the delay or the start first.
TweenHandle TweenSystem::Start(TweenKind kind, GameObject& target, Vector3 to, float seconds) {
    if (target.isDestroyed()) {
        LogWarning("Tween on the destroyed object \"{}\" skipped", target.name());
        return {};
    }
    if (free_.empty()) Grow();
    const std::uint32_t slot = free_.back();
    free_.pop_back();
    TweenRecord& r = At(slot);
    // Wipes ease, loop, delay and callbacks left by the slot's previous user.
    r = TweenRecord{};
    r.id = NextId();
    r.alive = true;
    r.kind = kind;
    r.target = &target;
    r.to = to;
    r.duration = seconds > 0 ? seconds : 0.0f;  // NaN and negatives finish on the first step
    r.startFrame = Time::frameCount();
    // Records step in the order they were started, so of two tweens on one property the later one
    // decides the frame's value.
    active_.push_back(slot);
    return MakeHandle(slot, r.id);
}

// A slot is reused, an identifier is not, so comparing both makes a stale handle miss instead of
// reaching the slot's new tween. Killed records miss too, even before their slot is released.
TweenRecord* TweenSystem::Find(std::uint32_t slot, int id) {
    if (id < 0 || slot >= static_cast<std::uint32_t>(capacity())) return nullptr;
    TweenRecord& r = At(slot);
    return r.alive && r.id == id ? &r : nullptr;
}

// With only an identifier known, the active slots have to be scanned. slotOut is written on
// success only.
TweenRecord* TweenSystem::FindById(int id, std::uint32_t* slotOut) {
    if (id < 0) return nullptr;
    for (std::uint32_t slot : active_) {
        TweenRecord& r = At(slot);
        if (r.alive && r.id == id) {
            if (slotOut) *slotOut = slot;
            return &r;
        }
    }
    return nullptr;
}

// Leaves active_ untouched, so it can be called while that list is being walked; a Flush must
// follow. The alive test keeps a slot from being queued twice, which would put it in free_ twice
// and hand one record to two tweens.
void TweenSystem::Kill(std::uint32_t slot) {
    TweenRecord& r = At(slot);
    if (!r.alive) return;
    r.alive = false;
    pending_.push_back(slot);
}

// Resetting the callbacks also destroys whatever they captured, so this must not run while one of
// them is executing.
void TweenSystem::Release(std::uint32_t slot) {
    TweenRecord& r = At(slot);
    r.onUpdate.Reset();
    r.onComplete.Reset();
    r.id = -1;
    r.target = nullptr;
    free_.push_back(slot);
}

void TweenSystem::Flush() {
    // While stepping, a callback of a killed tween may still be running: release after the phase.
    if (stepping_ || pending_.empty()) return;
    // Dead slots have to leave active_ before reuse; otherwise a recycled slot would be listed
    // twice and stepped twice per frame.
    std::erase_if(active_, [this](std::uint32_t s) { return !At(s).alive; });
    for (std::uint32_t slot : pending_) Release(slot);
    pending_.clear();
}

// Drops the object's tweens where they stand: no end value is written and no completion callback
// runs.
void TweenSystem::Cancel(GameObject& object) {
    for (std::uint32_t slot : active_)
        if (At(slot).alive && At(slot).target == &object) Kill(slot);
    Flush();
}

// With onlyOn set, an identifier belonging to another object's tween is left alone.
void TweenSystem::Cancel(int id, const GameObject* onlyOn) {
    std::uint32_t slot = 0;
    TweenRecord* r = FindById(id, &slot);
    if (!r || (onlyOn && r->target != onlyOn)) return;
    Kill(slot);
    Flush();
}

bool TweenSystem::IsTweening(const GameObject& object) const {
    for (std::uint32_t slot : active_)
        if (At(slot).alive && At(slot).target == &object) return true;
    return false;
}

// Can be lower than the length of active_, since tweens killed during stepping remain listed until
// the phase ends.
int TweenSystem::runningCount() const {
    int n = 0;
    for (std::uint32_t slot : active_) n += At(slot).alive ? 1 : 0;
    return n;
}

// Compares the owner directly instead of calling Get(), which could reset the pool and register
// with an engine merely because an object was destroyed.
void TweenSystem::OnObjectDestroyed(GameObject& object) {
    if (Engine::HasCurrent() && g_owner == &Engine::Current()) Cancel(object);
}

void TweenSystem::OnTweenPhase() {
    if (!Engine::HasCurrent() || g_owner != &Engine::Current()) return;
    const float scaled = Time::deltaTime();
    const float unscaled = Time::unscaledDeltaTime();
    const std::int64_t frame = Time::frameCount();
    // While this is set, Flush does nothing, so a callback that cancels tweens cannot shorten
    // active_ and the indices below n stay valid.
    stepping_ = true;
    // Tweens started by callbacks during this loop land past n and wait for the next frame.
    const std::size_t n = active_.size();
    // Uses an index, not iterators, because a callback that starts a tween appends to active_ and
    // may reallocate it.
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t slot = active_[i];
        const TweenRecord& r = At(slot);
        if (!r.alive) continue;
        // One started earlier in this frame (in Update or a routine) shows its start value now and
        // counts time from the next frame on, so it lasts its whole duration.
        const float dt = r.startFrame == frame ? 0.0f : r.unscaled ? unscaled : scaled;
        Advance(slot, dt);
    }
    // Has to be cleared before Flush, which would otherwise return at once and leave the dead
    // slots unreleased.
    stepping_ = false;
    Flush();
}

// Runs on the first step after the delay, so the tween starts from the value the object has then,
// not from the one it had when the tween was requested.
void TweenSystem::Begin(TweenRecord& r) {
    r.started = true;
    Transform& t = r.target->transform();
    Vector3 now{0};
    switch (r.kind) {
        case TweenKind::MoveLocal: now = t.localPosition(); break;
        // Single-axis kinds keep their number in x whichever axis they drive; Axis() and Apply
        // follow the same convention.
        case TweenKind::MoveLocalX: now.x = t.localPosition().x; break;
        case TweenKind::MoveLocalY: now.x = t.localPosition().y; break;
        case TweenKind::MoveLocalZ: now.x = t.localPosition().z; break;
        case TweenKind::Move: now = t.position(); break;
        case TweenKind::MoveX: now.x = t.position().x; break;
        case TweenKind::MoveY: now.x = t.position().y; break;
        case TweenKind::MoveZ: now.x = t.position().z; break;
        case TweenKind::Scale: now = t.localScale(); break;
        // This kind adds an angle to the stored rotation and never reads from, so SetFrom has no
        // effect on it.
        case TweenKind::RotateAroundZ: r.base = t.localRotation(); return;
        case TweenKind::RotateLocalZ: {
            // The other two angles are kept from the start and written back on each step, so only
            // z changes.
            r.keep = t.localEulerAngles();
            now.x = r.keep.z;
            break;
        }
        case TweenKind::RotateLocal: now = t.localEulerAngles(); break;
        case TweenKind::Value: return;
    }
    // A start value given through SetFrom takes precedence over the captured one.
    if (!r.hasFrom) r.from = now;
}

void TweenSystem::Apply(TweenRecord& r, float ratio) {
    const float e = EaseValue(r.ease, ratio);
    // The ends are written exactly, not as from + (to - from).
    auto blend = [e](float a, float b) { return e == 1.0f ? b : e == 0.0f ? a : a + (b - a) * e; };
    // Overshooting curves extrapolate: from 0 to 10 with an eased value of 1.35 gives 13.5.
    const Vector3 v{blend(r.from.x, r.to.x), blend(r.from.y, r.to.y), blend(r.from.z, r.to.z)};
    Transform& t = r.target->transform();
    switch (r.kind) {
        case TweenKind::MoveLocal: t.SetLocalPosition(v); break;
        // Reads the position afresh and replaces one axis, so tweens on different axes of the same
        // object can run together.
        case TweenKind::MoveLocalX: { Vector3 p = t.localPosition(); p.x = v.x; t.SetLocalPosition(p); break; }
        case TweenKind::MoveLocalY: { Vector3 p = t.localPosition(); p.y = v.x; t.SetLocalPosition(p); break; }
        case TweenKind::MoveLocalZ: { Vector3 p = t.localPosition(); p.z = v.x; t.SetLocalPosition(p); break; }
        case TweenKind::Move: t.SetPosition(v); break;
        case TweenKind::MoveX: { Vector3 p = t.position(); p.x = v.x; t.SetPosition(p); break; }
        case TweenKind::MoveY: { Vector3 p = t.position(); p.y = v.x; t.SetPosition(p); break; }
        case TweenKind::MoveZ: { Vector3 p = t.position(); p.z = v.x; t.SetPosition(p); break; }
        case TweenKind::Scale: t.SetLocalScale(v); break;
        case TweenKind::RotateAroundZ:
            // Each step turns from the stored base, so rounding doesn't build up. Multiplying on
            // the right turns about the object's own z axis: 90 degrees at an eased 0.5 gives 45.
            t.SetLocalRotation(r.base * glm::angleAxis(r.to.x * e * Mathf::Deg2Rad, Vector3(0, 0, 1)));
            break;
        case TweenKind::RotateLocalZ: t.SetLocalEulerAngles({r.keep.x, r.keep.y, v.x}); break;
        case TweenKind::RotateLocal: t.SetLocalEulerAngles(v); break;
        case TweenKind::Value: break;
    }
    // Value tweens report the blended number, other kinds the eased fraction: halfway from 0 to 10
    // with linear ease, the callback gets 5 or 0.5 respectively.
    if (r.onUpdate) r.onUpdate(r.kind == TweenKind::Value ? v.x : e);
}

// Moves one record forward by dt. The reference stays usable through the callbacks because blocks
// don't move and slots aren't released while stepping.
void TweenSystem::Advance(std::uint32_t slot, float dt) {
    TweenRecord& r = At(slot);
    // Nothing is written and no callback runs while delay remains. With 0.05 left and a step of
    // 0.08, the tween starts with 0.03 already counted.
    if (r.delay > 0) {
        r.delay -= dt;
        if (r.delay > 0) return;
        dt = -r.delay;  // the rest of this frame counts towards the tween
        r.delay = 0;
    }
    if (!r.started) Begin(r);

    bool done = false;
    float ratio = 0;
    // Zero length finishes at once whatever the loop count, which also avoids dividing by the
    // duration. A ping-pong lands on its start value.
    if (r.duration <= 0) {
        done = true;
        ratio = r.loop == TweenLoop::PingPong ? 0.0f : 1.0f;
    } else {
        r.elapsed += dt;
        if (r.elapsed >= r.duration) {
            // A long frame may cover several legs: 2.5 seconds elapsed at a duration of 1 gives 2
            // legs and leaves 0.5. Apply still runs just once for the step.
            const double legs = std::floor(static_cast<double>(r.elapsed) / r.duration);
            r.elapsed = static_cast<float>(r.elapsed - legs * r.duration);
            if (!(r.elapsed >= 0 && r.elapsed < r.duration)) r.elapsed = 0;  // rounding at the boundary
            // Capped first, because converting a double beyond the integer's range is undefined.
            const auto whole = static_cast<std::int64_t>(std::min(legs, 1e15));
            switch (r.loop) {
                case TweenLoop::Once: done = true; break;
                // loopCount is the number of plays, with zero or less meaning endless. Endless
                // runs clear the counter so that it cannot keep growing.
                case TweenLoop::Clamp:
                    r.legsDone += whole;
                    done = r.loopCount > 0 && r.legsDone >= r.loopCount;
                    if (r.loopCount <= 0) r.legsDone = 0;
                    break;
                case TweenLoop::PingPong:
                    r.legsDone += whole;
                    // A round trip is two legs, so a loopCount of 3 ends after 6.
                    done = r.loopCount > 0 && r.legsDone >= 2 * static_cast<std::int64_t>(r.loopCount);
                    if (r.loopCount <= 0) r.legsDone %= 2;  // only the direction matters for ever
                    break;
            }
        }
        if (done) {
            ratio = r.loop == TweenLoop::PingPong ? 0.0f : 1.0f;
        } else {
            ratio = r.elapsed / r.duration;
            // Odd legs run backwards: a quarter of the way into the second leg the ratio is 0.75.
            // Easing is applied afterwards, so the way back retraces the same curve.
            if (r.loop == TweenLoop::PingPong && r.legsDone % 2 == 1) ratio = 1.0f - ratio;
        }
    }

    Apply(r, ratio);
    if (!done || !r.alive) return;  // an update callback may have cancelled it
    // Killed before the completion callback, so inside it the tween no longer counts as running
    // and its handle finds nothing. The slot isn't free yet, so a tween started there gets a
    // different record.
    Kill(slot);
    if (r.onComplete) r.onComplete();  // the record stays intact until the phase ends
}

// ---- handle ----

namespace {
// The handle methods go through here, so they share one rule: an ended or cancelled tween gives
// null. Negative identifiers are refused before Get() can create or reset anything.
TweenRecord* Lookup(std::uint32_t slot, int id) {
    TweenSystem* s = id < 0 ? nullptr : TweenSystem::Get();
    return s ? s->Find(slot, id) : nullptr;
}
}  // namespace

// Also true during the delay, since a record is alive from Start on.
bool TweenHandle::isRunning() const { return Lookup(slot_, id_) != nullptr; }

// Like the other setters, does nothing once the tween is gone and returns the handle for chaining.
// Ease is read on each step, so a change shows from the next one.
TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (TweenRecord* r = Lookup(slot_, id_)) r->ease = ease;
    return *this;
}
// Set on a tween already under way, this pauses it: Advance counts the delay down first and leaves
// the elapsed time as it was.
TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (TweenRecord* r = Lookup(slot_, id_)) r->delay = seconds > 0 ? seconds : 0.0f;
    return *this;
}
TweenHandle& TweenHandle::SetLoopOnce() {
    if (TweenRecord* r = Lookup(slot_, id_)) r->loop = TweenLoop::Once;
    return *this;
}
// Zero or fewer plays repeat without end.
TweenHandle& TweenHandle::SetLoopClamp(int plays) {
    if (TweenRecord* r = Lookup(slot_, id_)) {
        r->loop = TweenLoop::Clamp;
        r->loopCount = plays;
    }
    return *this;
}
TweenHandle& TweenHandle::SetLoopPingPong(int roundTrips) {
    if (TweenRecord* r = Lookup(slot_, id_)) {
        r->loop = TweenLoop::PingPong;
        r->loopCount = roundTrips;
    }
    return *this;
}
// A single-play tween has to become a clamp loop, as Once ignores the count; a ping-pong stays one
// and reads the count as round trips. A later SetLoopOnce undoes the repeat.
TweenHandle& TweenHandle::SetRepeat(int count) {
    if (TweenRecord* r = Lookup(slot_, id_)) {
        if (r->loop == TweenLoop::Once) r->loop = TweenLoop::Clamp;
        r->loopCount = count;
    }
    return *this;
}
// The flag is read in each phase, so the clock can be switched midway; it governs the delay as
// well.
TweenHandle& TweenHandle::SetIgnoreTimeScale(bool ignore) {
    if (TweenRecord* r = Lookup(slot_, id_)) r->unscaled = ignore;
    return *this;
}
// Sets x, where single-axis and Value tweens keep their start, and the flag stops Begin from
// overwriting it.
TweenHandle& TweenHandle::SetFrom(float from) {
    if (TweenRecord* r = Lookup(slot_, id_)) {
        r->from.x = from;
        r->hasFrom = true;
    }
    return *this;
}
TweenHandle& TweenHandle::SetFrom(Vector3 from) {
    if (TweenRecord* r = Lookup(slot_, id_)) {
        r->from = from;
        r->hasFrom = true;
    }
    return *this;
}
TweenHandle& TweenHandle::OnUpdate(Function<void(float)> update) {
    if (TweenRecord* r = Lookup(slot_, id_)) r->onUpdate = std::move(update);
    return *this;
}
// Runs on a natural finish only, not after Cancel.
TweenHandle& TweenHandle::OnComplete(Function<void()> complete) {
    if (TweenRecord* r = Lookup(slot_, id_)) r->onComplete = std::move(complete);
    return *this;
}

// Zero can mean either an instant tween or one that is gone; isRunning() tells them apart.
float TweenHandle::duration() const {
    const TweenRecord* r = Lookup(slot_, id_);
    return r ? r->duration : 0.0f;
}
// Gives the delay still left, since Advance counts the stored value down.
float TweenHandle::delay() const {
    const TweenRecord* r = Lookup(slot_, id_);
    return r ? r->delay : 0.0f;
}
Ease TweenHandle::ease() const {
    const TweenRecord* r = Lookup(slot_, id_);
    return r ? r->ease : Ease::Linear;
}
bool TweenHandle::ignoresTimeScale() const {
    const TweenRecord* r = Lookup(slot_, id_);
    return r && r->unscaled;
}
GameObject* TweenHandle::target() const {
    const TweenRecord* r = Lookup(slot_, id_);
    return r ? r->target : nullptr;
}

// ---- facade ----

namespace {
// Without an engine this warns and returns a default handle, so callers can chain setters without
// testing for failure.
TweenHandle StartOn(TweenKind kind, GameObject& object, Vector3 to, float seconds) {
    TweenSystem* s = TweenSystem::Get();
    if (!s) {
        LogWarning("Tween on \"{}\" skipped: no engine is running", object.name());
        return {};
    }
    return s->Start(kind, object, to, seconds);
}
Vector3 Axis(float v) { return {v, 0, 0}; }
}  // namespace

TweenHandle Tween::MoveLocal(GameObject& o, Vector3 to, float s) { return StartOn(TweenKind::MoveLocal, o, to, s); }
TweenHandle Tween::MoveLocalX(GameObject& o, float to, float s) { return StartOn(TweenKind::MoveLocalX, o, Axis(to), s); }
TweenHandle Tween::MoveLocalY(GameObject& o, float to, float s) { return StartOn(TweenKind::MoveLocalY, o, Axis(to), s); }
TweenHandle Tween::MoveLocalZ(GameObject& o, float to, float s) { return StartOn(TweenKind::MoveLocalZ, o, Axis(to), s); }
TweenHandle Tween::Move(GameObject& o, Vector3 to, float s) { return StartOn(TweenKind::Move, o, to, s); }
TweenHandle Tween::MoveX(GameObject& o, float to, float s) { return StartOn(TweenKind::MoveX, o, Axis(to), s); }
TweenHandle Tween::MoveY(GameObject& o, float to, float s) { return StartOn(TweenKind::MoveY, o, Axis(to), s); }
TweenHandle Tween::MoveZ(GameObject& o, float to, float s) { return StartOn(TweenKind::MoveZ, o, Axis(to), s); }
TweenHandle Tween::Scale(GameObject& o, Vector3 to, float s) { return StartOn(TweenKind::Scale, o, to, s); }
// The angle is an amount to add to the current rotation, unlike the other rotation kinds, which
// take a final angle.
TweenHandle Tween::RotateAroundZ(GameObject& o, float add, float s) {
    return StartOn(TweenKind::RotateAroundZ, o, Axis(add), s);
}
TweenHandle Tween::RotateLocalZ(GameObject& o, float to, float s) {
    return StartOn(TweenKind::RotateLocalZ, o, Axis(to), s);
}
TweenHandle Tween::RotateLocal(GameObject& o, Vector3 to, float s) { return StartOn(TweenKind::RotateLocal, o, to, s); }
// No property of the owner changes, but the tween is tied to it and is cancelled along with it.
// Begin reads no start value for this kind, so it has to be set here.
TweenHandle Tween::Value(GameObject& owner, float from, float to, float s) {
    TweenHandle h = StartOn(TweenKind::Value, owner, Axis(to), s);
    return h.SetFrom(from);
}

void Tween::Cancel(GameObject& object) {
    if (TweenSystem* s = TweenSystem::Get()) s->Cancel(object);
}
void Tween::Cancel(int id) {
    if (TweenSystem* s = id < 0 ? nullptr : TweenSystem::Get()) s->Cancel(id, nullptr);
}
// Both must match: a tween with this identifier on another object keeps running.
void Tween::Cancel(GameObject& object, int id) {
    if (TweenSystem* s = id < 0 ? nullptr : TweenSystem::Get()) s->Cancel(id, &object);
}
bool Tween::IsTweening(GameObject& object) {
    TweenSystem* s = TweenSystem::Get();
    return s && s->IsTweening(object);
}
bool Tween::IsTweening(int id) {
    TweenSystem* s = id < 0 ? nullptr : TweenSystem::Get();
    return s && s->FindById(id) != nullptr;
}
// Rebuilds a full handle from a bare identifier by searching for its slot; an ended tween gives a
// default handle.
TweenHandle Tween::Descr(int id) {
    TweenSystem* s = id < 0 ? nullptr : TweenSystem::Get();
    std::uint32_t slot = 0;
    if (!s || !s->FindById(id, &slot)) return {};
    return TweenSystem::MakeHandle(slot, id);
}
int Tween::runningCount() {
    TweenSystem* s = TweenSystem::Get();
    return s ? s->runningCount() : 0;
}
// Counts free slots as well as used ones. The first call creates the pool, so with an engine
// running the result is at least one block.
int Tween::poolCapacity() {
    TweenSystem* s = TweenSystem::Get();
    return s ? s->capacity() : 0;
}

}  // namespace hl
