#pragma once
// Timed routines as C++20 coroutines, resumed by the engine's frame loop.
//
//   Routine EnuBlink() { while (true) { Toggle(); co_await WaitForSeconds(0.5f); } }
//   StartRoutine(EnuBlink(), "EnuBlink");
//
// A routine runs to its first wait inside StartRoutine. `co_await Other()` runs a nested routine to
// its end before going on. Frames come from a pooled allocator, so starting routines in play is cheap.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace hl {

struct RoutineHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

enum class WaitKind : std::uint8_t { None, NextFrame, EndOfFrame, ScaledSeconds, UnscaledSeconds };

namespace detail {
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size);
// The scheduler entry being resumed right now; awaiters record their wait in it.
struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0.0;
    std::coroutine_handle<> current;  // innermost running coroutine of a nested chain
};
RoutineWait* CurrentRoutineWait();
double ScaledTimeNow();
double UnscaledTimeNow();
}  // namespace detail

class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto parent = h.promise().continuation;
                if (parent) {
                    if (auto* wait = detail::CurrentRoutineWait()) wait->current = parent;
                    return parent;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* p, std::size_t size) { detail::FreeRoutineFrame(p, size); }
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    // Hands the frame to the scheduler, which destroys it when the routine ends or stops.
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it nested, to its end.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        handle_.promise().continuation = parent;
        if (auto* wait = detail::CurrentRoutineWait()) wait->current = handle_;
        return handle_;
    }
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {
        RoutineWait* wait = CurrentRoutineWait();
        if (!wait) return;
        wait->kind = kind;
        if (kind == WaitKind::ScaledSeconds) wait->until = ScaledTimeNow() + seconds;
        else if (kind == WaitKind::UnscaledSeconds) wait->until = UnscaledTimeNow() + seconds;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes once scaled time has advanced by `seconds` (never while the time scale is 0).
inline detail::WaitAwaiter WaitForSeconds(float seconds) { return {WaitKind::ScaledSeconds, seconds}; }
// Resumes once unscaled time has advanced by `seconds`.
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) { return {WaitKind::UnscaledSeconds, seconds}; }
// Resumes in the routine phase of the next frame.
inline detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }
// Resumes after this frame has rendered.
inline detail::WaitAwaiter WaitForEndOfFrame() { return {WaitKind::EndOfFrame, 0}; }

}  // namespace hl
