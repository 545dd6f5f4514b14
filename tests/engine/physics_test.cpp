// 2D physics: the jump arc, trigger and collision callbacks, layers, queued body changes, scaling.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/engine.h"

using namespace hl;

namespace {

constexpr float Step = 0.02f;

// Logs every contact callback as "enter Other", "exit Other", "hit Other", "unhit Other".
struct ContactLog : Component {
    // Keeps arrival order across all four callbacks, so comparing the whole vector also proves
    // that nothing else was reported.
    std::vector<std::string> log;
    std::vector<Collision2D> hits, unhits;
    // Optional hook for tests that change bodies from inside an enter callback. It runs after the
    // entry is logged, so the enter counts even if the handler disables this very collider.
    std::function<void(Collider2D&)> onEnter;
    void OnTriggerEnter2D(Collider2D& other) override {
        log.push_back("enter " + other.name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit2D(Collider2D& other) override { log.push_back("exit " + other.name()); }
    void OnCollisionEnter2D(const Collision2D& c) override {
        log.push_back("hit " + c.collider->name());
        hits.push_back(c);
    }
    void OnCollisionExit2D(const Collision2D& c) override {
        log.push_back("unhit " + c.collider->name());
        unhits.push_back(c);
    }
    // Matches whole entries, so "enter Coin" does not count "exit Coin" or an object whose name
    // merely starts with Coin.
    int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
};

// Gravity is off unless a test sets it, so a body keeps the velocity it was given and positions
// can be worked out by hand. The engine member exists before SetUp runs and outlives TearDown,
// which lets both touch the physics settings.
class Physics2DTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are static and would carry over from one test to the next, ignored layer
        // pairs included. The reset comes first so that it cannot undo the values set below.
        Physics2D::ResetSettings();
        Physics2D::SetGravity({0, 0});
        Time::SetFixedDeltaTime(Step);
    }
    void TearDown() override { Physics2D::ResetSettings(); }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(Step);
    }
    // Moves the transform directly, without going through the body, and sets z to 0.
    static void Place(GameObject* go, Vector2 p) { go->transform().SetPosition({p.x, p.y, 0}); }

    // An object with a body of the given type and a 1x1 box (or size) collider.
    static GameObject* MakeBody(const std::string& name, Vector2 at, RigidbodyType2D type, bool trigger = false,
                                Vector2 size = {1, 1}) {
        GameObject* go = GameObject::Create(name);
        Place(go, at);
        go->AddComponent<Rigidbody2D>()->SetBodyType(type);
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        // Each helper-made object gets a log, so a test can check both sides of a contact.
        go->AddComponent<ContactLog>();
        return go;
    }
    // A collider with no body: static, at its object's transform.
    static GameObject* MakeBare(const std::string& name, Vector2 at, bool trigger, Vector2 size = {1, 1}) {
        GameObject* go = GameObject::Create(name);
        Place(go, at);
        auto* box = go->AddComponent<BoxCollider2D>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        go->AddComponent<ContactLog>();
        return go;
    }
    // Dereferences without a check: pass only objects that carry a ContactLog, such as those from
    // MakeBody or MakeBare.
    static ContactLog& Log(GameObject* go) { return *go->GetComponent<ContactLog>(); }

    Engine engine;
};

// The ideal arc peaks at 20*20 / (2*50) = 4 units after 20/50 = 0.4 s. Stepping falls a little
// short: if gravity takes 1 off the speed before each move, the climb is 0.02 * (19 + 18 + ... +
// 0) = 3.8 units, reached at step 19 and held through step 20. The bounds below span these two
// results.
TEST_F(Physics2DTest, JumpUnderGameGravityRisesAboutFourUnitsInAboutFourTenths) {
    Physics2D::SetGravity({0, -50});
    GameObject* character = MakeBody("Character", {0, 0}, RigidbodyType2D::Dynamic);
    auto* rb = character->GetComponent<Rigidbody2D>();
    rb->SetVelocity({8, 20});
    rb->AddTorque(-1.0f, ForceMode2D::Impulse);
    // Read before any step has run, so the impulse must change the spin at once.
    EXPECT_LT(rb->angularVelocity(), 0.0f);

    float top = 0, topTime = 0;
    for (int i = 1; i <= 40; ++i) {
        Steps(1);
        const float y = character->transform().position().y;
        // The margin keeps rounding noise around the flat top from moving topTime to a later step.
        if (y > top + 1e-4f) {
            top = y;
            topTime = i * Step;
        }
    }
    EXPECT_GE(top, 3.8f - 1e-3f);
    EXPECT_LE(top, 4.0f);
    EXPECT_GE(topTime, 0.38f - 1e-4f);
    EXPECT_LE(topTime, 0.40f + 1e-4f);
    // Nothing slows the sideways motion: 8 units/s for 0.8 s gives 6.4.
    EXPECT_NEAR(character->transform().position().x, 8 * 40 * Step, 1e-3f);
    // The spin reaches the transform's z turn; the body and the object agree.
    EXPECT_NEAR(character->transform().eulerAngles().z, rb->rotation() - 360.0f * std::round(rb->rotation() / 360.0f),
                1e-2f);
    // The body's angle may run past a full turn, hence the rounding above: -370 rounds to -1 turn
    // and compares as -10. The sign here shows that it turned the way the torque pushed.
    EXPECT_LT(rb->rotation(), 0.0f);
}

// The half widths add up to 0.25 + 0.5 = 0.75, so the two overlap while the body's x is between
// -0.75 and 0.75. At 0.2 units a step that lasts several steps, yet only the first may log an
// enter.
TEST_F(Physics2DTest, TriggerFiresOncePerEntryOnBothSides) {
    GameObject* body = MakeBody("Body", {-2, 0}, RigidbodyType2D::Dynamic, false, {0.5f, 0.5f});
    GameObject* coin = MakeBare("Coin", {0, 0}, true);
    body->GetComponent<Rigidbody2D>()->SetVelocity({10, 0});
    Steps(40);  // straight through: 4 units
    EXPECT_EQ(Log(body).log, (std::vector<std::string>{"enter Coin", "exit Coin"}));
    EXPECT_EQ(Log(coin).log, (std::vector<std::string>{"enter Body", "exit Body"}));

    // Stopped first, so that the body stays on the coin after the jump and no second exit follows.
    body->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
    Place(body, {0, 0});  // moved back in by code
    Steps(10);
    EXPECT_EQ(Log(body).Count("enter Coin"), 2);
    EXPECT_EQ(Log(body).Count("exit Coin"), 1);
    EXPECT_EQ(Log(coin).Count("enter Body"), 2);
}

// Who touches whom, with the trigger moved onto the other body by its transform (as tweens do).
struct PairCase {
    const char* name;
    bool triggerHasKinematicBody;  // else a bare (static) collider
    RigidbodyType2D other;
    bool touches;
};

// Two objects touch only if at least one has a dynamic body. A kinematic or static pair stays
// silent even when fully overlapped, trigger or not.
TEST_F(Physics2DTest, ContactsNeedADynamicBody) {
    const PairCase cases[] = {
        {"kinematic trigger, dynamic", true, RigidbodyType2D::Dynamic, true},
        {"static trigger, dynamic", false, RigidbodyType2D::Dynamic, true},
        {"kinematic trigger, kinematic", true, RigidbodyType2D::Kinematic, false},
        {"kinematic trigger, static", true, RigidbodyType2D::Static, false},
        {"static trigger, kinematic", false, RigidbodyType2D::Kinematic, false},
    };
    float y = 0;
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases are not destroyed, so each gets its own row, 10 units from the last and
        // out of reach of 1x1 boxes.
        y += 10;
        GameObject* other = MakeBody("Other", {0, y}, c.other);
        GameObject* trigger = c.triggerHasKinematicBody ? MakeBody("Obstacle", {5, y}, RigidbodyType2D::Kinematic, true)
                                                        : MakeBare("Obstacle", {5, y}, true);
        // Settles the pair 5 units apart first, so any enter must come from the transform move
        // below.
        Steps(2);
        trigger->transform().SetPosition({0, y, 0});
        Steps(2);
        // Two steps run while overlapped, so a count of 1 also shows that the enter is not
        // repeated.
        EXPECT_EQ(Log(other).Count("enter Obstacle"), c.touches ? 1 : 0);
        EXPECT_EQ(Log(trigger).Count("enter Other"), c.touches ? 1 : 0);
    }
}

// The wall is 1 wide around x 3, so its near face is at 2.5. The body's half width is 0.5, so it
// meets the wall at x 2, after about 10 of the 30 steps, and spends the rest against it.
TEST_F(Physics2DTest, CollisionWithStaticWallGivesContactPoints) {
    GameObject* body = MakeBody("Character", {0, 0}, RigidbodyType2D::Dynamic);
    GameObject* wall = MakeBare("Wall", {3, 0}, false, {1, 4});
    body->SetLayer(10);
    wall->SetLayer(13);
    body->GetComponent<Rigidbody2D>()->SetVelocity({10, 0});
    Steps(30);

    // Pressing on against the wall must not report a second hit.
    ASSERT_EQ(Log(body).hits.size(), 1u);
    const Collision2D& hit = Log(body).hits[0];
    // In a report, collider is the other side and otherCollider is the receiver's own.
    EXPECT_EQ(hit.collider, wall->GetComponent<Collider2D>());
    EXPECT_EQ(hit.otherCollider, body->GetComponent<Collider2D>());
    EXPECT_EQ(hit.rigidbody, nullptr);  // the wall has no body of its own
    ASSERT_GE(hit.contactCount, 1);
    for (int i = 0; i < hit.contactCount; ++i) {
        EXPECT_NEAR(hit.contacts[static_cast<std::size_t>(i)].point.x, 2.5f, 0.05f);
        EXPECT_NEAR(hit.contacts[static_cast<std::size_t>(i)].normal.x, -1.0f, 1e-3f);  // away from the wall
    }
    // The other side's velocity minus the receiver's: 0 - 10. It is the speed of the approach, not
    // what is left once the wall has stopped the body.
    EXPECT_NEAR(hit.relativeVelocity.x, -10.0f, 0.5f);

    ASSERT_EQ(Log(wall).hits.size(), 1u);
    // The wall gets the mirrored report: the body as the other side, and the normal turned around.
    EXPECT_EQ(Log(wall).hits[0].rigidbody, body->GetComponent<Rigidbody2D>());
    EXPECT_NEAR(Log(wall).hits[0].contacts[0].normal.x, 1.0f, 1e-3f);

    EXPECT_LT(body->transform().position().x, 2.1f);  // solid: it did not pass

    body->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
    Place(body, {-3, 0});
    Steps(2);
    ASSERT_EQ(Log(body).unhits.size(), 1u);
    // By the time the exit is reported the two are apart, so it carries no contact points.
    EXPECT_EQ(Log(body).unhits[0].contactCount, 0);
}

TEST_F(Physics2DTest, IgnoredLayersNeverTouchAndChangesApplyToLiveContacts) {
    Physics2D::IgnoreLayerCollision(10, 12, true);
    // Set as (10, 12) and read as (12, 10): the order of the pair does not matter.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(12, 10));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(10, 14));

    GameObject* character = MakeBody("Character", {0, 0}, RigidbodyType2D::Dynamic);
    GameObject* obstacle = MakeBody("Obstacle", {0, 0}, RigidbodyType2D::Kinematic, true);
    GameObject* coin = MakeBare("Coin", {0, 0}, true);
    character->SetLayer(10);
    obstacle->SetLayer(12);
    coin->SetLayer(14);
    Steps(3);
    // The obstacle overlaps the character just as the coin does; only the ignored pair 10/12 keeps
    // it out of the log.
    EXPECT_EQ(Log(character).log, std::vector<std::string>{"enter Coin"});

    // Nothing moves here, so the enter must come from the rule change alone, not from a fresh
    // approach.
    Physics2D::IgnoreLayerCollision(10, 12, false);
    Steps(1);
    EXPECT_EQ(Log(character).Count("enter Obstacle"), 1);

    Physics2D::IgnoreLayerCollision(14, 10, true);  // a live contact ends
    Steps(1);
    EXPECT_EQ(Log(character).Count("exit Coin"), 1);
    Physics2D::IgnoreLayerCollision(-1, 40, true);  // logged and skipped
}

TEST_F(Physics2DTest, BodyChangesInsideCallbacksWaitUntilTheyAllRan) {
    Physics2D::SetGravity({0, -50});
    GameObject* character = MakeBody("Character", {0, 3}, RigidbodyType2D::Dynamic);
    GameObject* obstacle = MakeBody("Obstacle", {0, 0}, RigidbodyType2D::Kinematic, true, {4, 1});
    GameObject* coin = MakeBare("Coin", {0, 0}, true);
    auto* rb = character->GetComponent<Rigidbody2D>();
    auto* collider = character->GetComponent<Collider2D>();
    bool shapeDuringCallback = false;
    Log(character).onEnter = [&](Collider2D& other) {
        // The coin's top is level with the obstacle's, so its enter can reach this handler too.
        if (other.name() != "Obstacle") return;
        // What the game does on death, plus dropping other objects, all inside the callback.
        rb->SetBodyType(RigidbodyType2D::Kinematic);
        rb->SetVelocity({0, 0});
        rb->SetSimulated(false);
        collider->SetEnabled(false);
        obstacle->GetComponent<Rigidbody2D>()->SetSimulated(false);
        GameObject::Destroy(coin);
        // Read last, after the collider was disabled, to show that the shape's removal really
        // waits.
        shapeDuringCallback = collider->hasShape();
    };
    Steps(40);

    EXPECT_EQ(Log(character).Count("enter Obstacle"), 1);
    EXPECT_TRUE(shapeDuringCallback);  // still there while callbacks ran
    EXPECT_FALSE(collider->hasShape());
    EXPECT_FALSE(rb->simulated());
    EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Kinematic);
    const float frozenAt = character->transform().position().y;
    Steps(10);
    // An exact comparison: a body out of the simulation must not drift at all, gravity or not.
    EXPECT_EQ(character->transform().position().y, frozenAt);
    EXPECT_EQ(Log(character).Count("enter Obstacle"), 1);
    // The obstacle, still active, heard the contact end.
    EXPECT_EQ(Log(obstacle).Count("exit Character"), 1);
}

// The character's half width plus a trigger's is 1, more than the 0.6 between centres, so it
// overlaps both at once. The first enter disables its collider, yet the second, found in the same
// step, must still arrive.
TEST_F(Physics2DTest, TwoTriggersInOneStepBothDeliverTheirEnter) {
    GameObject* character = MakeBody("Character", {0, 0}, RigidbodyType2D::Dynamic);
    Steps(1);
    auto* rb = character->GetComponent<Rigidbody2D>();
    int deaths = 0;
    Log(character).onEnter = [&](Collider2D&) {
        ++deaths;
        rb->SetBodyType(RigidbodyType2D::Kinematic);
        character->GetComponent<Collider2D>()->SetEnabled(false);
    };
    MakeBody("Left", {-0.6f, 0}, RigidbodyType2D::Kinematic, true);
    MakeBody("Right", {0.6f, 0}, RigidbodyType2D::Kinematic, true);
    Steps(1);
    EXPECT_EQ(deaths, 2);  // ending the run once is the game's rule
    EXPECT_EQ(Log(character).Count("enter Left"), 1);
    EXPECT_EQ(Log(character).Count("enter Right"), 1);
}

// Colliders follow the world scale, offset and pose of their objects.
TEST_F(Physics2DTest, ShapesFollowScaleOffsetAndParents) {
    // The factories run inside the loop, so only one case's objects exist at a time. The two
    // points are in world space and lie close to either side of an edge.
    struct ShapeCase {
        const char* name;
        std::function<Collider2D*()> make;
        Vector2 inside, outside;
    };
    const ShapeCase cases[] = {
        {"box scaled (3,1,1)",
         [] {
             GameObject* go = GameObject::Create("Box");
             // Three wide, so the right edge is at 1.5.
             go->transform().SetLocalScale({3, 1, 1});
             return go->AddComponent<BoxCollider2D>();
         },
         {1.4f, 0}, {1.6f, 0}},
        {"box with offset, scaled",
         [] {
             GameObject* go = GameObject::Create("Offset");
             go->transform().SetLocalScale({2, 1, 1});
             auto* box = go->AddComponent<BoxCollider2D>();
             // The scale applies to the offset as well as the size: 1 * 2 = 2, and the box spans x
             // from 1 to 3.
             box->SetOffset({1, 0});  // centre at x 2, 2 wide
             return box;
         },
         {2.9f, 0}, {0.9f, 0}},
        {"circle takes the larger axis",
         [] {
             GameObject* go = GameObject::Create("Circle");
             go->transform().SetLocalScale({2, 1, 1});
             // The default radius 0.5 times the larger scale 2 gives 1, also along y, where the
             // scale is only 1.
             return go->AddComponent<CircleCollider2D>();
         },
         {0, 0.95f}, {0, 1.05f}},
        {"child of a turned body",
         [] {
             GameObject* parent = GameObject::Create("Parent");
             parent->transform().SetLocalEulerAngles({0, 0, 90});
             parent->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
             GameObject* child = GameObject::Create("Child", &parent->transform());
             // The parent's quarter turn carries (2, 0) to (0, 2), so the box spans y from 1.5 to
             // 2.5. The outside point is where the child would be without the turn.
             child->transform().SetLocalPosition({2, 0, 0});
             return child->AddComponent<BoxCollider2D>();
         },
         {0, 2.4f}, {2, 0}},
        {"polygon triangle scaled",
         [] {
             GameObject* go = GameObject::Create("Polygon");
             go->transform().SetLocalScale({2, 2, 1});
             auto* poly = go->AddComponent<PolygonCollider2D>();
             // Scaled by 2, the slanted edge is x + y = 2: 0.9 + 0.9 = 1.8 is inside, 1.1 + 1.1 =
             // 2.2 is outside.
             poly->SetPoints({{0, 0}, {1, 0}, {0, 1}});
             return poly;
         },
         {0.9f, 0.9f}, {1.1f, 1.1f}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Collider2D* collider = c.make();
        // Lets physics take in the new object before it is queried.
        Steps(1);
        EXPECT_TRUE(collider->OverlapPoint(c.inside));
        EXPECT_FALSE(collider->OverlapPoint(c.outside));
        // Destroys from the root, so the child case takes its parent and the parent's body along.
        GameObject::Destroy(collider->transform().root() ? &collider->transform().root()->gameObject()
                                                          : &collider->gameObject());
        // Gives the destruction a frame to take effect, so that this shape cannot answer the next
        // case's queries and the final body count reaches 0.
        Steps(1);
    }
    EXPECT_EQ(Physics2D::bodyCount(), 0);
}

// A body that went dynamic while small (a character jumping as it grows in) spins as its present size
// does once it has grown, just like one that was full-size all along.
TEST_F(Physics2DTest, InertiaFollowsAColliderReshapedInPlace) {
    auto spinAfterTorque = [this](bool jumpsWhileSmall) {
        GameObject* go = GameObject::Create("Ball");
        // The two runs sit 10 units apart, so the first ball cannot disturb the second.
        Place(go, {jumpsWhileSmall ? -5.0f : 5.0f, 0});
        go->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        go->AddComponent<CircleCollider2D>()->SetRadius(0.35f);
        auto* rb = go->GetComponent<Rigidbody2D>();
        // At a fixed mass a disc's inertia goes with the radius squared. Inertia left over from
        // scale 0.2 would be 1/25 of the full-size value, and the same impulse would spin the ball
        // 25 times as fast.
        go->transform().SetLocalScale(Vector3(jumpsWhileSmall ? 0.2f : 1.0f));
        Steps(1);
        // The order matters: the body turns dynamic while still small and grows only afterwards.
        // Growing it first would not exercise the reshape.
        rb->SetBodyType(RigidbodyType2D::Dynamic);
        go->transform().SetLocalScale(Vector3(1.0f));
        Steps(1);
        // Clears any spin so that the result comes from the impulse alone.
        rb->SetAngularVelocity(0);
        rb->AddTorque(-1.0f, ForceMode2D::Impulse);
        return rb->angularVelocity();
    };
    const float grown = spinAfterTorque(true), fullSize = spinAfterTorque(false);
    EXPECT_LT(fullSize, 0.0f);
    EXPECT_FLOAT_EQ(grown, fullSize);
}

// The character's left edge is at 0.9 - 0.25 = 0.65, which the 1x1 obstacle reaches once its half
// width, scale / 2, gets that far.
TEST_F(Physics2DTest, GrowingTriggerTouchesWhenBigEnoughAndKeepsItsContact) {
    GameObject* character = MakeBody("Character", {0.9f, 0}, RigidbodyType2D::Dynamic, false, {0.5f, 0.5f});
    GameObject* obstacle = MakeBody("Obstacle", {0, 0}, RigidbodyType2D::Kinematic, true);
    // A box scaled to nothing must be accepted and touch nothing.
    obstacle->transform().SetLocalScale({0, 0, 1});
    Steps(2);
    EXPECT_TRUE(Log(character).log.empty());
    // Touches from a scale of 1.3 on; the pop-in overshoots to 1.6 and settles at 1.4.
    for (float s = 0.2f; s <= 1.7f; s += 0.2f) {
        // Scales run from 0.2 to 1.6; the loop's limit of 1.7 leaves room for float drift without
        // letting 1.8 in. The first to touch is 1.4.
        obstacle->transform().SetLocalScale({s, s, 1});
        Steps(1);
    }
    // At 1.4 the half width is 0.7, still past 0.65, so the contact should hold.
    obstacle->transform().SetLocalScale({1.4f, 1.4f, 1});
    Steps(2);
    // A single entry means that no reshape along the way ended the contact and began it anew.
    EXPECT_EQ(Log(character).log, std::vector<std::string>{"enter Obstacle"});
}

TEST_F(Physics2DTest, DeactivationEndsContactsForTheOtherSideAndDestructionDropsBodies) {
    GameObject* character = MakeBody("Character", {0, 0}, RigidbodyType2D::Dynamic);
    GameObject* obstacle = MakeBody("Obstacle", {0, 0}, RigidbodyType2D::Kinematic, true);
    Steps(1);
    ASSERT_EQ(Log(character).Count("enter Obstacle"), 1);

    obstacle->SetActive(false);
    Steps(1);
    EXPECT_EQ(Log(character).Count("exit Obstacle"), 1);
    EXPECT_EQ(Log(obstacle).Count("exit Character"), 0);  // inactive objects hear nothing

    obstacle->SetActive(true);
    // Nothing moved while the obstacle was off, so coming back counts as a new contact for both
    // sides.
    Steps(1);
    EXPECT_EQ(Log(character).Count("enter Obstacle"), 2);
    EXPECT_EQ(Log(obstacle).Count("enter Character"), 2);

    const int bodies = Physics2D::bodyCount();
    GameObject::Destroy(obstacle);
    Steps(3);
    EXPECT_EQ(Physics2D::bodyCount(), bodies - 1);
    // Still the one exit from the deactivation above; destroying the obstacle adds none.
    EXPECT_EQ(Log(character).Count("exit Obstacle"), 1);  // a destroyed object says nothing more
}

// The move covers its whole distance in one step and then stops, leaving no velocity behind for
// later steps.
TEST_F(Physics2DTest, MovePositionCarriesAKinematicBodyOverOneStep) {
    GameObject* wallBody = MakeBody("Collision", {0, 0}, RigidbodyType2D::Kinematic);
    auto* rb = wallBody->GetComponent<Rigidbody2D>();
    // Gives the object a depth of its own, which the body's 2D move must not overwrite.
    wallBody->transform().SetPosition({0, 0, 5});
    rb->MovePosition({1, 0.5f});
    Steps(1);
    EXPECT_NEAR(rb->position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(rb->position().y, 0.5f, 1e-4f);
    EXPECT_NEAR(wallBody->transform().position().x, 1.0f, 1e-4f);
    EXPECT_EQ(wallBody->transform().position().z, 5.0f);  // z is the object's own
    EXPECT_EQ(rb->velocity(), Vector2(0, 0));
    Steps(2);
    // If the move had left its speed of 50 units/s in the x direction, these two steps would have
    // carried the body on to x 3.
    EXPECT_NEAR(rb->position().x, 1.0f, 1e-4f);
}

TEST_F(Physics2DTest, FieldsBindFromTemplateData) {
    for (const char* type : {"Rigidbody2D", "BoxCollider2D", "CircleCollider2D", "PolygonCollider2D"})
        EXPECT_TRUE(ComponentRegistry::Has(type)) << type;

    GameObject* go = GameObject::Create("Obstacle");
    // These components are bound while standing alone, never added to an object; go only serves
    // the binder.
    Rigidbody2D rb;
    BoxCollider2D box;
    PolygonCollider2D poly;
    const nlohmann::json rbData = {{"bodyType", "Kinematic"}, {"simulated", false}, {"gravityScale", 0},
                                   {"mass", 2}, {"freezeRotation", true}, {"angularDrag", 1}};
    FieldBinder rbFields(rbData, *go, *go);
    rb.Bind(rbFields);
    EXPECT_EQ(rb.bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_FALSE(rb.simulated());
    EXPECT_EQ(rb.gravityScale(), 0.0f);
    EXPECT_EQ(rb.mass(), 2.0f);
    EXPECT_TRUE(rb.freezeRotation());
    EXPECT_EQ(rb.angularDrag(), 1.0f);

    // An unknown body type and a negative mass are refused, and the defaults stay: Dynamic and 1.
    const nlohmann::json bad = {{"bodyType", "Flying"}, {"mass", -1}};
    Rigidbody2D fallback;
    FieldBinder badFields(bad, *go, *go);
    fallback.Bind(badFields);
    EXPECT_EQ(fallback.bodyType(), RigidbodyType2D::Dynamic);
    EXPECT_EQ(fallback.mass(), 1.0f);

    const nlohmann::json boxData = {{"size", {2, 3}}, {"isTrigger", true}, {"offset", {0, 1}}, {"bounciness", 0.5}};
    FieldBinder boxFields(boxData, *go, *go);
    box.Bind(boxFields);
    EXPECT_EQ(box.size(), Vector2(2, 3));
    EXPECT_TRUE(box.isTrigger());
    EXPECT_EQ(box.offset(), Vector2(0, 1));
    EXPECT_EQ(box.bounciness(), 0.5f);

    // The inner lists start with numbers, not strings, so the JSON library builds arrays of arrays
    // here rather than an object.
    const nlohmann::json polyData = {{"points", {{0, 0}, {2, 0}, {0, 2}}}};
    FieldBinder polyFields(polyData, *go, *go);
    poly.Bind(polyFields);
    EXPECT_EQ(poly.points(), (std::vector<Vector2>{{0, 0}, {2, 0}, {0, 2}}));
}

// The obstacle pattern: a template body that pops in with simulation off and turns it on afterwards.
TEST_F(Physics2DTest, TemplateObstacleHarmlessUntilSimulationIsOn) {
    const std::filesystem::path root = std::filesystem::path(HOPLARK_BINARY_DIR) / "physics_test_resources";
    std::filesystem::create_directories(root / "Prefabs" / "Test");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before Instantiate reads it.
    std::ofstream(root / "Prefabs" / "Test" / "PhysicsObstacle.json") << R"({
      "name": "Obstacle", "layer": 12,
      "components": [
        {"type": "Rigidbody2D", "bodyType": "Kinematic", "simulated": false},
        {"type": "BoxCollider2D", "isTrigger": true, "size": [2, 1]}
      ],
      "children": [{"name": "Face"}]
    })";
    Resources::SetRoot(root.string());
    GameObject* obstacle = GameObject::Instantiate("Prefabs/Test/PhysicsObstacle");
    // Put back before the first ASSERT, which would leave the test early and keep the changed root
    // for later tests.
    Resources::SetRoot(HOPLARK_RESOURCE_DIR);
    ASSERT_NE(obstacle, nullptr);
    GameObject* copy = GameObject::Instantiate(*obstacle);
    ASSERT_NE(copy, nullptr);
    auto* rb = obstacle->GetComponent<Rigidbody2D>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(obstacle->layer(), 12);
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_TRUE(obstacle->GetComponent<BoxCollider2D>()->isTrigger());
    EXPECT_EQ(copy->GetComponent<BoxCollider2D>()->size(), Vector2(2, 1));
    // The copy's collider must belong to the copy's own body, not to that of the object it was
    // copied from.
    EXPECT_EQ(copy->GetComponent<BoxCollider2D>()->attachedRigidbody(), copy->GetComponent<Rigidbody2D>());

    // The left edge is at 0.55 and the obstacle reaches to x 1, so they overlap from the start and
    // only the simulation switch keeps them from touching.
    GameObject* character = MakeBody("Character", {0.8f, 0}, RigidbodyType2D::Dynamic, false, {0.5f, 0.5f});
    Steps(5);
    EXPECT_TRUE(Log(character).log.empty());
    rb->SetSimulated(true);
    Steps(1);
    EXPECT_EQ(Log(character).log, std::vector<std::string>{"enter Obstacle"});

    // Back to the pool and out again: hidden while off, a fresh enter when shown and simulated.
    rb->SetSimulated(false);
    obstacle->SetActive(false);
    Steps(1);
    // Active again but not yet simulated, so the count below must not rise.
    obstacle->SetActive(true);
    Steps(2);
    EXPECT_EQ(Log(character).Count("enter Obstacle"), 1);
    rb->SetSimulated(true);
    Steps(1);
    EXPECT_EQ(Log(character).Count("enter Obstacle"), 2);
}

TEST_F(Physics2DTest, DegeneratePolygonOnADynamicBodyStandsInAsASpeck) {
    Physics2D::SetGravity({0, -50});
    GameObject* go = GameObject::Create("Flat");
    go->AddComponent<Rigidbody2D>();
    auto* poly = go->AddComponent<PolygonCollider2D>();
    // Zero area gives no usable polygon, and the zero scale below collapses even the line.
    poly->SetPoints({{0, 0}, {1, 0}, {2, 0}});  // a line: no area
    go->transform().SetLocalScale({0, 0, 1});
    Steps(3);
    EXPECT_TRUE(poly->hasShape());
    // Falling shows that the body still has a sound mass; a NaN position would fail this
    // comparison too.
    EXPECT_LT(go->transform().position().y, 0.0f);  // still a working body
}

}  // namespace
