/*
 * Keeps one Box2D world shared by the physics components and runs it in fixed steps. A step
 * applies queued changes, sends moved poses in, simulates, writes poses back and then delivers the
 * contacts recorded on the way. Box2D's callbacks only record, and changes that handlers ask for
 * wait until delivery ends, so component code never runs inside the simulation. The world lives
 * from the first Acquire to the last ReleaseUser; gravity and the layer table are kept outside it
 * and outlast it. The static queries return an empty result when there is no world.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace hl::detail {

// Created on first use and independent of the world, so gravity and ignored layers can be set
// before a component wakes and still hold for a later world.
PhysicsSettings& Settings() {
    static PhysicsSettings settings;
    return settings;
}

// Turns the x axis and measures where it points in the XY plane, in radians from -pi to pi. A
// quarter turn about z sends it to (0, 1, 0) and gives pi/2; tilt about the other axes counts only
// through its projection.
float AngleAboutZ(const Quaternion& q) {
    const Vector3 x = q * Vector3(1, 0, 0);
    return std::atan2(x.y, x.x);
}

namespace {
constexpr int VelocityIterations = 8;
constexpr int PositionIterations = 3;
// Reserved in both event lists, because Dispatch swaps them.
constexpr std::size_t ReservedEvents = 256;

// Collider2D::Sync stores this pointer when it creates the fixture; a fixture without one gives
// null, which the callers check.
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

template <typename T>
void EraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
}  // namespace

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(ToB2(Settings().gravity))) {
    // The world object is both listener and filter, so contacts arrive in Record and pairs are
    // judged by ShouldCollide in place of Box2D's own category bits.
    world_->SetContactListener(this);
    world_->SetContactFilter(this);
    world_->SetAllowSleeping(false);
    bodies_.reserve(128);
    colliders_.reserve(128);
    events_.reserve(ReservedEvents);
    delivering_.reserve(ReservedEvents);
    pendingBodies_.reserve(32);
    pendingColliders_.reserve(32);
}

PhysicsWorld::~PhysicsWorld() {
    // Detached first, so nothing can call back into this object while its members are being
    // destroyed.
    world_->SetContactListener(nullptr);
    world_->SetContactFilter(nullptr);
}

// Each call adds a user and must be matched by one ReleaseUser. The first creates the world and,
// if an engine is current, joins its phase listeners.
PhysicsWorld& PhysicsWorld::Acquire() {
    if (!instance_) {
        instance_ = new PhysicsWorld();
        if (Engine::HasCurrent()) {
            instance_->engine_ = &Engine::Current();
            instance_->engine_->AddPhaseListener(instance_);
        }
    }
    ++users_;
    return *instance_;
}

// The last user deletes the world, so a caller must be done with its world pointer before this.
void PhysicsWorld::ReleaseUser() {
    if (--users_ > 0 || !instance_) return;
    users_ = 0;
    if (instance_->engine_) instance_->engine_->RemovePhaseListener(instance_);
    delete instance_;
    instance_ = nullptr;
}

void PhysicsWorld::RemoveBody(Rigidbody2D* body) {
    // Both lists hold plain pointers, so a destroyed component has to leave the queue as well as
    // the main list.
    EraseValue(bodies_, body);
    EraseValue(pendingBodies_, body);
}

void PhysicsWorld::RemoveCollider(Collider2D* collider) {
    EraseValue(colliders_, collider);
    EraseValue(pendingColliders_, collider);
    ForgetCollider(collider);
}

// Events are blanked instead of erased, because a handler may destroy a collider while Dispatch is
// walking delivering_ by index. Dispatch skips an event that lacks a side when it reaches it.
void PhysicsWorld::ForgetCollider(Collider2D* collider) {
    for (auto* list : {&events_, &delivering_})
        for (ContactEvent& e : *list) {
            if (e.a == collider) e.a = nullptr;
            if (e.b == collider) e.b = nullptr;
        }
}

// Runs the Sync at once, except during delivery, when bodies must not change under the handlers.
// There it is queued, and queued_ keeps it to one entry however many changes a handler makes; the
// Sync reads the final state.
void PhysicsWorld::RequestSync(Rigidbody2D* body) {
    if (!dispatching_) {
        body->Sync();
    } else if (!body->queued_) {
        body->queued_ = true;
        pendingBodies_.push_back(body);
    }
}

void PhysicsWorld::RequestSync(Collider2D* collider) {
    if (!dispatching_) {
        collider->Sync();
    } else if (!collider->queued_) {
        collider->queued_ = true;
        pendingColliders_.push_back(collider);
    }
}

// Called when a rigidbody has just got its Box2D body. A collider is synced if its nearest
// rigidbody is no longer the one it hangs on, such as a child on its own static body, or if it has
// no fixture yet.
void PhysicsWorld::ReattachColliders() {
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider2D* c = colliders_[i];
        if (c->gone_ || !c->isActiveAndEnabled()) continue;
        if (c->FindBody() != c->attached_ || !c->fixture_) RequestSync(c);
    }
}

void PhysicsWorld::RefilterAll() {
    b2Body* any = nullptr;
    for (Collider2D* c : colliders_)
        if (c->fixture_) {
            // Makes Box2D ask ShouldCollide again for the contacts that exist, so pairs ignored
            // from now on come apart.
            c->fixture_->Refilter();
            any = c->fixture_->GetBody();
        }
    // Moving a body in place makes the next step look for new pairs first, so pairs allowed again
    // touch in that step rather than one later.
    if (any) any->SetTransform(any->GetPosition(), any->GetAngle());
}

void PhysicsWorld::ApplyPending() {
    // Bodies first, so colliders find them.
    for (std::size_t i = 0; i < pendingBodies_.size(); ++i) {
        Rigidbody2D* b = pendingBodies_[i];
        // Cleared before the Sync, so a later request can queue the component again.
        b->queued_ = false;
        b->Sync();
    }
    pendingBodies_.clear();
    // A collider already moved over by its body's Sync above finds the right body and a clean
    // shape here, and does nothing more.
    for (std::size_t i = 0; i < pendingColliders_.size(); ++i) {
        Collider2D* c = pendingColliders_[i];
        c->queued_ = false;
        c->Sync();
    }
    pendingColliders_.clear();
}

void PhysicsWorld::OnFixedStep(float dt) {
    // The moves below divide by dt, and there is no time to simulate.
    if (dt <= 0) return;
    ApplyPending();

    // Objects moved or scaled by code and tweens since the last step.
    for (Collider2D* c : colliders_)
        if (c->fixture_) c->Refit(false);
    for (Rigidbody2D* rb : bodies_) {
        b2Body* body = rb->body_;
        if (!body || !body->IsEnabled()) {
            // A move asked of a body that is off is forgotten, not saved for when it comes back.
            rb->hasMoveTarget_ = rb->hasMoveRotation_ = false;
            continue;
        }
        // Comes before the moves, so their velocity is measured from where the object is now.
        rb->PushPose();
        const bool isStatic = body->GetType() == b2_staticBody;
        if (rb->hasMoveTarget_) {
            // Static bodies take no velocity in Box2D, so they are placed at the target directly.
            if (isStatic) {
                body->SetTransform(ToB2(rb->moveTarget_), body->GetAngle());
                rb->hasMoveTarget_ = false;
            } else {
                // The move becomes the velocity that covers the gap in one step, so the body meets
                // contacts on the way instead of jumping through them: 1 unit away at a dt of 0.02
                // gives 50 units per second. The old velocity is saved and put back after the
                // step.
                rb->savedVelocity_ = FromB2(body->GetLinearVelocity());
                body->SetLinearVelocity(ToB2((rb->moveTarget_ - FromB2(body->GetPosition())) / dt));
            }
        }
        if (rb->hasMoveRotation_) {
            if (isStatic) {
                body->SetTransform(body->GetPosition(), rb->moveRotationTarget_);
                rb->hasMoveRotation_ = false;
            } else {
                rb->savedAngularVelocity_ = body->GetAngularVelocity();
                body->SetAngularVelocity((rb->moveRotationTarget_ - body->GetAngle()) / dt);
            }
        }
    }

    world_->Step(dt, VelocityIterations, PositionIterations);

    // Poses back to the objects.
    for (Rigidbody2D* rb : bodies_) {
        b2Body* body = rb->body_;
        if (!body || !body->IsEnabled() || body->GetType() == b2_staticBody) continue;
        if (rb->hasMoveTarget_) {
            body->SetLinearVelocity(ToB2(rb->savedVelocity_));
            rb->hasMoveTarget_ = false;
        }
        if (rb->hasMoveRotation_) {
            body->SetAngularVelocity(rb->savedAngularVelocity_);
            rb->hasMoveRotation_ = false;
        }
        Transform& t = rb->transform();
        const b2Vec2 p = body->GetPosition();
        const Vector3 current = t.position();
        // Written only on a change, so a body at rest does not raise the transform's version. The
        // object's own z is kept.
        if (p.x != current.x || p.y != current.y) t.SetPosition({p.x, p.y, current.z});
        const Quaternion rotation = t.rotation();
        // Box2D's angle keeps counting past a full turn while the object's stays within -pi to pi.
        // The remainder takes whole turns out: a body at 6.4 and an object at 0.1168 differ by
        // about 0.
        const float turn = std::remainder(body->GetAngle() - AngleAboutZ(rotation), 2.0f * Mathf::PI);
        // Multiplied on the left, the turn is about the world's z axis and leaves any tilt the
        // object has.
        if (std::abs(turn) > 1e-6f) t.SetRotation(glm::angleAxis(turn, Vector3(0, 0, 1)) * rotation);
        // Marks the pose just written as known, so the next PushPose does not send it back.
        rb->poseVersion_ = t.version();
        rb->hasPoseVersion_ = true;
    }

    // After all poses are written, so handlers see the objects where this step left them. What
    // they ask for is applied right after.
    Dispatch();
    ApplyPending();
}

// Copies what the handlers need, as the contact belongs to Box2D and may be gone by delivery. It
// runs inside the step, and also when destroying a fixture ends a contact.
void PhysicsWorld::Record(b2Contact* contact, bool begin) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    Collider2D* a = ColliderOf(fa);
    Collider2D* b = ColliderOf(fb);
    if (!a || !b) return;
    ContactEvent e;
    e.a = a;
    e.b = b;
    // One sensor is enough to make the pair a trigger, which carries no points or velocity.
    const bool trigger = fa->IsSensor() || fb->IsSensor();
    if (trigger) {
        e.kind = begin ? ContactKind::TriggerEnter : ContactKind::TriggerExit;
    } else {
        e.kind = begin ? ContactKind::CollisionEnter : ContactKind::CollisionExit;
        if (begin) {
            b2WorldManifold wm;
            contact->GetWorldManifold(&wm);
            e.pointCount = std::clamp(contact->GetManifold()->pointCount, 0, 2);
            for (int i = 0; i < e.pointCount; ++i) e.points[static_cast<std::size_t>(i)] = FromB2(wm.points[i]);
            e.normal = FromB2(wm.normal);
        }
        // The velocity of b as seen from a; DeliverSide turns the sign for the other side.
        e.relativeVelocity =
            FromB2(fb->GetBody()->GetLinearVelocity()) - FromB2(fa->GetBody()->GetLinearVelocity());
    }
    events_.push_back(e);
}

void PhysicsWorld::BeginContact(b2Contact* contact) { Record(contact, true); }
void PhysicsWorld::EndContact(b2Contact* contact) { Record(contact, false); }

// Bit lb in row la says the pair is ignored. One lookup is enough because IgnoreLayerCollision and
// ResetSettings keep both halves of the table alike.
bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    const Collider2D* a = ColliderOf(fa);
    const Collider2D* b = ColliderOf(fb);
    if (!a || !b) return true;
    const int la = a->gameObject().layer();
    const int lb = b->gameObject().layer();
    return ((Settings().ignore[static_cast<std::size_t>(la)] >> lb) & 1u) == 0;
}

namespace {

// Calls the hook on every active and enabled component of one side (its object, and its body's object).
void DeliverSide(const ContactEvent& e, Collider2D* self, Collider2D* other, bool selfIsA) {
    // The second slot stays null when the collider sits on its body's own object, so those
    // components hear the event once. For a collider on a child, both the child and the body's
    // object hear it.
    GameObject* objects[2] = {&self->gameObject(), nullptr};
    if (Rigidbody2D* rb = self->attachedRigidbody(); rb && &rb->gameObject() != objects[0])
        objects[1] = &rb->gameObject();

    Collision2D collision;
    const bool isCollision = e.kind == ContactKind::CollisionEnter || e.kind == ContactKind::CollisionExit;
    if (isCollision) {
        collision.collider = other;
        collision.otherCollider = self;
        collision.rigidbody = other->attachedRigidbody();
        collision.contactCount = e.pointCount;
        // Box2D's normal points from a to b; each side hears the one pointing at itself.
        const Vector2 normal = selfIsA ? -e.normal : e.normal;
        for (int i = 0; i < e.pointCount; ++i)
            collision.contacts[static_cast<std::size_t>(i)] = {e.points[static_cast<std::size_t>(i)], normal};
        // Each side gets the other's velocity minus its own: with a at rest and b moving at (3,
        // 0), a hears (3, 0) and b hears (-3, 0).
        collision.relativeVelocity = selfIsA ? e.relativeVelocity : -e.relativeVelocity;
    }

    for (GameObject* go : objects) {
        if (!go) continue;
        const auto& components = go->components();
        // By index with the size read each round, because a handler may add components and move
        // the array. The active check is also made right before each call, so a component switched
        // off by an earlier handler stays silent.
        for (std::size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (!c->isActiveAndEnabled()) continue;
            switch (e.kind) {
                case ContactKind::TriggerEnter: c->OnTriggerEnter2D(*other); break;
                case ContactKind::TriggerExit: c->OnTriggerExit2D(*other); break;
                case ContactKind::CollisionEnter: c->OnCollisionEnter2D(collision); break;
                case ContactKind::CollisionExit: c->OnCollisionExit2D(collision); break;
            }
        }
    }
}

}  // namespace

void PhysicsWorld::Dispatch() {
    if (events_.empty()) return;
    // Events recorded while handlers run land in the emptied list and wait for the next Dispatch,
    // so the list being walked does not grow.
    delivering_.swap(events_);
    dispatching_ = true;
    for (std::size_t i = 0; i < delivering_.size(); ++i) {
        const ContactEvent& e = delivering_[i];
        // A destroyed object's contacts are over: nothing more about them is said.
        if (!e.a || !e.b || e.a->gone_ || e.b->gone_) continue;
        // Both sides hear it, even when the first side's handler destroys something.
        DeliverSide(e, e.a, e.b, true);
        DeliverSide(e, e.b, e.a, false);
    }
    delivering_.clear();
    dispatching_ = false;
}

}  // namespace hl::detail

// ---- Physics2D ----

namespace hl {

using detail::FromB2;
using detail::PhysicsWorld;
using detail::Settings;
using detail::ToB2;

// Stored for worlds made later and passed on to the present one, if there is one.
void Physics2D::SetGravity(Vector2 gravity) {
    Settings().gravity = gravity;
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->world().SetGravity(ToB2(gravity));
}

Vector2 Physics2D::gravity() { return Settings().gravity; }

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        LogWarning("Physics layers {} and {} are outside 0..31; ignored.", layerA, layerB);
        return;
    }
    auto& m = Settings().ignore;
    const auto ua = static_cast<std::size_t>(layerA), ub = static_cast<std::size_t>(layerB);
    if (ignore) {
        // Written in both rows so the order of the pair does not matter: for layers 3 and 5, row 3
        // gets bit 5 and row 5 gets bit 3.
        m[ua] |= 1u << layerB;
        m[ub] |= 1u << layerA;
    } else {
        m[ua] &= ~(1u << layerB);
        m[ub] &= ~(1u << layerA);
    }
    if (PhysicsWorld* w = PhysicsWorld::Get()) w->RefilterAll();
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return ((Settings().ignore[static_cast<std::size_t>(layerA)] >> layerB) & 1u) != 0;
}

// Also brings a live world back in line: its gravity is set again and its contacts are judged by
// the cleared settings.
void Physics2D::ResetSettings() {
    Settings() = detail::PhysicsSettings{};
    if (PhysicsWorld* w = PhysicsWorld::Get()) {
        w->world().SetGravity(ToB2(Settings().gravity));
        w->RefilterAll();
    }
}

namespace {
bool OnMask(const Collider2D* c, LayerMask mask) { return c && ((mask >> c->gameObject().layer()) & 1u) != 0; }

// Ends up with the closest fixture on the mask, triggers included. Box2D reports fixtures in no
// particular order; returning f cuts the ray at that hit, so a later report can only be nearer and
// may overwrite it.
struct NearestRay final : b2RayCastCallback {
    LayerMask mask = ~0u;
    RaycastHit2D hit;
    float fraction = 1;
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float f) override {
        auto* c = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (!OnMask(c, mask)) return -1;  // pass through
        hit.collider = c;
        hit.point = FromB2(point);
        hit.normal = FromB2(normal);
        fraction = f;
        return f;
    }
};

// Box2D offers the fixtures whose bounding boxes touch the query box, so TestPoint checks the real
// shape. Returning false ends the search at the first match, which need not be the topmost object.
struct PointQuery final : b2QueryCallback {
    LayerMask mask = ~0u;
    b2Vec2 point{0, 0};
    Collider2D* found = nullptr;
    bool ReportFixture(b2Fixture* fixture) override {
        auto* c = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
        if (OnMask(c, mask) && fixture->TestPoint(point)) {
            found = c;
            return false;
        }
        return true;
    }
};
}  // namespace

// The direction's length does not matter, but a zero direction or a distance of 0 or less hits
// nothing. With direction (0, 2) and distance 10 the ray ends 10 units up, and a hit at fraction
// 0.25 reports a distance of 2.5.
RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask) {
    PhysicsWorld* w = PhysicsWorld::Get();
    const float len = glm::length(direction);
    if (!w || len <= 0 || distance <= 0) return {};
    const Vector2 end = origin + direction / len * distance;
    NearestRay ray;
    ray.mask = mask;
    w->world().RayCast(&ray, ToB2(origin), ToB2(end));
    if (ray.hit.collider) ray.hit.distance = ray.fraction * distance;
    return ray.hit;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point, LayerMask mask) {
    PhysicsWorld* w = PhysicsWorld::Get();
    if (!w) return nullptr;
    PointQuery q;
    q.mask = mask;
    q.point = ToB2(point);
    b2AABB box;
    // The query takes a box, so the point is widened by a hair; the exact test is still made with
    // the point itself.
    box.lowerBound = q.point - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.point + b2Vec2(1e-4f, 1e-4f);
    w->world().QueryAABB(&q, box);
    return q.found;
}

int Physics2D::bodyCount() {
    PhysicsWorld* w = PhysicsWorld::Get();
    return w ? w->liveBodyCount() : 0;
}

}  // namespace hl
