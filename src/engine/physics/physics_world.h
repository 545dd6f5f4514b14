#pragma once
// The Box2D world behind Rigidbody2D and Collider2D: lives while any physics component does.
#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "platform/engine.h"

namespace hl::detail {

enum class ContactKind : std::uint8_t { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };

// One contact change as Box2D reported it; delivered after the step.
struct ContactEvent {
    ContactKind kind = ContactKind::TriggerEnter;
    Collider2D* a = nullptr;  // nullptr once that collider is gone: the event is dropped
    Collider2D* b = nullptr;
    std::array<Vector2, 2> points{};
    int pointCount = 0;
    Vector2 normal{0, 0};            // from a towards b
    Vector2 relativeVelocity{0, 0};  // b's velocity minus a's
};

class PhysicsWorld final : public FramePhaseListener, public b2ContactListener, public b2ContactFilter {
public:
    static PhysicsWorld* Get() { return instance_; }
    // Adds a user; the first one makes the world and hooks it into the current engine.
    static PhysicsWorld& Acquire();
    // Drops a user; the last one takes the world down.
    static void ReleaseUser();

    b2World& world() { return *world_; }
    bool dispatching() const { return dispatching_; }

    void AddBody(Rigidbody2D* body) { bodies_.push_back(body); }
    void RemoveBody(Rigidbody2D* body);
    void AddCollider(Collider2D* collider) { colliders_.push_back(collider); }
    void RemoveCollider(Collider2D* collider);
    const std::vector<Collider2D*>& colliders() const { return colliders_; }

    // Applies a body change now, or after the contact callbacks when they are running.
    void RequestSync(Rigidbody2D* body);
    void RequestSync(Collider2D* collider);
    // A Rigidbody2D appeared or went: colliders that should move to (or off) it re-attach.
    void ReattachColliders();
    // The collider is going away: events naming it are dropped.
    void ForgetCollider(Collider2D* collider);
    void RefilterAll();

    // FramePhaseListener
    void OnFixedStep(float dt) override;

    // b2ContactListener
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    // b2ContactFilter
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    int liveBodyCount() const { return world_->GetBodyCount(); }

private:
    PhysicsWorld();
    ~PhysicsWorld() override;
    void ApplyPending();
    void Dispatch();
    void Record(b2Contact* contact, bool begin);

    static inline PhysicsWorld* instance_ = nullptr;
    static inline int users_ = 0;

    std::unique_ptr<b2World> world_;
    Engine* engine_ = nullptr;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<ContactEvent> events_;
    std::vector<ContactEvent> delivering_;
    std::vector<Rigidbody2D*> pendingBodies_;
    std::vector<Collider2D*> pendingColliders_;
    bool dispatching_ = false;
};

// Layer settings shared by every world.
struct PhysicsSettings {
    Vector2 gravity{0, -9.81f};
    std::array<std::uint32_t, 32> ignore{};  // bit b of ignore[a]: layers a and b never touch
};
PhysicsSettings& Settings();

inline b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }
// The turn about z of a 3D rotation, in radians: the angle of its x axis in the xy plane.
float AngleAboutZ(const Quaternion& q);

}  // namespace hl::detail
