#pragma once
// Move, scale, rotate and value tweens with easings, delays and loops, stepped in the engine's tween
// phase (after routines, before LateUpdate). Every tween belongs to a scene object: cancelling by object
// stops them all, and destroying the object drops them.
//
// Rules the game relies on:
// - A delay holds the tween untouched (no update calls); the start value is read when the delay ends,
//   unless SetFrom gave one.
// - A tween counts time from the frame after the one it was started in: started in Update or a routine,
//   it applies its start value in that frame's tween phase, so a 0.5 s fade ends 0.5 s after it began.
// - Scaled tweens advance by Time::deltaTime() and hold at time scale 0; SetIgnoreTimeScale tweens
//   advance by Time::unscaledDeltaTime().
// - Loops: SetLoopClamp(n) plays the tween n times, each play starting again from the start value;
//   SetLoopPingPong(n) goes there and back n times and ends on the start value. n <= 0 loops for ever.
//   SetRepeat(n) sets n for the loop kind already chosen (clamp when none was).
// - OnComplete runs once, after the last value has been applied: never for endless loops, never on
//   cancel. The last value is exactly the target (the start value for ping-pong and shake).
// - Identifiers are unique for the whole run and never reused; -1 means none. Cancel, start or destroy
//   anything from inside OnUpdate/OnComplete: it is safe, and tweens started from a callback during the
//   tween phase take their first step in the next frame.
#include <cstdint>

#include "platform/engine.h"

namespace hl {

enum class Ease : std::uint8_t {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    Shake,  // a decaying wobble that starts and ends on the start value and first swings towards the target
};

// The eased ratio for t in [0, 1]: 0 at t = 0 and exactly 1 at t = 1 (0 for Shake); t outside is clamped.
float EaseValue(Ease ease, float t);

class TweenHandle {
public:
    TweenHandle() = default;

    int id() const { return id_; }  // -1 for a tween that could not start
    bool isRunning() const;         // still running, the delay included

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetLoopOnce();
    TweenHandle& SetLoopClamp(int plays = -1);
    TweenHandle& SetLoopPingPong(int roundTrips = -1);
    TweenHandle& SetRepeat(int count);
    TweenHandle& SetIgnoreTimeScale(bool ignore = true);
    TweenHandle& SetFrom(float from);    // single-axis, z-rotation and value tweens
    TweenHandle& SetFrom(Vector3 from);  // vector tweens; a value tween takes from.x
    // Value tweens get the value; the others get the eased ratio after the object has been moved.
    TweenHandle& OnUpdate(Function<void(float)> update);
    TweenHandle& OnComplete(Function<void()> complete);

    float duration() const;
    float delay() const;
    Ease ease() const;
    bool ignoresTimeScale() const;
    GameObject* target() const;

private:
    friend class TweenSystem;
    TweenHandle(std::uint32_t slot, int id) : slot_(slot), id_(id) {}
    std::uint32_t slot_ = 0;
    int id_ = -1;
};

struct Tween {
    static TweenHandle MoveLocal(GameObject& object, Vector3 to, float seconds);
    static TweenHandle MoveLocalX(GameObject& object, float to, float seconds);
    static TweenHandle MoveLocalY(GameObject& object, float to, float seconds);
    static TweenHandle MoveLocalZ(GameObject& object, float to, float seconds);
    static TweenHandle Move(GameObject& object, Vector3 to, float seconds);  // world position
    static TweenHandle MoveX(GameObject& object, float to, float seconds);   // world x
    static TweenHandle MoveY(GameObject& object, float to, float seconds);
    static TweenHandle MoveZ(GameObject& object, float to, float seconds);
    static TweenHandle Scale(GameObject& object, Vector3 to, float seconds);  // local scale
    // Turns about the local z axis by addDegrees from the rotation the tween starts with.
    static TweenHandle RotateAroundZ(GameObject& object, float addDegrees, float seconds);
    // Local z angle from its current value (or SetFrom) to toDegrees; x and y stay.
    static TweenHandle RotateLocalZ(GameObject& object, float toDegrees, float seconds);
    // Local Euler angles, each blended from its current value in [0, 360) to the one given.
    static TweenHandle RotateLocal(GameObject& object, Vector3 toEulerDegrees, float seconds);
    // A number from `from` to `to`, handed to OnUpdate; owner is the object it is cancelled with.
    static TweenHandle Value(GameObject& owner, float from, float to, float seconds);

    static void Cancel(GameObject& object);            // every tween on the object
    static void Cancel(int id);                        // -1 or a finished tween: nothing
    static void Cancel(GameObject& object, int id);    // only when that tween runs on the object
    static bool IsTweening(GameObject& object);
    static bool IsTweening(int id);
    static TweenHandle Descr(int id);  // the running tween, or a handle with id -1

    static int runningCount();
    static int poolCapacity();  // records kept; grows by doubling, never shrinks
};

}  // namespace hl
