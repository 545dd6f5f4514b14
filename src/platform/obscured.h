#pragma once
// Tamper-resistant values: numbers and strings kept scrambled in memory, protected preferences
// stored scrambled with an integrity tag, and the detectors that report tampering.
//
// How each detector avoids false alarms:
// - ObscuredPrefs::onAlterationDetected fires only when a stored value's keyed tag does not match
//   its bytes. Every value is written with its tag in one SQLite transaction, so a killed process
//   leaves the old row or the new one, never a mixed one; a damaged file is moved aside and read as
//   empty (logged), which is not an alteration. Reading a value as the wrong type gives the
//   default with a warning, not an alarm. Names are keyed too, so a changed preference key finds
//   nothing (defaults, no alarm): the key is a setting that must stay the same across releases.
// - ObscuredCheatingDetector fires only when an obscured value's two scrambled copies disagree.
//   Honest code changes them only together (setters, copies); each value keeps the mask it was
//   written with, so a key set later never misreads an older value.
// - SpeedHackDetector compares game time with the steady (monotonic) clock, never the wall
//   clock, so the user or the network setting the date cannot move it. It fires only when game
//   time runs faster than the steady clock by more than maxSpeedRatio in several consecutive
//   windows. Sleep and resume, the app in the background and slow frames make game time fall
//   behind (a slowdown, never counted); a single frame claiming more than a window of game time
//   (a resume seen by a clock that counts suspend) is dropped with its window.
#include <bit>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <type_traits>

namespace hl {

namespace obscured_detail {

std::uint64_t NextSalt();
void ReportMemoryMismatch();

constexpr std::uint64_t Mix64(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace obscured_detail

// Fires its callback once, on the first read of an obscured value whose copies disagree.
class ObscuredCheatingDetector {
public:
    static void Start(std::function<void()> onDetected);
    static void Stop();
    static bool IsRunning();
};

// A number kept as two differently scrambled copies; reads are a few integer operations.
template <typename T, typename Bits, typename Key>
class ObscuredNumber {
    static_assert(sizeof(T) == sizeof(Bits));

public:
    using value_type = T;

    // New writes use the key; values already written keep the mask they were written with.
    static void SetCryptoKey(Key key) { cryptoKey_ = static_cast<Bits>(obscured_detail::Mix64(static_cast<std::uint64_t>(key))); }

    ObscuredNumber() { Set(T{}); }
    ObscuredNumber(T value) { Set(value); }  // NOLINT(google-explicit-constructor): used like T
    ObscuredNumber& operator=(T value) {
        Set(value);
        return *this;
    }

    T Get() const {
        Bits v = std::rotr(hidden_, RotHidden) ^ mask_;
        Bits c = std::rotr(check_ ^ ~std::rotl(mask_, RotMask), RotCheck);
        if (v != c) [[unlikely]]
            obscured_detail::ReportMemoryMismatch();
        return std::bit_cast<T>(v);
    }
    operator T() const { return Get(); }  // NOLINT(google-explicit-constructor)

    ObscuredNumber& operator+=(T d) { return *this = static_cast<T>(Get() + d); }
    ObscuredNumber& operator-=(T d) { return *this = static_cast<T>(Get() - d); }
    ObscuredNumber& operator++() { return *this += T{1}; }
    ObscuredNumber& operator--() { return *this -= T{1}; }
    T operator++(int) {
        T old = Get();
        *this = static_cast<T>(old + T{1});
        return old;
    }
    T operator--(int) {
        T old = Get();
        *this = static_cast<T>(old - T{1});
        return old;
    }

private:
    static constexpr int RotHidden = 5;
    static constexpr int RotMask = 7;
    static constexpr int RotCheck = 13;  // differs from RotMask, so a flipped mask bit is caught too

    void Set(T value) {
        Bits v = std::bit_cast<Bits>(value);
        mask_ = static_cast<Bits>(obscured_detail::Mix64(obscured_detail::NextSalt() ^ cryptoKey_));
        hidden_ = std::rotl(static_cast<Bits>(v ^ mask_), RotHidden);
        check_ = static_cast<Bits>(std::rotl(v, RotCheck) ^ ~std::rotl(mask_, RotMask));
    }

    Bits mask_;
    Bits hidden_;
    Bits check_;  // hidden check copy
    inline static Bits cryptoKey_ = 0;
};

using ObscuredInt = ObscuredNumber<std::int32_t, std::uint32_t, int>;
using ObscuredLong = ObscuredNumber<std::int64_t, std::uint64_t, std::int64_t>;
using ObscuredFloat = ObscuredNumber<float, std::uint32_t, int>;

// A string kept scrambled with a keyed check hash; reading it builds a new std::string.
class ObscuredString {
public:
    static void SetCryptoKey(std::string_view key);

    ObscuredString() { Set({}); }
    ObscuredString(std::string_view value) { Set(value); }  // NOLINT(google-explicit-constructor)
    ObscuredString(const char* value) { Set(value); }       // NOLINT(google-explicit-constructor)
    ObscuredString& operator=(std::string_view value) {
        Set(value);
        return *this;
    }
    ObscuredString& operator=(const char* value) {
        Set(value);
        return *this;
    }

    std::string Get() const;
    operator std::string() const { return Get(); }  // NOLINT(google-explicit-constructor)
    std::size_t size() const { return scrambled_.size(); }
    bool empty() const { return scrambled_.empty(); }

private:
    void Set(std::string_view value);

    std::string scrambled_;
    std::uint64_t seed_ = 0;
    std::uint64_t check_ = 0;
};

// Protected preferences in "obscured.sqlite": names are stored as keyed hashes, values scrambled
// with a per-write salt and tagged with a keyed hash of name, type, salt and bytes.
class ObscuredPrefs {
public:
    // The key comes from the game's settings; set it before the first read or write.
    static void SetCryptoKey(std::string_view key);

    // Called when a stored value fails its integrity check; the read then yields its default.
    inline static std::function<void()> onAlterationDetected;

    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetLong(std::string_view key, std::int64_t value);
    static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes survive a kill when the setters return and reach the disk with the save thread's next
    // flush; kept for callers that flush at fixed points.
    static void Save();
    // True when the store could not be opened or read this launch: it refuses every write.
    static bool IsClosed();

    // Several writes as one durable step: after a crash or a power cut either every one of them is
    // stored or none, and a Commit that returned true is on disk.
    class Batch {
    public:
        Batch& SetInt(std::string_view key, int value);
        Batch& SetString(std::string_view key, std::string_view value);
        Batch& DeleteKey(std::string_view key);
        // False (logged) when nothing could be written; then nothing was.
        bool Commit();

    private:
        struct Op {
            enum class Kind { Int, String, Delete } kind;
            std::string key;
            int intValue = 0;
            std::string text;
        };
        std::vector<Op> ops_;
    };
};

// Watches for game time running faster than real time. Tick it once per frame with the frame's
// unscaled delta (pausing by time scale must not count as anything).
class SpeedHackDetector {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // Steady time points only: the wall clock can be set by the user or the network.
    using MonotonicClock = std::function<TimePoint()>;

    struct Settings {
        double windowSeconds = 1.0;
        double maxSpeedRatio = 1.5;  // game seconds per steady second that still count as honest
        int windowsToDetect = 3;     // consecutive fast windows before it fires
    };

    SpeedHackDetector() : SpeedHackDetector(Settings{}) {}
    explicit SpeedHackDetector(Settings settings, MonotonicClock clock = {});

    // Fires onDetected once; Start again to watch again.
    void Start(std::function<void()> onDetected);
    void Stop();
    bool IsRunning() const { return running_; }
    void Tick(double unscaledDeltaSeconds);

private:
    void RestartWindow(TimePoint now);

    Settings settings_;
    MonotonicClock clock_;
    std::function<void()> onDetected_;
    bool running_ = false;
    bool haveBase_ = false;
    TimePoint windowStart_{};
    TimePoint lastTick_{};
    double gameInWindow_ = 0.0;
    int fastWindows_ = 0;
};

}  // namespace hl
