#pragma once
// The pool of running tweens behind Tween and TweenHandle, hooked into the engine's frame phases.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/tween.h"

namespace hl {

enum class TweenKind : std::uint8_t {
    MoveLocal, MoveLocalX, MoveLocalY, MoveLocalZ,
    Move, MoveX, MoveY, MoveZ,
    Scale, RotateAroundZ, RotateLocalZ, RotateLocal, Value,
};

enum class TweenLoop : std::uint8_t { Once, Clamp, PingPong };

struct TweenRecord {
    int id = -1;
    bool alive = false;
    bool started = false;  // the delay is over and the start value has been read
    bool hasFrom = false;
    bool unscaled = false;
    TweenKind kind = TweenKind::Value;
    TweenLoop loop = TweenLoop::Once;
    Ease ease = Ease::Linear;
    GameObject* target = nullptr;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;    // within the current leg
    int loopCount = 0;    // plays (clamp) or round trips (ping-pong); <= 0 for ever
    std::int64_t legsDone = 0;
    std::int64_t startFrame = 0;  // frame the tween was started in; none of that frame's time is its own
    Vector3 from{0};
    Vector3 to{0};
    Vector3 keep{0};      // axes a single-axis rotation leaves alone
    Quaternion base{1, 0, 0, 0};
    Function<void(float)> onUpdate;
    Function<void()> onComplete;
};

class TweenSystem final : public FramePhaseListener {
public:
    static constexpr std::uint32_t BlockSize = 256;

    // The system of the current engine, registered with it on first use; nullptr without an engine.
    static TweenSystem* Get();

    void OnTweenPhase() override;
    void OnObjectDestroyed(GameObject& object) override;

    TweenHandle Start(TweenKind kind, GameObject& target, Vector3 to, float seconds);
    TweenRecord* Find(std::uint32_t slot, int id);
    TweenRecord* FindById(int id, std::uint32_t* slotOut = nullptr);
    void Cancel(GameObject& object);
    void Cancel(int id, const GameObject* onlyOn);
    bool IsTweening(const GameObject& object) const;
    int runningCount() const;
    int capacity() const { return static_cast<int>(blocks_.size() * BlockSize); }
    static TweenHandle MakeHandle(std::uint32_t slot, int id) { return TweenHandle(slot, id); }

private:
    TweenSystem();
    TweenRecord& At(std::uint32_t slot) { return blocks_[slot / BlockSize][slot % BlockSize]; }
    const TweenRecord& At(std::uint32_t slot) const { return blocks_[slot / BlockSize][slot % BlockSize]; }
    void Grow();
    void Reset();
    void Kill(std::uint32_t slot);
    void Release(std::uint32_t slot);
    void Flush();
    void Advance(std::uint32_t slot, float dt);
    void Begin(TweenRecord& r);
    void Apply(TweenRecord& r, float ratio);

    std::vector<std::unique_ptr<TweenRecord[]>> blocks_;  // records never move, so callbacks run in place
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> active_;   // start order; later tweens win on a shared property
    std::vector<std::uint32_t> pending_;  // killed while stepping; released after the phase
    bool stepping_ = false;
};

}  // namespace hl
