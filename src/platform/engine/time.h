#pragma once
// Frame time, the application's settings and the screen, as the game reads them.
#include <cstdint>
#include <string>
#include <string_view>

namespace hl {

// The scaled clock's running sums; a replay starts from the ones its run started from, so every
// sum, timed wait and fixed step lands on the same frame as in the run.
struct ScaledClock {
    double time = 0;
    double fixedAccumulator = 0;
    double fixedTime = 0;
    float fixedDeltaTime = 0.02f;
    float smoothDeltaTime = 1.0f / 60;
    float timeScale = 1.0f;
};

struct Time {
    static float time();              // scaled seconds since launch
    static float deltaTime();         // scaled; the fixed step inside FixedUpdate
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float smoothDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float timeScale();
    static void SetTimeScale(float scale);  // 0 pauses scaled time, routines, delayed calls and physics
    static float realtimeSinceStartup();
    static std::int64_t frameCount();
    static bool inFixedStep();
    static ScaledClock CaptureClock();
    static void RestoreClock(const ScaledClock& state);
};

struct Application {
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static const std::string& persistentDataPath();
    static const std::string& temporaryCachePath();  // "" when this run keeps no cache
    static std::string systemLanguage();  // English name, e.g. "Korean"; "English" when unknown
    static void OpenURL(std::string_view url);
    static void Quit();
    // Ends a launch that cannot go on, with one clear reason (see Engine::FailToStart).
    static void FailToStart(std::string_view reason);
    static bool isQuitting();
    static bool isHeadless();
    // A run no one sees, not even in a screenshot (a headless replay that only checks the run's score):
    // effects that only draw may stand still. Never set for a run a player watches.
    static bool nothingDrawn();
    static void SetNothingDrawn(bool nothing);
};

struct QualitySettings {
    static int vSyncCount();
    static void SetVSyncCount(int count);
};

struct Screen {
    static int width();
    static int height();
    static float dpi();
    // Never-sleep switch of phones; desktop keeps the screensaver inhibited while it is on.
    static void SetNeverSleep(bool neverSleep);
    static bool neverSleep();
};

}  // namespace hl
