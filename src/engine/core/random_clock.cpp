/*
 * Provides a seedable random generator, calendar dates counted in ticks since 0001-01-01, and a
 * clock that can be set by hand. The random functions draw from one shared state, so an extra draw
 * anywhere shifts the results that follow. Dates convert to and from day numbers through a pair of
 * helpers that must stay exact inverses. The clock follows the system's local time until Set or
 * Advance fixes it, and then runs on from the set time with the engine's unscaled time, or a
 * steady clock when there is no engine.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/engine_impl.h"

namespace hl {

// ---- Random: xoshiro128** seeded by splitmix64 ----
namespace {
struct RandomState {
    std::uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x12345678u};
    std::uint32_t Next() {
        const std::uint32_t result = Rotl(s[1] * 5, 7) * 9;
        const std::uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 11);
        return result;
    }
    static std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
};
RandomState& Rng() {
    static RandomState state;
    return state;
}
}  // namespace

void Random::InitState(std::uint64_t seed) {
    // Advances the captured seed on each call, so the two calls below give different words.
    auto split = [&seed]() {
        std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    RandomState& r = Rng();
    const std::uint64_t a = split(), b = split();
    r.s[0] = static_cast<std::uint32_t>(a);
    r.s[1] = static_cast<std::uint32_t>(a >> 32);
    r.s[2] = static_cast<std::uint32_t>(b);
    r.s[3] = static_cast<std::uint32_t>(b >> 32);
    // An all-zero state would produce zeros for ever, so one bit is forced on.
    if ((r.s[0] | r.s[1] | r.s[2] | r.s[3]) == 0) r.s[0] = 1;
}

Random::State Random::GetState() {
    const RandomState& r = Rng();
    return {r.s[0], r.s[1], r.s[2], r.s[3]};
}

// Refuses the all-zero state for the same reason and leaves the current one in place.
bool Random::SetState(const State& state) {
    if ((state[0] | state[1] | state[2] | state[3]) == 0) return false;
    RandomState& r = Rng();
    for (std::size_t i = 0; i < 4; ++i) r.s[i] = state[i];
    return true;
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range gives the minimum and draws nothing, so the sequence does not
    // move.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Computed in 64 bits, because the span of a wide range does not fit an int.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Scales the draw by multiplying and keeping the high half. For Range(1, 7) the span is 6; a
    // draw of 2^31 gives a pick of 3 and the result 4. The pick stays below the span, so the
    // maximum never comes out.
    const std::uint64_t pick = (static_cast<std::uint64_t>(Rng().Next()) * span) >> 32;
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(pick));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    return static_cast<float>(Rng().Next() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

// ---- DateTime ----
namespace {
constexpr std::int64_t DaysFrom0001To1970 = 719162;

// Gives days since 1970-01-01. Years are counted from March, which puts the leap day at the end,
// and grouped in eras of 400 years with 146097 days. For 1970-01-01: y becomes 1969, era 4, yoe
// 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 is 0.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so they get one added back.
    y = static_cast<int>(yy + (m <= 2));
}

// Rounds down where plain division rounds toward zero: -7 by 2 gives -4, not -3. A moment before
// day 0 thus falls on the day before it.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

// Does no range checks: a day past the month's end runs on into the next month, which Parse relies
// on to detect it.
DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                              DaysFrom0001To1970;
    return {days * TicksPerDay + (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * TicksPerSecond};
}

std::optional<DateTime> DateTime::Parse(std::string_view iso) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const std::string text(iso);
    char sep = 0;
    const int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &y, &mo, &d, &sep, &h, &mi, &s);
    // Three matches are a date alone, six a time without seconds, seven a full time. Other counts
    // mean that the text broke off midway. Text after the last match is not looked at, so a zone
    // suffix has no effect.
    if (n != 3 && n != 6 && n != 7) return std::nullopt;
    if (n > 3 && sep != 'T' && sep != ' ') return std::nullopt;
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 ||
        mi < 0 || s < 0)
        return std::nullopt;
    DateTime dt = FromCivil(y, mo, d, h, mi, s);
    // 2023-02-31 becomes 3 March, whose day 3 differs from 31.
    if (dt.day() != d) return std::nullopt;  // 31 February and the like
    return dt;
}

int DateTime::year() const { int y, m, d; CivilFromDays(FloorDiv(ticks, TicksPerDay) - DaysFrom0001To1970, y, m, d); return y; }
int DateTime::month() const { int y, m, d; CivilFromDays(FloorDiv(ticks, TicksPerDay) - DaysFrom0001To1970, y, m, d); return m; }
int DateTime::day() const { int y, m, d; CivilFromDays(FloorDiv(ticks, TicksPerDay) - DaysFrom0001To1970, y, m, d); return d; }
int DateTime::hour() const { return static_cast<int>((ticks % TicksPerDay) / (TicksPerSecond * 3600)); }
int DateTime::minute() const { return static_cast<int>((ticks % (TicksPerSecond * 3600)) / (TicksPerSecond * 60)); }
int DateTime::second() const { return static_cast<int>((ticks % (TicksPerSecond * 60)) / TicksPerSecond); }
DayOfWeek DateTime::dayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<DayOfWeek>((FloorDiv(ticks, TicksPerDay) + 1) % 7);
}
std::int64_t DateTime::DaysSince1970() const { return FloorDiv(ticks, TicksPerDay) - DaysFrom0001To1970; }

std::string DateTime::ToIsoString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year(), month(), day(), hour(), minute(), second());
    return buf;
}

// ---- Clock ----
namespace {
struct ClockState {
    bool fixed = false;
    DateTime base;
    double unscaledAtSet = 0;
    bool setWithEngine = false;  // which time source unscaledAtSet was read from
};
ClockState& TheClock() {
    static ClockState state;
    return state;
}
// The two sources start from unrelated zero points, so only differences between readings of the
// same source mean anything.
double UnscaledNow() {
    Engine::Impl* impl = CurrentImplOrNull();
    if (impl) return impl->time.unscaledTime;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
DateTime SystemLocalNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const auto sub = duration_cast<microseconds>(now.time_since_epoch()).count() % 1'000'000;
    DateTime dt = DateTime::FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                      local.tm_min, local.tm_sec);
    // One microsecond is ten ticks.
    dt.ticks += sub * 10;
    return dt;
}
}  // namespace

DateTime Clock::Now() {
    ClockState& c = TheClock();
    if (!c.fixed) return SystemLocalNow();
    // Set before the engine existed (the command line's --clock): the engine's unscaled time starts
    // near 0, not where the steady clock stood, so the set time is taken as the engine's start.
    const bool withEngine = CurrentImplOrNull() != nullptr;
    if (withEngine != c.setWithEngine) {
        c.setWithEngine = withEngine;
        c.unscaledAtSet = UnscaledNow();
    }
    // Set to 12:00:00 when the unscaled time was 5, the clock reads 12:00:03 once it reaches 8.
    return c.base.AddSeconds(UnscaledNow() - c.unscaledAtSet);
}
void Clock::Set(DateTime now) {
    ClockState& c = TheClock();
    c.fixed = true;
    c.base = now;
    c.unscaledAtSet = UnscaledNow();
    c.setWithEngine = CurrentImplOrNull() != nullptr;
}
// Also fixes a clock that was following the system, since it goes through Set.
void Clock::Advance(double seconds) {
    // Dates stay within 0001..9999; a move past either end (or not a number) stops at the end.
    static const double first = 0, last = static_cast<double>(DateTime::FromCivil(9999, 12, 31, 23, 59, 59).ticks);
    const double target = static_cast<double>(Now().ticks) + seconds * DateTime::TicksPerSecond;
    // NaN is tested first because clamp would pass it on, and the clamp comes before the cast
    // because an out-of-range double has no defined integer value.
    Set({static_cast<std::int64_t>(std::isnan(target) ? static_cast<double>(Now().ticks) : std::clamp(target, first, last))});
}
void Clock::UseSystemClock() { TheClock().fixed = false; }

}  // namespace hl
