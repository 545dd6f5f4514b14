// Tweens: easing curves, delays, loops, time scale, cancelling and the record pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"

using namespace hl;

namespace {

constexpr double Dt = 1.0 / 64;  // exact in binary, so leg ends fall on frame boundaries

// Every duration in these tests passes through here as whole frames, so 0.25 s is exactly 16 calls
// of Frame. The added 0.5 rounds to the nearest frame: 1.375 s gives 88, and a duration under half
// a frame would run none.
void RunFor(Engine& engine, double seconds) {
    const int frames = static_cast<int>(seconds / Dt + 0.5);
    for (int i = 0; i < frames; ++i) engine.Frame(Dt);
}

// Members are built in the order they are declared, so the engine exists before GameObject::Create
// is called; keep that order. Each TEST_F gets a new fixture, hence a new engine and a new object.
struct TweenFixture : ::testing::Test {
    Engine engine;
    GameObject* go = GameObject::Create("Tweened");
};

}  // namespace

TEST(TweenEase, CurveValuesAtEndsAndMidpoint) {
    // One curve with its expected value at half time.
    struct Case {
        Ease ease;
        float mid;
    };
    // The midpoints follow from the curve formulas at t = 0.5: InQuad is 0.5 squared, OutCubic is
    // 1 - 0.125 = 0.875, InCirc is 1 - sqrt(0.75) = 0.1339746. The Back and Elastic curves leave
    // the 0 to 1 range, so callers must accept ratios outside it.
    const Case cases[] = {
        {Ease::Linear, 0.5f},        {Ease::InQuad, 0.25f},        {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},     {Ease::InCubic, 0.125f},      {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},    {Ease::InCirc, 0.1339746f},   {Ease::OutCirc, 0.8660254f},
        {Ease::InOutCirc, 0.5f},     {Ease::InBack, -0.0876975f},  {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},     {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
        {Ease::InOutElastic, 0.5f},  {Ease::Shake, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.mid, 1e-5f);
        // The ends are compared without tolerance, unlike the midpoint: a tween can land precisely
        // on its target only if its curve ends on precisely 1.
        EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f);
        // Shake is the one curve here that ends where it began, so its final value is 0.
        EXPECT_EQ(EaseValue(c.ease, 1.0f), c.ease == Ease::Shake ? 0.0f : 1.0f);
        EXPECT_EQ(EaseValue(c.ease, 2.0f), EaseValue(c.ease, 1.0f));  // clamped
    }
    // Shake swings towards the target first, then past the start, and dies down.
    EXPECT_NEAR(EaseValue(Ease::Shake, 0.125f), 0.875f, 1e-5f);
    // The three sampled swings have the size 1 - t with alternating sign: 0.875 at 0.125, -0.625
    // at 0.375 and 0.375 at 0.625.
    EXPECT_NEAR(EaseValue(Ease::Shake, 0.375f), -0.625f, 1e-5f);
    EXPECT_NEAR(EaseValue(Ease::Shake, 0.625f), 0.375f, 1e-5f);
}

TEST_F(TweenFixture, MovesReachTheirTargetsExactlyWithTheEasedMidpoint) {
    const Ease eases[] = {Ease::Linear, Ease::InOutQuad, Ease::OutCubic, Ease::InCirc, Ease::OutBack, Ease::OutElastic};
    for (Ease ease : eases) {
        SCOPED_TRACE(static_cast<int>(ease));
        // Values such as 5.3 and 3.7 have no exact float form, so from + (to - from) may round to
        // a neighbour of the target. The exact comparison at the end catches a last step that is
        // merely computed that way.
        const Vector3 from{1, 2, 3}, to{5.3f, -2.1f, 3.7f};
        // The previous curve left the object on the target, so each pass has to put it back first.
        go->transform().SetLocalPosition(from);
        int completions = 0;
        const int id = Tween::MoveLocal(*go, to, 0.5f).SetEase(ease).OnComplete([&] { ++completions; }).id();
        RunFor(engine, 0.25);
        // The expected midpoint uses the same curve function as the tween. For OutBack the ratio
        // is about 1.0877, which puts x at 1 + 4.3 * 1.0877 = 5.677, already past the target of
        // 5.3.
        const float e = EaseValue(ease, 0.5f);
        const Vector3 mid = go->transform().localPosition();
        EXPECT_NEAR(mid.x, from.x + (to.x - from.x) * e, 1e-4f);
        EXPECT_NEAR(mid.y, from.y + (to.y - from.y) * e, 1e-4f);
        EXPECT_TRUE(Tween::IsTweening(id));
        RunFor(engine, 0.25);
        EXPECT_EQ(go->transform().localPosition(), to);
        EXPECT_EQ(completions, 1);
        // The finished tween must be gone from both lookups, by identifier and by object.
        EXPECT_FALSE(Tween::IsTweening(id));
        EXPECT_FALSE(Tween::IsTweening(*go));
        // Sixteen more frames show that a finished tween does not complete a second time.
        RunFor(engine, 0.25);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenFixture, SingleAxisWorldScaleAndRotationTweens) {
    GameObject* parent = GameObject::Create("Parent");
    // The offset of 10 makes world and local x differ, so a tween that mixed up the two spaces
    // would miss its target.
    parent->transform().SetPosition({10, 0, 0});
    go->transform().SetParent(&parent->transform(), false);
    go->transform().SetLocalPosition({1, 7, 0});
    // The object starts at world x 11 (10 + 1) and must end at world x 3, which is local x -7.
    Tween::MoveX(*go, 3.0f, 0.25f);        // world x
    Tween::MoveLocalY(*go, 2.0f, 0.25f);   // runs alongside: each writes only its own axis
    Tween::Scale(*go, {2, 3, 4}, 0.25f);
    Tween::RotateLocal(*go, {0, 270, 0}, 0.25f);
    RunFor(engine, 0.125);
    // Half of 270 is 135. The short way round would run through -45 and read 315 here.
    EXPECT_NEAR(go->transform().localEulerAngles().y, 135.0f, 1e-3f);  // straight blend from 0, not the short way
    RunFor(engine, 0.125);
    // World x is worked out through the parent and gets a tolerance; the local values below are
    // compared exactly.
    EXPECT_NEAR(go->transform().position().x, 3.0f, 1e-5f);
    EXPECT_EQ(go->transform().localPosition().y, 2.0f);
    EXPECT_EQ(go->transform().localScale(), Vector3(2, 3, 4));
    EXPECT_NEAR(go->transform().localEulerAngles().y, 270.0f, 1e-3f);
}

TEST_F(TweenFixture, DelayHoldsTheTweenAndTheStartIsReadWhenItEnds) {
    go->transform().SetLocalPosition({0, 0, 0});
    int updates = 0;
    // The timeline is 16 frames of delay followed by 32 frames of movement, 0.75 s in all.
    Tween::MoveLocalX(*go, 10.0f, 0.5f).SetDelay(0.25f).OnUpdate([&](float) { ++updates; });
    RunFor(engine, 0.125);
    EXPECT_EQ(updates, 0);
    go->transform().SetLocalPosition({4, 0, 0});  // moved during the delay: the tween starts from here
    RunFor(engine, 0.125);
    // The delay has just ended with no time left over, so the object still stands at 4.
    EXPECT_EQ(go->transform().localPosition().x, 4.0f);
    RunFor(engine, 0.25);
    // Halfway from 4 to 10 is 7. Had the start been read when the tween was created, this would be
    // 5.
    EXPECT_NEAR(go->transform().localPosition().x, 7.0f, 1e-5f);
    RunFor(engine, 0.25);
    EXPECT_EQ(go->transform().localPosition().x, 10.0f);

    // A value tween with a delay leaves its target alone until the delay is over.
    float alpha = -1;
    // The -1 in alpha lies outside the 0 to 1 range of the tween, so it proves that no update has
    // come yet.
    Tween::Value(*go, 0.0f, 1.0f, 0.25f).SetDelay(0.125f).OnUpdate([&](float v) { alpha = v; });
    RunFor(engine, 0.0625);
    EXPECT_EQ(alpha, -1.0f);
    RunFor(engine, 0.1875);
    // A quarter second has passed in total; less the 0.125 s delay that is half of the 0.25 s
    // duration.
    EXPECT_NEAR(alpha, 0.5f, 1e-5f);
}

TEST_F(TweenFixture, PingPongForEverKeepsGoingBetweenStartAndTarget) {
    go->transform().SetLocalPosition({2, 0, 0});
    bool completed = false;
    // The delay counts once, before the first trip. If each loop repeated it, the positions below
    // would be wrong from the second trip on.
    const int id = Tween::MoveLocalX(*go, 6.0f, 0.25f).SetLoopPingPong().SetDelay(0.5f).OnComplete([&] { completed = true; }).id();
    RunFor(engine, 0.5);
    // Each trip is two legs of 0.25 s, checked at the middle and end of both. Fifty trips make 25
    // s, long enough for a small timing error per leg to add up and show.
    for (int trip = 0; trip < 50; ++trip) {
        RunFor(engine, 0.125);
        EXPECT_NEAR(go->transform().localPosition().x, 4.0f, 1e-4f);
        RunFor(engine, 0.125);
        EXPECT_NEAR(go->transform().localPosition().x, 6.0f, 1e-4f);
        RunFor(engine, 0.125);
        EXPECT_NEAR(go->transform().localPosition().x, 4.0f, 1e-4f);
        RunFor(engine, 0.125);
        EXPECT_NEAR(go->transform().localPosition().x, 2.0f, 1e-4f);
    }
    EXPECT_TRUE(Tween::IsTweening(id));
    // An endless loop has no last play, so its completion must stay silent.
    EXPECT_FALSE(completed);
}

TEST_F(TweenFixture, PingPongCountIsRoundTripsEndingOnTheStart) {
    std::vector<float> values;
    int completions = 0;
    // Three round trips are six legs of 0.25 s, which is 1.5 s or 96 frames.
    Tween::Value(*go, 1.0f, 1.3f, 0.25f)
        .SetLoopPingPong(3)
        .SetEase(Ease::OutCubic)
        .OnUpdate([&](float v) { values.push_back(v); })
        .OnComplete([&] { ++completions; });
    // This stops after 88 of the 96 frames, inside the last leg back.
    RunFor(engine, 1.5 - 0.125);  // two round trips and a half: still running
    EXPECT_EQ(completions, 0);
    RunFor(engine, 0.125);
    EXPECT_EQ(completions, 1);
    // The last leg runs backwards, so the final reported value is the start, 1.0, and not the
    // target.
    EXPECT_EQ(values.back(), 1.0f);
    EXPECT_NEAR(*std::max_element(values.begin(), values.end()), 1.3f, 1e-5f);
    // The count compares floats exactly. It holds because each leg ends on a frame and reports the
    // target itself, and because a turning point is reported once, not at the end of one leg and
    // again at the start of the next.
    EXPECT_EQ(std::count(values.begin(), values.end(), 1.3f), 3);  // touched the target once per trip
    RunFor(engine, 0.5);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenFixture, ClampLoopsRestartFromTheStart) {
    go->transform().SetLocalEulerAngles({0, 0, 30});
    int completions = 0;
    // The 90 degrees are added to the starting angle, so each play runs from 30 to 120 and passes
    // 75 halfway.
    Tween::RotateAroundZ(*go, 90.0f, 0.25f).SetLoopClamp(3).OnComplete([&] { ++completions; });
    RunFor(engine, 0.125);
    EXPECT_NEAR(go->transform().localEulerAngles().z, 75.0f, 1e-3f);
    RunFor(engine, 0.25);  // halfway through the second play: again from 30, not from 120
    EXPECT_NEAR(go->transform().localEulerAngles().z, 75.0f, 1e-3f);
    RunFor(engine, 0.25);
    // After 0.625 s the third play is only half done, so the completion must still wait.
    EXPECT_EQ(completions, 0);
    RunFor(engine, 0.125);
    EXPECT_EQ(completions, 1);
    // A clamped loop ends on its target, unlike a ping-pong loop, which ends on its start.
    EXPECT_NEAR(go->transform().localEulerAngles().z, 120.0f, 1e-3f);

    // SetRepeat on a plain tween is a clamped loop; -1 runs for ever.
    float angle = -1;
    const int spin = Tween::Value(*go, 0.0f, 360.0f, 0.5f).SetRepeat(-1).OnUpdate([&](float v) { angle = v; }).id();
    // Forty whole plays and then a quarter of the next one: 0.125 / 0.5 * 360 = 90.
    RunFor(engine, 0.5 * 40 + 0.125);
    EXPECT_NEAR(angle, 90.0f, 1e-3f);
    EXPECT_TRUE(Tween::IsTweening(spin));
}

TEST_F(TweenFixture, ShakeReturnsToTheStartAfterEachPlay) {
    std::vector<float> values;
    int completions = 0;
    // This update callback receives the eased ratio, not the angle, which is why the checks below
    // expect values near 1 and -0.6. A play lasts 16 frames, so frames 2 and 6 hit the swings of
    // 0.875 and -0.625.
    Tween::RotateLocalZ(*go, -10.0f, 0.25f)
        .SetFrom(-0.01f)
        .SetEase(Ease::Shake)
        .SetLoopClamp(6)
        .OnUpdate([&](float e) { values.push_back(e); })
        .OnComplete([&] { ++completions; });
    RunFor(engine, 1.5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(values.back(), 0.0f);
    EXPECT_GT(*std::max_element(values.begin(), values.end()), 0.8f);
    EXPECT_LT(*std::min_element(values.begin(), values.end()), -0.5f);
    float z = go->transform().localEulerAngles().z;
    // The angle may be read back as 359.99 instead of -0.01, so bring it into the range around
    // zero before comparing.
    if (z > 180) z -= 360;
    EXPECT_NEAR(z, -0.01f, 1e-3f);
}

TEST_F(TweenFixture, UnscaledTweensRunAtTimeScaleZeroWhileScaledOnesHold) {
    float scaled = -1, unscaled = -1;
    bool scaledDone = false, unscaledDone = false;
    Tween::Value(*go, 0.0f, 1.0f, 0.25f).OnUpdate([&](float v) { scaled = v; }).OnComplete([&] { scaledDone = true; });
    Tween::Value(*go, 0.0f, 1.0f, 0.25f)
        .SetIgnoreTimeScale(true)
        .OnUpdate([&](float v) { unscaled = v; })
        .OnComplete([&] { unscaledDone = true; });
    RunFor(engine, 0.125);
    Time::SetTimeScale(0);
    // Frames keep coming with their real length, but scaled time stands still. The unscaled tween
    // needs just 8 of these 64 frames to finish.
    RunFor(engine, 1.0);
    EXPECT_NEAR(scaled, 0.5f, 1e-5f);
    EXPECT_FALSE(scaledDone);
    EXPECT_TRUE(unscaledDone);
    EXPECT_EQ(unscaled, 1.0f);
    Time::SetTimeScale(2);
    // Four frames at double speed give 0.125 s of game time, exactly what the held tween still
    // needs.
    RunFor(engine, 0.0625);
    EXPECT_TRUE(scaledDone);
    EXPECT_EQ(scaled, 1.0f);
}

TEST_F(TweenFixture, CancellingNeverRunsTheCompletion) {
    // A second object shows that cancelling by object leaves the tweens of others alone.
    GameObject* other = GameObject::Create("Other");
    int completions = 0;
    auto count = [&] { ++completions; };
    Tween::Scale(*go, {2, 2, 2}, 0.25f).OnComplete(count);
    Tween::Value(*go, 0, 1, 0.25f).OnComplete(count);
    const int byId = Tween::Value(*other, 0, 1, 0.25f).OnComplete(count).id();
    const int kept = Tween::Value(*other, 0, 1, 0.25f).OnComplete(count).id();
    RunFor(engine, 0.125);
    Tween::Cancel(*go);
    Tween::Cancel(*go, kept);  // not a tween of go: untouched
    Tween::Cancel(byId);
    // -1 is the identifier that stands for no tween, so this must have no effect.
    Tween::Cancel(-1);
    EXPECT_FALSE(Tween::IsTweening(*go));
    EXPECT_FALSE(Tween::IsTweening(byId));
    EXPECT_TRUE(Tween::IsTweening(kept));
    RunFor(engine, 0.5);
    // Four tweens share the counter and three are cancelled halfway, so the single completion
    // comes from the kept one.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tween::runningCount(), 0);
}

TEST_F(TweenFixture, CallbacksMayCancelAndStartTweens) {
    // Cancelling itself from its own update: no more updates, no completion.
    int updates = 0, completions = 0;
    // Declared ahead of the chain because the callback captures it by reference. It receives the
    // identifier when the chain returns, before any frame has run the callback.
    int self = -1;
    self = Tween::Value(*go, 0, 1, 0.25f)
               .OnUpdate([&](float) {
                   if (++updates == 3) Tween::Cancel(self);
               })
               .OnComplete([&] { ++completions; })
               .id();
    // Twice the duration, so a tween that survived its own cancelling would have time to update
    // and complete again.
    RunFor(engine, 0.5);
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(completions, 0);

    // A completion that clears its object and starts the next leg there, as the compressor does.
    go->transform().SetPosition({0, 0, 0});
    int closed = 0;
    // Captured by reference and filled in below; the completion reads it 16 frames later.
    int victim = -1;
    Tween::MoveX(*go, 2.0f, 0.25f).OnComplete([&] {
        EXPECT_TRUE(Tween::IsTweening(victim));
        // The order matters: cancelling after starting the next leg would remove that leg too.
        Tween::Cancel(*go);  // also cancels `victim`, which steps later in this frame
        Tween::MoveX(*go, 0.0f, 0.125f).SetEase(Ease::InCirc).OnComplete([&] { ++closed; });
        // Starting a tween does not move the object, which is still where the finished leg left
        // it.
        EXPECT_EQ(go->transform().position().x, 2.0f);
    });
    victim = Tween::Value(*go, 0, 1, 0.5f).OnComplete([&] { ++completions; }).id();
    RunFor(engine, 0.25);
    EXPECT_EQ(go->transform().position().x, 2.0f);  // the new tween takes its first step next frame
    EXPECT_TRUE(Tween::IsTweening(*go));
    // The second leg lasts 8 frames counted from the frame after it was started, so it lands here.
    RunFor(engine, 0.125);
    EXPECT_EQ(go->transform().position().x, 0.0f);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(completions, 0);

    // Destroying the object from inside an update drops all of its tweens.
    GameObject* doomed = GameObject::Create("Doomed");
    // The child has a tween of its own, which must go when its parent is destroyed.
    GameObject* child = GameObject::Create("Child", &doomed->transform());
    Tween::Value(*child, 0, 1, 0.25f).OnComplete([&] { ++completions; });
    // The first update destroys the object whose tween is being stepped, so the stepping code must
    // cope with its record vanishing during the callback.
    Tween::Value(*doomed, 0, 1, 0.25f).OnUpdate([&](float) { GameObject::Destroy(doomed); }).OnComplete([&] {
        ++completions;
    });
    RunFor(engine, 0.5);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(Tween::runningCount(), 0);
}

TEST_F(TweenFixture, IdentifiersAreUniqueAndMinusOneIsNone) {
    std::set<int> ids;
    for (int round = 0; round < 3; ++round) {
        // These last 8 frames and the run below lasts 16, so each round begins with no tween
        // running.
        for (int i = 0; i < 100; ++i) ids.insert(Tween::Value(*go, 0, 1, 0.125f).id());
        RunFor(engine, 0.25);  // all finish, their records are reused
    }
    EXPECT_EQ(ids.size(), 300u);
    EXPECT_EQ(ids.count(-1), 0u);

    // The smallest identifier in the set, whose tween is long finished. Its record may serve
    // another tween by now, so a lookup must not take the reused record for the old tween.
    const int old = *ids.begin();
    const int live = Tween::Value(*go, 0, 1, 1.0f).id();
    EXPECT_FALSE(Tween::IsTweening(old));
    EXPECT_FALSE(Tween::IsTweening(-1));
    // An unknown identifier gives an empty handle that reports -1 and can still be chained on.
    EXPECT_EQ(Tween::Descr(old).id(), -1);
    EXPECT_EQ(Tween::Descr(-1).id(), -1);
    EXPECT_EQ(Tween::Descr(live).id(), live);
    EXPECT_EQ(Tween::Descr(live).target(), go);
    Tween::Descr(old).SetDelay(5).OnComplete([] { FAIL(); });  // a stale handle changes nothing
    Tween::Descr(live).SetEase(Ease::OutBack);
    // A handle fetched again sees the change, so handles refer to the stored tween.
    EXPECT_EQ(Tween::Descr(live).ease(), Ease::OutBack);

    GameObject* gone = GameObject::Create("Gone");
    GameObject::Destroy(gone);
    EXPECT_EQ(Tween::Value(*gone, 0, 1, 1).id(), -1);  // logged and skipped
}

TEST_F(TweenFixture, PoolGrowsByDoublingWhileCallbacksRun) {
    // The pool outlives a single engine, so the test reads its size instead of assuming 256.
    const int capacity = Tween::poolCapacity();  // 256 at first; earlier tests may have grown it
    ASSERT_GE(capacity, 256);
    // The pool is exactly full when the completions start their follow-ups, so it grows under a running
    // callback: records must not move while their callbacks run.
    int chained = 0;
    // The index is captured by value because the loop variable changes; the counter is captured by
    // reference.
    for (int i = 0; i < capacity; ++i)
        Tween::Value(*go, 0, 1, 0.125f).OnComplete([&, i] {
            // The inner callback is built after Value has had the chance to grow the pool, and it
            // reaches the counter through the running callback's own captures. Those must
            // therefore still be in place.
            Tween::Value(*go, static_cast<float>(i), 1, 0.125f).OnComplete([&] { ++chained; });
        });
    EXPECT_EQ(Tween::poolCapacity(), capacity);
    RunFor(engine, 0.5);
    EXPECT_EQ(chained, capacity);
    EXPECT_EQ(Tween::runningCount(), 0);
    // One doubling, for example 256 to 512, is enough, since each finished tween starts just one
    // follow-up.
    EXPECT_EQ(Tween::poolCapacity(), 2 * capacity);  // doubled, and never shrinks
}

TEST(TweenEngine, ANewEngineStartsWithNoTweens) {
    {
        // The block ends this engine before the next one is built.
        Engine first;
        GameObject* go = GameObject::Create("Old");
        // An endless loop with ten-second legs cannot finish by itself, so only the end of the
        // engine can remove it.
        Tween::MoveLocalX(*go, 5, 10).SetLoopPingPong();
        first.Frame(Dt);
        EXPECT_EQ(Tween::runningCount(), 1);
    }
    Engine second;
    GameObject* go = GameObject::Create("New");
    EXPECT_EQ(Tween::runningCount(), 0);  // the old object is gone with its engine
    Tween::MoveLocalX(*go, 1, 0.25f);
    RunFor(second, 0.25);
    EXPECT_EQ(go->transform().localPosition().x, 1.0f);
}

namespace {

// Where in the frame a tween or a wait is started.
enum class StartIn { BetweenFrames, Update, Routine, TweenCallback, LateUpdate, EndOfFrame };

// Starts a half-second tween or wait at a chosen point of the frame and notes the game time at
// both ends.
struct Starter : Component {
    StartIn where = StartIn::BetweenFrames;
    bool useWait = false;
    // True from the start and cleared by the first Begin, so Update and LateUpdate start the work
    // once, not on each frame.
    bool armed = true;
    // -1 means not reached yet; the test asserts that both were set before it compares them.
    double startedAt = -1, endedAt = -1;

    void Begin() {
        armed = false;
        startedAt = Time::time();
        if (useWait) StartRoutine(Wait());
        else Tween::Value(gameObject(), 0, 1, 0.5f).OnComplete([this] { endedAt = Time::time(); });
    }
    Routine Wait() {
        co_await WaitForSeconds(0.5f);
        endedAt = Time::time();
    }
    // With a wait, this does not call Begin, which would start a second routine. It covers a wait
    // made by a routine that is already running.
    Routine NextFrameThenBegin() {
        co_await NextFrame();
        if (!useWait) {
            Begin();
            co_return;
        }
        armed = false;
        startedAt = Time::time();
        co_await WaitForSeconds(0.5f);  // the same routine goes on waiting
        endedAt = Time::time();
    }
    // Here a wait does run in a second routine, started while this one is being resumed at the end
    // of the frame.
    Routine EndOfFrameThenBegin() {
        co_await WaitForEndOfFrame();
        Begin();
    }
    // Update and LateUpdate need nothing here: they begin by themselves as soon as the engine
    // calls them, even before Arm.
    void Arm() {
        switch (where) {
            case StartIn::BetweenFrames: Begin(); break;
            case StartIn::Routine: StartRoutine(NextFrameThenBegin()); break;
            case StartIn::EndOfFrame: StartRoutine(EndOfFrameThenBegin()); break;
            // A helper tween of 8 frames, there so that Begin runs from inside a completion.
            case StartIn::TweenCallback: Tween::Value(gameObject(), 0, 1, 0.125f).OnComplete([this] { Begin(); }); break;
            case StartIn::Update:
            case StartIn::LateUpdate: break;
        }
    }
    void Update() override {
        if (armed && where == StartIn::Update) Begin();
    }
    void LateUpdate() override {
        if (armed && where == StartIn::LateUpdate) Begin();
    }
};

}  // namespace

// A half-second fade lasts half a second of game time wherever in the frame it was started.
TEST(TweenTiming, TweensAndWaitsStartedAnywhereInAFrameLastTheirWholeDuration) {
    const struct {
        StartIn where;
        const char* name;
    } places[] = {
        {StartIn::BetweenFrames, "between frames"}, {StartIn::Update, "Update"},
        {StartIn::Routine, "a routine"},            {StartIn::TweenCallback, "a tween's completion"},
        {StartIn::LateUpdate, "LateUpdate"},        {StartIn::EndOfFrame, "an end-of-frame routine"},
    };
    for (const auto& place : places)
        for (bool useWait : {false, true}) {
            SCOPED_TRACE(std::string(useWait ? "wait" : "tween") + " started in " + place.name);
            // A new engine for each of the twelve combinations, so that none inherits time or
            // tweens from the one before.
            Engine engine;
            GameObject* go = GameObject::Create("Starter");
            auto* s = go->AddComponent<Starter>();
            s->where = place.where;
            s->useWait = useWait;
            RunFor(engine, 0.25);
            s->Arm();
            // Enough for the slowest path, a 0.125 s helper tween and then the half second itself.
            RunFor(engine, 1.5);
            ASSERT_GE(s->startedAt, 0.0);
            ASSERT_GE(s->endedAt, 0.0);
            // Frame times are exact in binary, so the difference must be 32 frames. Starting one
            // frame late or early would give 0.515625 or 0.484375.
            EXPECT_DOUBLE_EQ(s->endedAt - s->startedAt, 0.5);
        }
}
