#pragma once
// The loaded scenes and the frame loop that drives every component.
//
// Frame order (Engine::Frame):
//   1. input events queued since the last frame become this frame's input
//   2. Start for components not yet started; then fixed steps for the scaled time that has built up:
//      FixedUpdate, physics step, then contacts
//   3. Update (components made during this frame start first; Start always precedes a first FixedUpdate)
//   4. routines (next-frame and timed waits), then delayed calls
//   5. tweens
//   6. LateUpdate
//   7. before-render listeners (overlays above the game), then render (the runtime's callback)
//   8. end-of-frame routines
//   9. objects destroyed during the frame are freed
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"

namespace hl {

class Scene {
public:
    // Loads "Scenes/<name>" additively; its root objects join the scene. Never throws: false (with log lines
    // naming the file and field) when the scene is missing, or it or a template it uses is damaged; what
    // could be built stays.
    static bool LoadAdditive(std::string_view sceneName);
    static bool Unload(std::string_view sceneName);
    static const std::vector<GameObject*>& rootObjects();
    static GameObject* Find(std::string_view path);
};

// Subsystems that hook into fixed frame phases (physics, tweens, audio, renderers).
class FramePhaseListener {
public:
    virtual ~FramePhaseListener() = default;
    virtual void OnFixedStep(float /*dt*/) {}
    virtual void OnAfterFixedSteps() {}
    virtual void OnTweenPhase() {}
    virtual void OnBeforeRender() {}
    virtual void OnObjectDestroyed(GameObject& /*object*/) {}
    virtual void OnFrameEnd() {}
};

class Engine {
public:
    Engine();  // becomes the current engine
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    static Engine& Current();
    static bool HasCurrent();

    // Runs one frame that lasted `unscaledDelta` seconds of real (or simulated) time.
    void Frame(double unscaledDelta);
    // The frame's duration the settings ask for: v-sync n > 0 gives n/60 s, else 1/target frame rate.
    double DesiredFrameSeconds() const;

    void SetRenderCallback(std::function<void()> render) { render_ = std::move(render); }
    void AddPhaseListener(FramePhaseListener* listener);
    void RemovePhaseListener(FramePhaseListener* listener);

    // App lifecycle from the runtime.
    void SetApplicationPaused(bool paused);
    void Quit();  // runs the quit hooks once
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    // The launch cannot go on (a resource the game needs is missing or damaged): quits after this frame,
    // and the runtime prints the reason and exits with ExitCodeCannotStart.
    void FailToStart(std::string reason);
    const std::string& startFailure() const { return startFailure_; }
    static constexpr int ExitCodeCannotStart = 1;  // as a damaged settings file

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    std::function<void()> render_;
    bool quitRequested_ = false;
    std::string startFailure_;
};

}  // namespace hl
