// Rigidbody2D, the collider shapes and their registration for templates.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"

namespace hl {

using detail::AngleAboutZ;
using detail::FromB2;
using detail::PhysicsWorld;
using detail::ToB2;

HL_REGISTER_COMPONENT(Rigidbody2D);
HL_REGISTER_COMPONENT(BoxCollider2D);
HL_REGISTER_COMPONENT(CircleCollider2D);
HL_REGISTER_COMPONENT(PolygonCollider2D);

namespace {

// Shapes never shrink below this: Box2D asserts on zero-area shapes (obstacles pop in from scale 0).
constexpr float MinHalfExtent = 0.005f;
// Box2D welds polygon corners closer than half its linear slop.
constexpr float WeldDistance = 0.5f * b2_linearSlop;

// Dynamic leaves the switch and shares the final return, so a value outside the three enumerators
// also becomes a dynamic body.
b2BodyType ToB2Type(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic: return b2_kinematicBody;
        case RigidbodyType2D::Static: return b2_staticBody;
        case RigidbodyType2D::Dynamic: break;
    }
    return b2_dynamicBody;
}

// Counter-clockwise for a positive angle in radians: (1, 0) turned by pi/2 gives (0, 1).
Vector2 Rotate(Vector2 v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

Vector2 PositionXY(const Transform& t) {
    const Vector3 p = t.position();
    return {p.x, p.y};
}

// Twice the signed area of the triangle o, a, b, positive when they run counter-clockwise and 0
// when they lie on one line: (0,0), (1,0), (0,1) gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Convex hull, counter-clockwise, welded as Box2D would and cut to its corner limit; the count, or 0
// when the corners enclose no usable area.
int ConvexHull(const Vector2* in, int count, Vector2 (&out)[b2_maxPolygonVertices]) {
    // Bounds the stack arrays. Once 64 distinct corners are kept, the rest of the input is
    // ignored.
    constexpr int MaxInput = 64;
    Vector2 pts[MaxInput];
    int n = 0;
    for (int i = 0; i < count && n < MaxInput; ++i) {
        bool unique = true;
        // Compared with the corners already kept, so the first of a close group survives and the
        // later ones vanish.
        for (int j = 0; j < n && unique; ++j) unique = glm::distance(in[i], pts[j]) >= WeldDistance;
        if (unique) pts[n++] = in[i];
    }
    if (n < 3) return 0;
    // The two passes below build the hull as a monotone chain, which needs the points ordered by x
    // and then by y.
    std::sort(pts, pts + n, [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    Vector2 hull[2 * MaxInput];
    int k = 0;
    // Lower chain, left to right. A corner is popped unless the path turns strictly left at it, so
    // corners in the middle of a straight edge go as well.
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // Upper chain, right to left. The bound k + 1 stops the pops from eating into the finished
    // lower chain. For a unit square the lower chain is (0,0), (1,0), (1,1); this pass adds (0,1)
    // and then (0,0) again, so k ends at 5.
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    int m = k - 1;  // the last point repeats the first
    // Too many corners: drop the ones whose removal loses the least area.
    while (m > b2_maxPolygonVertices) {
        // One corner goes per round, the one forming the smallest triangle with its two
        // neighbours. The areas are measured again each round because a removal gives the corners
        // beside it new neighbours.
        int best = 0;
        float bestArea = INFINITY;
        for (int i = 0; i < m; ++i) {
            const float area = std::abs(Cross(hull[(i + m - 1) % m], hull[i], hull[(i + 1) % m]));
            if (area < bestArea) {
                bestArea = area;
                best = i;
            }
        }
        std::copy(hull + best + 1, hull + m, hull + best);
        --m;
    }
    if (m < 3) return 0;
    float area = 0;
    // A fan of triangles around hull[0]. Each Cross is twice a triangle's area, hence the half
    // below; the first and last terms name hull[0] twice and add 0.
    for (int i = 0; i < m; ++i) area += Cross(hull[0], hull[i], hull[(i + 1) % m]);
    if (area * 0.5f < 1e-5f) return 0;
    std::copy(hull, hull + m, out);
    return m;
}

}  // namespace

// ---- Rigidbody2D ----

Rigidbody2D::~Rigidbody2D() {
    // Without Awake there was no Acquire, so releasing here would take away a user that some other
    // component counted.
    if (!registered_) return;
    PhysicsWorld* w = PhysicsWorld::Get();
    if (w && body_) {
        for (Collider2D* c : attached_) {
            c->fixture_ = nullptr;  // Box2D frees them with the body
            c->attached_ = nullptr;
        }
        attached_.clear();
        w->world().DestroyBody(body_);
        body_ = nullptr;
    }
    // The lists must forget this body before ReleaseUser, which deletes the world when this was
    // its last user.
    if (w) w->RemoveBody(this);
    PhysicsWorld::ReleaseUser();
}

// Only joins the world's list and counts as a user. The Box2D body is made by the first Sync,
// which reads the fields as they are by then.
void Rigidbody2D::Awake() {
    PhysicsWorld& w = PhysicsWorld::Acquire();
    registered_ = true;
    w.AddBody(this);
}

// The common way to ask for a Sync: disabling, destroying and the setters below come through here
// too. Before Awake it does nothing. The world runs the Sync at once, or after the contact
// callbacks if it is delivering them.
void Rigidbody2D::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Get(); w && registered_) w->RequestSync(this);
}
void Rigidbody2D::OnDisable() { OnEnable(); }
void Rigidbody2D::OnDestroy() {
    // Set before the request, so that even when the Sync is queued, FindBody already passes over
    // this body and Dispatch drops its colliders' events only if they are gone themselves.
    gone_ = true;
    OnEnable();
}

// Brings the Box2D body in line with the fields: destroys it once the component is gone, creates
// it when missing, otherwise updates its type and enabled state. It can be repeated freely, since
// each step first compares what is there with what is wanted.
void Rigidbody2D::Sync() {
    PhysicsWorld* w = PhysicsWorld::Get();
    if (!w || !registered_) return;
    b2World& world = w->world();
    if (gone_) {
        if (!body_) return;
        // Box2D frees the fixtures together with the body, so the colliders must let go of their
        // pointers first.
        for (Collider2D* c : attached_) {
            c->fixture_ = nullptr;
            c->attached_ = nullptr;
        }
        attached_.clear();
        world.DestroyBody(body_);
        body_ = nullptr;
        return;
    }
    const bool want = simulated_ && isActiveAndEnabled();
    if (!body_) {
        const Transform& t = transform();
        b2BodyDef def;
        def.type = ToB2Type(bodyType_);
        def.position = ToB2(PositionXY(t));
        def.angle = AngleAboutZ(t.rotation());
        def.linearVelocity = ToB2(velocity_);
        def.angularVelocity = angularVelocity_;
        def.gravityScale = gravityScale_;
        def.linearDamping = linearDrag_;
        def.angularDamping = angularDrag_;
        def.fixedRotation = freezeRotation_;
        def.allowSleep = false;
        // A switched-off component still gets a body, only a disabled one. Its colliders can
        // attach to it and go on and off with it.
        def.enabled = want;
        def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        body_ = world.CreateBody(&def);
        // The body was created at this pose, so the next PushPose has nothing to send unless the
        // object moves again.
        poseVersion_ = t.version();
        hasPoseVersion_ = true;
        ApplyMass();
        // Colliders that woke earlier may sit on static bodies of their own. This makes those
        // whose nearest body is now this one move over, and each calls ApplyMass once it is
        // attached.
        w->ReattachColliders();
    } else {
        if (body_->GetType() != ToB2Type(bodyType_)) {
            // SetType makes Box2D work out the mass from the shapes again, so the configured mass
            // has to be put back afterwards.
            body_->SetType(ToB2Type(bodyType_));
            ApplyMass();
        }
        if (body_->IsEnabled() != want) {
            if (want) {
                hasPoseVersion_ = false;  // it may have been moved while switched off
                // Done before SetEnabled, which enters the fixtures in the broad phase at the pose
                // the body has by then.
                PushPose();
            }
            body_->SetEnabled(want);
        }
    }
    // Impulses parked by AddForce and AddTorque while there was no dynamic body. They come after
    // the type change above, so a body that has just turned dynamic receives them. They are
    // cleared either way, so they act once, and a body of another type drops them.
    if (body_->GetType() == b2_dynamicBody) {
        if (pendingImpulse_ != Vector2(0, 0)) body_->ApplyLinearImpulseToCenter(ToB2(pendingImpulse_), true);
        if (pendingAngularImpulse_ != 0) body_->ApplyAngularImpulse(pendingAngularImpulse_, true);
    }
    pendingImpulse_ = {0, 0};
    pendingAngularImpulse_ = 0;
}

// Gives the body the configured mass while keeping the centre and the inertia proportions of its
// shapes. It has to run again after whatever makes Box2D recompute the mass: fixtures added,
// removed or reshaped, a new type or a new fixed-rotation flag.
void Rigidbody2D::ApplyMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody || mass_ <= 0) return;
    // From the shapes as they are now: a collider reshaped in place (a character growing in) changes the
    // inertia too, and a body keeping the old one would spin as if it were still its old size.
    body_->ResetMassData();
    b2MassData md;
    body_->GetMassData(&md);
    // No shape gives any mass yet, so there is nothing to scale and the division below would be by
    // zero.
    if (md.mass <= 0) return;
    // With shapes that give mass 4 and inertia 2, a configured mass of 10 scales by 2.5 and the
    // inertia becomes 5.
    md.I *= mass_ / md.mass;  // same shape, denser: inertia about the origin scales alike
    md.mass = mass_;
    body_->SetMassData(&md);
}

// Sends the object's pose to Box2D only if the transform changed since the last exchange.
// OnFixedStep stores the version after writing a pose back, so the simulation's own result is not
// sent in again. The body must exist.
void Rigidbody2D::PushPose() {
    const Transform& t = transform();
    if (hasPoseVersion_ && t.version() == poseVersion_) return;
    body_->SetTransform(ToB2(PositionXY(t)), AngleAboutZ(t.rotation()));
    poseVersion_ = t.version();
    hasPoseVersion_ = true;
}

// Records the wish; Sync hands it to Box2D. Until then bodyType_ and the real body's type can
// differ, which AddForce and AddTorque allow for. Static also clears the stored velocities, so a
// body created from them starts at rest.
void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (type == bodyType_) return;
    bodyType_ = type;
    if (type == RigidbodyType2D::Static) {
        velocity_ = {0, 0};
        angularVelocity_ = 0;
    }
    OnEnable();
}

// Goes through Sync, which disables the body rather than destroying it, so fixtures, velocity and
// settings are still there when it is switched on again.
void Rigidbody2D::SetSimulated(bool simulated) {
    if (simulated == simulated_) return;
    simulated_ = simulated;
    OnEnable();
}

// Once a body exists it holds the true value. velocity_ is just the last one set and serves as the
// starting velocity for Sync.
Vector2 Rigidbody2D::velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_; }

void Rigidbody2D::SetVelocity(Vector2 v) {
    velocity_ = v;
    if (body_) body_->SetLinearVelocity(ToB2(v));
}

// Degrees per second for callers, radians per second in the field and in Box2D: a stored pi reads
// as 180.
float Rigidbody2D::angularVelocity() const {
    return (body_ ? body_->GetAngularVelocity() : angularVelocity_) * Mathf::Rad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond * Mathf::Deg2Rad;
    if (body_) body_->SetAngularVelocity(angularVelocity_);
}

// An impulse that finds no dynamic body yet is kept for Sync, so it is not lost. A continuous
// force acts over a step of a live body, so without one it is dropped.
void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (bodyType_ != RigidbodyType2D::Dynamic) return;
    // Both types are checked: inside a contact callback bodyType_ may already say Dynamic while
    // Box2D still has the old type.
    const bool live = body_ && body_->GetType() == b2_dynamicBody;
    if (mode == ForceMode2D::Impulse) {
        if (live) body_->ApplyLinearImpulseToCenter(ToB2(force), true);
        else pendingImpulse_ += force;  // the body turns dynamic after the callbacks
    } else if (live) {
        body_->ApplyForceToCenter(ToB2(force), true);
    }
}

// Follows the same rules as AddForce: impulses wait for a dynamic body, a continuous torque does
// not.
void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (bodyType_ != RigidbodyType2D::Dynamic) return;
    const bool live = body_ && body_->GetType() == b2_dynamicBody;
    if (mode == ForceMode2D::Impulse) {
        if (live) body_->ApplyAngularImpulse(torque, true);
        else pendingAngularImpulse_ += torque;
    } else if (live) {
        body_->ApplyTorque(torque, true);
    }
}

// Only notes the target; a second call before the step replaces the first. OnFixedStep turns it
// into a velocity for one step, or places a static body directly, and drops it if the body is
// missing or disabled.
void Rigidbody2D::MovePosition(Vector2 target) {
    moveTarget_ = target;
    hasMoveTarget_ = true;
}

void Rigidbody2D::MoveRotation(float degrees) {
    moveRotationTarget_ = degrees * Mathf::Deg2Rad;
    hasMoveRotation_ = true;
}

// Answers from the body when there is one, so a transform moved by code shows here only after
// PushPose has run.
Vector2 Rigidbody2D::position() const { return body_ ? FromB2(body_->GetPosition()) : PositionXY(transform()); }

float Rigidbody2D::rotation() const {
    return (body_ ? body_->GetAngle() : AngleAboutZ(transform().rotation())) * Mathf::Rad2Deg;
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    if (body_) body_->SetGravityScale(scale);
}

void Rigidbody2D::SetMass(float mass) {
    // Written as a negation so that NaN, which fails every comparison, is refused along with zero
    // and negatives.
    if (!(mass > 0)) {
        LogWarning("Rigidbody2D mass {} on {} is not positive; kept {}.", mass, name(), mass_);
        return;
    }
    mass_ = mass;
    ApplyMass();
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (body_) {
        // Box2D resets the mass data when this flag changes, so ApplyMass follows to restore the
        // configured mass.
        body_->SetFixedRotation(freeze);
        ApplyMass();
    }
}

void Rigidbody2D::SetLinearDrag(float drag) {
    linearDrag_ = std::max(0.0f, drag);
    if (body_) body_->SetLinearDamping(linearDrag_);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    angularDrag_ = std::max(0.0f, drag);
    if (body_) body_->SetAngularDamping(angularDrag_);
}

// Fills the fields from which Sync later creates the body. The body type may be given by name or
// as a number from 0 to 2.
void Rigidbody2D::Bind(FieldBinder& f) {
    const nlohmann::json& data = f.data();
    if (data.is_object() && data.contains("bodyType") && data["bodyType"].is_string()) {
        const std::string type = data["bodyType"].get<std::string>();
        if (type == "Dynamic") bodyType_ = RigidbodyType2D::Dynamic;
        else if (type == "Kinematic") bodyType_ = RigidbodyType2D::Kinematic;
        else if (type == "Static") bodyType_ = RigidbodyType2D::Static;
        else LogWarning("Unknown body type {}; Dynamic is used.", type);
    } else {
        int raw = static_cast<int>(bodyType_);
        f("bodyType", raw);
        if (raw >= 0 && raw <= 2) bodyType_ = static_cast<RigidbodyType2D>(raw);
        else LogWarning("Unknown body type {}; Dynamic is used.", raw);
    }
    f("simulated", simulated_);
    f("gravityScale", gravityScale_);
    // Read into a local first, so a zero or negative value never reaches mass_, which ApplyMass
    // would then refuse to use.
    float mass = mass_;
    f("mass", mass);
    if (mass > 0) mass_ = mass;
    else LogWarning("Rigidbody2D mass {} is not positive; 1 is used.", mass);
    f("linearDrag", linearDrag_);
    f("angularDrag", angularDrag_);
    f("freezeRotation", freezeRotation_);
    Vector2 v = velocity_;
    f("velocity", v);
    velocity_ = v;
}

// ---- Collider2D ----

Collider2D::~Collider2D() {
    if (!registered_) return;
    PhysicsWorld* w = PhysicsWorld::Get();
    if (w) {
        // A collider with no rigidbody has a static body of its own, and destroying that takes the
        // fixture along. Otherwise just the fixture leaves the shared body.
        if (fixture_) {
            if (ownBody_) w->world().DestroyBody(ownBody_);
            else fixture_->GetBody()->DestroyFixture(fixture_);
        }
        if (attached_) {
            auto& list = attached_->attached_;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        fixture_ = nullptr;
        ownBody_ = nullptr;
        // Must come after the fixture is destroyed: ending its contacts can record exit events
        // that name this collider, and RemoveCollider clears those pointers too.
        w->RemoveCollider(this);
    }
    PhysicsWorld::ReleaseUser();
}

void Collider2D::Awake() {
    PhysicsWorld& w = PhysicsWorld::Acquire();
    registered_ = true;
    w.AddCollider(this);
}

void Collider2D::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Get(); w && registered_) w->RequestSync(this);
}
void Collider2D::OnDisable() { OnEnable(); }
// As with the rigidbody, the flag is set before the request, so a queued Sync finds it, and
// Dispatch skips this collider's remaining events meanwhile.
void Collider2D::OnDestroy() {
    gone_ = true;
    OnEnable();
}

// Without a fixture there is nothing to refit, as Sync builds the next one from the current
// fields. With one, the refit happens at once or after the callbacks.
void Collider2D::ShapeChanged() {
    shapeDirty_ = true;
    if (fixture_) OnEnable();
}

// The nearest rigidbody on this object or up its parents. One that has not woken or is already
// gone is passed over; a disabled one still counts, so its colliders stay with it and are switched
// off together with it.
Rigidbody2D* Collider2D::FindBody() const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            auto* rb = dynamic_cast<Rigidbody2D*>(c.get());
            if (rb && rb->registered_ && !rb->gone_) return rb;
        }
    }
    return nullptr;
}

// Where the shape sits in its body's frame. Box2D bodies have no scale, so the world scale travels
// along to be baked into the shape. For a body at (2, 0) turned by 90 degrees and a collider at
// (2, 1), the offset (0, 1) turns back to (1, 0). On the body's own object, or on a static body of
// its own, position and angle keep their defaults.
Collider2D::Placement Collider2D::ComputePlacement() const {
    const Transform& t = transform();
    const Vector3 s = t.lossyScale();
    Placement p;
    p.scale = {s.x, s.y};
    if (attached_ && &attached_->gameObject() != &gameObject()) {
        const Transform& bt = attached_->transform();
        const float bodyAngle = AngleAboutZ(bt.rotation());
        p.position = Rotate(PositionXY(t) - PositionXY(bt), -bodyAngle);
        p.angle = AngleAboutZ(t.rotation()) - bodyAngle;
    }
    return p;
}

// Leaves the collider without fixture or body; it can be called when there is none.
void Collider2D::DropFixture() {
    PhysicsWorld* w = PhysicsWorld::Get();
    if (w && fixture_) {
        if (ownBody_) {
            w->world().DestroyBody(ownBody_);
        } else {
            fixture_->GetBody()->DestroyFixture(fixture_);
        }
    }
    if (attached_) {
        auto& list = attached_->attached_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        // Removing a fixture makes Box2D recompute the mass from the shapes left, so the
        // configured mass is put back.
        attached_->ApplyMass();
    }
    fixture_ = nullptr;
    ownBody_ = nullptr;
    attached_ = nullptr;
}

// Settles the collider in one of three ways: dropped when gone or inactive, refitted in place when
// it already hangs on the right body, otherwise taken off and built anew on the nearest rigidbody
// or on a static body of its own.
void Collider2D::Sync() {
    PhysicsWorld* w = PhysicsWorld::Get();
    if (!w || !registered_) return;
    if (gone_ || !isActiveAndEnabled()) {
        DropFixture();
        return;
    }
    Rigidbody2D* rb = FindBody();
    // Two nulls match as well: a collider on its own static body stays there while no rigidbody is
    // found above it.
    if (fixture_ && rb == attached_) {
        if (shapeDirty_) Refit(true);
        return;
    }
    DropFixture();
    b2Body* target = nullptr;
    if (rb) {
        if (!rb->body_) {
            rb->Sync();  // making the body re-attaches its colliders, this one included
            if (fixture_ || !isActiveAndEnabled()) return;
        }
        target = rb->body_;
    }
    const Transform& t = transform();
    if (target) {
        // Set before ComputePlacement below, which measures against attached_.
        attached_ = rb;
        rb->attached_.push_back(this);
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToB2(PositionXY(t));
        def.angle = AngleAboutZ(t.rotation());
        // On this body the user data is a collider, while Rigidbody2D::Sync stores a rigidbody
        // there. Code reading it from a body must know which kind it holds; the fixture's user
        // data is a collider in both cases.
        def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        ownBody_ = w->world().CreateBody(&def);
        target = ownBody_;
    }
    placement_ = ComputePlacement();
    poseVersion_ = t.version();
    shapeDirty_ = false;

    b2PolygonShape polygon;
    b2CircleShape circle;
    // CreateFixture copies the shape, so these locals may go when the function returns.
    b2Shape* shape = shapeKind() == ShapeKind::Circle ? static_cast<b2Shape*>(&circle) : &polygon;
    BuildShape(shape, placement_);
    b2FixtureDef fd;
    fd.shape = shape;
    // The density only sets the proportions between the shapes of a body; ApplyMass scales the
    // total to the configured mass.
    fd.density = 1;
    fd.friction = friction_;
    fd.restitution = bounciness_;
    fd.isSensor = isTrigger_;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(this);
    fixture_ = target->CreateFixture(&fd);
    if (attached_) attached_->ApplyMass();
}

// Follows a transform or field change without a new fixture. OnFixedStep calls it unforced for
// each collider that has a fixture, so the version check comes first to make the unmoved ones
// cheap.
void Collider2D::Refit(bool force) {
    const Transform& t = transform();
    if (!force && !shapeDirty_ && t.version() == poseVersion_) return;
    poseVersion_ = t.version();
    b2Body* body = fixture_->GetBody();
    if (ownBody_) {
        const b2Vec2 pos = ToB2(PositionXY(t));
        const float angle = AngleAboutZ(t.rotation());
        // SetTransform updates the broad phase, so a static body that has not really moved is left
        // alone.
        if (pos != ownBody_->GetPosition() || angle != ownBody_->GetAngle()) ownBody_->SetTransform(pos, angle);
    }
    const Placement p = ComputePlacement();
    constexpr float Eps = 1e-5f;
    // Compared with the placement last built, not the last one seen, so slow growth still adds up:
    // with a scale rising by 4e-6 a step, the third step is 1.2e-5 away and rebuilds.
    const bool same = glm::all(glm::lessThan(glm::abs(p.position - placement_.position), Vector2(Eps))) &&
                      std::abs(p.angle - placement_.angle) < Eps &&
                      glm::all(glm::lessThan(glm::abs(p.scale - placement_.scale), Vector2(Eps)));
    if (same && !force && !shapeDirty_) return;
    placement_ = p;
    shapeDirty_ = false;
    // Reshaped in place, so the contacts it has stay (no exit and enter again while an obstacle grows).
    BuildShape(fixture_->GetShape(), placement_);
    body->SetTransform(body->GetPosition(), body->GetAngle());  // refreshes the broad-phase boxes
    if (attached_) attached_->ApplyMass();
}

bool Collider2D::OverlapPoint(Vector2 point) const { return fixture_ && fixture_->TestPoint(ToB2(point)); }

// Box2D can switch the sensor flag on a live fixture, so no rebuild is needed.
void Collider2D::SetIsTrigger(bool trigger) {
    isTrigger_ = trigger;
    if (fixture_) fixture_->SetSensor(trigger);
}

// The offset is baked into the shape's corners or centre, so unlike friction it needs a refit.
void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    ShapeChanged();
}

// Contacts that already exist keep the friction mixed when they were made; new ones use this
// value.
void Collider2D::SetFriction(float friction) {
    friction_ = std::max(0.0f, friction);
    if (fixture_) fixture_->SetFriction(friction_);
}

void Collider2D::SetBounciness(float bounciness) {
    bounciness_ = std::max(0.0f, bounciness);
    if (fixture_) fixture_->SetRestitution(bounciness_);
}

void Collider2D::Bind(FieldBinder& f) {
    f("isTrigger", isTrigger_);
    f("offset", offset_);
    f("friction", friction_);
    f("bounciness", bounciness_);
}

// ---- shapes ----

void BoxCollider2D::SetSize(Vector2 size) {
    size_ = size;
    ShapeChanged();
}

void BoxCollider2D::Bind(FieldBinder& f) {
    Collider2D::Bind(f);
    f("size", size_);
}

// The absolute value keeps the extents positive for a mirrored scale: size (2, 1) at scale (-3,
// 0.5) gives half extents 3 and 0.25. The offset keeps the sign, so it moves to the mirrored side.
void BoxCollider2D::BuildShape(void* b2shape, const Placement& p) const {
    auto* box = static_cast<b2PolygonShape*>(b2shape);
    const float hx = std::max(std::abs(size_.x * p.scale.x) * 0.5f, MinHalfExtent);
    const float hy = std::max(std::abs(size_.y * p.scale.y) * 0.5f, MinHalfExtent);
    const Vector2 centre = p.position + Rotate(offset() * p.scale, p.angle);
    box->SetAsBox(hx, hy, ToB2(centre), p.angle);
}

void CircleCollider2D::SetRadius(float radius) {
    radius_ = std::max(0.0f, radius);
    ShapeChanged();
}

void CircleCollider2D::Bind(FieldBinder& f) {
    Collider2D::Bind(f);
    f("radius", radius_);
    radius_ = std::max(0.0f, radius_);
}

// A circle cannot become an ellipse, so the larger axis decides: radius 0.5 at scale (2, -3)
// becomes 1.5.
void CircleCollider2D::BuildShape(void* b2shape, const Placement& p) const {
    auto* circle = static_cast<b2CircleShape*>(b2shape);
    const float scale = std::max(std::abs(p.scale.x), std::abs(p.scale.y));
    circle->m_radius = std::max(radius_ * scale, MinHalfExtent);
    circle->m_p = ToB2(p.position + Rotate(offset() * p.scale, p.angle));
}

// The hull is computed here just for the warning. The raw points are stored, because BuildShape
// needs to find the hull again for each scale.
void PolygonCollider2D::SetPoints(std::vector<Vector2> points) {
    Vector2 hull[b2_maxPolygonVertices];
    if (ConvexHull(points.data(), static_cast<int>(points.size()), hull) == 0)
        LogWarning("Polygon collider on {} has fewer than 3 usable corners; a small box stands in.", name());
    points_ = std::move(points);
    ShapeChanged();
}

// Takes the points as pairs, [[0,0],[1,0],[0,1]], or as a flat list, [0,0,1,0,0,1]; the first
// element decides which. Entries that are not numbers are skipped, and so is a last number without
// a partner. Without a points array the current points stay.
void PolygonCollider2D::Bind(FieldBinder& f) {
    Collider2D::Bind(f);
    const nlohmann::json& data = f.data();
    if (!data.is_object() || !data.contains("points") || !data["points"].is_array()) return;
    const nlohmann::json& list = data["points"];
    std::vector<Vector2> points;
    if (!list.empty() && list[0].is_array()) {
        for (const auto& p : list)
            if (p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number())
                points.emplace_back(p[0].get<float>(), p[1].get<float>());
    } else {
        for (std::size_t i = 0; i + 1 < list.size(); i += 2)
            if (list[i].is_number() && list[i + 1].is_number())
                points.emplace_back(list[i].get<float>(), list[i + 1].get<float>());
    }
    Vector2 hull[b2_maxPolygonVertices];
    if (ConvexHull(points.data(), static_cast<int>(points.size()), hull) == 0)
        LogWarning("Polygon collider points give fewer than 3 usable corners; a small box stands in.");
    points_ = std::move(points);
}

// Scales and places the points before taking the hull. A mirrored scale reverses their order and a
// small one brings corners within welding distance, and ConvexHull settles both, so Set gets at
// least three counter-clockwise corners.
void PolygonCollider2D::BuildShape(void* b2shape, const Placement& p) const {
    auto* polygon = static_cast<b2PolygonShape*>(b2shape);
    constexpr int MaxPoints = 64;
    Vector2 placed[MaxPoints] = {};
    const int n = std::min(static_cast<int>(points_.size()), MaxPoints);
    Vector2 centre{0, 0};
    for (int i = 0; i < n; ++i) {
        placed[i] = p.position + Rotate((points_[static_cast<std::size_t>(i)] + offset()) * p.scale, p.angle);
        centre += placed[i];
    }
    Vector2 hull[b2_maxPolygonVertices];
    const int m = ConvexHull(placed, n, hull);
    if (m == 0) {
        // Squashed flat (a scale of 0 while popping in) or bad data: a speck at the middle.
        if (n > 0) centre /= static_cast<float>(n);
        else centre = p.position;
        polygon->SetAsBox(MinHalfExtent, MinHalfExtent, ToB2(centre), p.angle);
        return;
    }
    b2Vec2 corners[b2_maxPolygonVertices];
    for (int i = 0; i < m; ++i) corners[i] = ToB2(hull[i]);
    polygon->Set(corners, m);
}

}  // namespace hl
