#pragma once
// 2D physics: rigid bodies and colliders on scene objects, stepped by Box2D in the fixed steps.
//
// What Box2D reports, and what the game builds on:
//   - A contact (trigger or solid) needs at least one dynamic body. Kinematic-kinematic,
//     kinematic-static and static-static pairs never touch, triggers included.
//   - Dynamic against a trigger: one enter when the shapes start to overlap, one exit when they part,
//     however many steps they overlap in between. Solid contacts give up to two contact points.
//   - The character is dynamic once it jumps (kinematic while it hangs at the start of a run and after
//     death, so then it neither dies nor takes coins). Obstacles are kinematic bodies with trigger
//     colliders on the obstacle layer, moved by tweens of their transforms; coins are triggers; the side
//     walls are solid colliders on the wall layer. So the character's enter events are the whole story.
//   - Turning a body's simulation off, changing its type or disabling a collider ends its contacts at
//     once; turning it back on finds them again in the next step (fresh enter events).
//   - A body moves at most 2 units per step (100 units/s at a 0.02 s step).
//
// Stepping (once per fixed step, after the FixedUpdate hooks):
//   1. changes left over from the last contact callbacks are applied;
//   2. objects moved by code or tweens push their pose into their bodies (kinematic and static ones
//      teleport; dynamic ones too), colliders whose scale changed are resized in place;
//   3. MovePosition/MoveRotation targets become velocities for this one step;
//   4. Box2D steps (8 velocity, 3 position iterations);
//   5. dynamic (and moving kinematic) bodies write their pose back: x, y and the turn about z; the
//      object's z and the rest of its 3D rotation stay;
//   6. the contacts of the step are delivered in the order Box2D found them, to every active and enabled
//      component of both objects (and of the body's object when a collider sits on a child);
//   7. body changes asked for inside those callbacks (simulation switch, body type, enabling, activating
//      or destroying objects) are applied now, after every callback of the step has run.
//
// Exits caused by deactivating an object, disabling a collider or switching simulation off are delivered
// after the next step to whichever side is still active and enabled: the deactivated object itself hears
// nothing. Exits caused by destroying an object are not delivered at all (its collider is gone by then).
//
// Layers: the ignore matrix is read when two shapes first meet; changing it ends or allows live pairs
// from the next step on. Changing an object's layer only affects pairs it meets afterwards.
// Bodies never sleep: contacts of resting bodies keep updating, and nothing needs waking.
// One engine at a time: the physics world follows the current Engine.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

class b2Body;
class b2Fixture;

namespace hl {

class Rigidbody2D;
class Collider2D;
namespace detail {
class PhysicsWorld;
}

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
enum class ForceMode2D { Force = 0, Impulse = 1 };

struct ContactPoint2D {
    Vector2 point{0, 0};
    Vector2 normal{0, 0};  // points away from the other collider, towards the one receiving the call
};

// Handed to OnCollisionEnter2D/Exit2D of the components on one side of a contact.
struct Collision2D {
    Collider2D* collider = nullptr;       // the other side's collider
    Collider2D* otherCollider = nullptr;  // this side's collider
    Rigidbody2D* rigidbody = nullptr;     // the other side's body (nullptr for a bare static collider)
    std::array<ContactPoint2D, 2> contacts{};
    int contactCount = 0;  // 0 on exit
    Vector2 relativeVelocity{0, 0};  // the other side's velocity minus this side's, at first touch
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point{0, 0};
    Vector2 normal{0, 0};
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    static void SetGravity(Vector2 gravity);
    static Vector2 gravity();
    // Layers are GameObject::layer() numbers 0..31; the matrix is symmetric and covers triggers too.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // Gravity back to (0, -9.81) and every layer pair colliding again.
    static void ResetSettings();

    // Nearest collider along the ray within distance, on the layers of mask (triggers included).
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = 1e6f, LayerMask mask = ~0u);
    // Some collider that contains the point, on the layers of mask; nullptr when none.
    static Collider2D* OverlapPoint(Vector2 point, LayerMask mask = ~0u);

    // Live Box2D bodies (bare colliders' own static bodies included); for tests and the benchmark.
    static int bodyCount();
};

class Rigidbody2D : public Component {
public:
    Rigidbody2D() = default;
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }

    Vector2 velocity() const;
    void SetVelocity(Vector2 v);
    float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    // Force: applied over the next step. Impulse: changes the velocity at once (torque impulse: the spin).
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

    bool simulated() const { return simulated_; }
    void SetSimulated(bool simulated);

    // Moves to the target over the next step (a kinematic body sweeps, pushing what it meets).
    void MovePosition(Vector2 target);
    void MoveRotation(float degrees);
    Vector2 position() const;
    float rotation() const;  // degrees about z

    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    float mass() const { return mass_; }
    void SetMass(float mass);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    float linearDrag() const { return linearDrag_; }
    void SetLinearDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    // {"type": "Rigidbody2D", "bodyType": "Kinematic" (or 0..2), "simulated": true, "gravityScale": 1,
    //  "mass": 1, "linearDrag": 0, "angularDrag": 0.05, "freezeRotation": false}
    void Bind(FieldBinder& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class detail::PhysicsWorld;
    friend class Collider2D;
    void Sync();
    void ApplyMass();
    void PushPose();

    b2Body* body_ = nullptr;
    std::vector<Collider2D*> attached_;
    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    Vector2 velocity_{0, 0};      // kept while there is no Box2D body
    float angularVelocity_ = 0;   // radians per second, likewise
    Vector2 pendingImpulse_{0, 0};
    float pendingAngularImpulse_ = 0;
    Vector2 moveTarget_{0, 0};
    float moveRotationTarget_ = 0;
    Vector2 savedVelocity_{0, 0};
    float savedAngularVelocity_ = 0;
    float gravityScale_ = 1;
    float mass_ = 1;
    float linearDrag_ = 0;
    float angularDrag_ = 0.05f;
    std::uint32_t poseVersion_ = 0;
    bool hasPoseVersion_ = false;
    bool freezeRotation_ = false;
    bool simulated_ = true;
    bool hasMoveTarget_ = false;
    bool hasMoveRotation_ = false;
    bool registered_ = false;
    bool queued_ = false;
    bool gone_ = false;  // destroyed: drops its body at the next chance
};

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    float friction() const { return friction_; }
    void SetFriction(float friction);
    float bounciness() const { return bounciness_; }  // restitution
    void SetBounciness(float bounciness);
    // The body this collider moves with: the nearest Rigidbody2D on this object or above it.
    Rigidbody2D* attachedRigidbody() const { return attached_; }
    // Whether Box2D currently has a shape for this collider.
    bool hasShape() const { return fixture_ != nullptr; }
    // Whether the point (world) is inside the collider's current shape.
    bool OverlapPoint(Vector2 point) const;

    // Shared keys: "isTrigger", "offset", "friction", "bounciness".
    void Bind(FieldBinder& fields) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // The collider's shape in the body's frame, given its pose and scale relative to the body.
    struct Placement {
        Vector2 position{0, 0};
        float angle = 0;  // radians
        Vector2 scale{1, 1};
    };
    enum class ShapeKind { Box, Circle, Polygon };
    virtual ShapeKind shapeKind() const = 0;
    // Fills the Box2D shape of shapeKind() (b2PolygonShape or b2CircleShape) for the placement.
    virtual void BuildShape(void* b2shape, const Placement& placement) const = 0;
    // Size fields changed: the shape is rebuilt at the next step (or now, outside the callbacks).
    void ShapeChanged();

private:
    friend class detail::PhysicsWorld;
    friend class Rigidbody2D;
    void Sync();
    void DropFixture();
    Rigidbody2D* FindBody() const;
    Placement ComputePlacement() const;
    // Re-fits the shape when the object (or its parent) moved or scaled; true when Box2D's shape changed.
    void Refit(bool force);

    b2Fixture* fixture_ = nullptr;
    b2Body* ownBody_ = nullptr;  // the static body of a collider without a Rigidbody2D
    Rigidbody2D* attached_ = nullptr;
    Placement placement_{};
    std::uint32_t poseVersion_ = 0;
    Vector2 offset_{0, 0};
    float friction_ = 0.4f;
    float bounciness_ = 0;
    bool isTrigger_ = false;
    bool registered_ = false;
    bool queued_ = false;
    bool gone_ = false;
    bool shapeDirty_ = false;
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);
    // Adds "size": [w, h].
    void Bind(FieldBinder& fields) override;

protected:
    ShapeKind shapeKind() const override { return ShapeKind::Box; }
    void BuildShape(void* b2shape, const Placement& placement) const override;

private:
    Vector2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);
    // Adds "radius". A non-uniform scale uses the larger axis.
    void Bind(FieldBinder& fields) override;

protected:
    ShapeKind shapeKind() const override { return ShapeKind::Circle; }
    void BuildShape(void* b2shape, const Placement& placement) const override;

private:
    float radius_ = 0.5f;
};

class PolygonCollider2D : public Collider2D {
public:
    const std::vector<Vector2>& points() const { return points_; }
    void SetPoints(std::vector<Vector2> points);
    // Adds "points": [[x, y], ...] (or flat [x0, y0, x1, y1, ...]). The convex hull is used, at most
    // 8 corners; fewer than 3 usable corners give a small box with a warning.
    void Bind(FieldBinder& fields) override;

protected:
    ShapeKind shapeKind() const override { return ShapeKind::Polygon; }
    void BuildShape(void* b2shape, const Placement& placement) const override;

private:
    std::vector<Vector2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace hl
