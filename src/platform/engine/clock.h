#pragma once
// Local date-time as 64-bit ticks of 100 ns since 0001-01-01, from a clock tests can set and move.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hl {

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

struct DateTime {
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerDay = TicksPerSecond * 86'400;
    std::int64_t ticks = 0;

    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // "2026-12-22T09:30:00" or "2026-12-22 09:30:00" or "2026-12-22"; nothing on bad input.
    static std::optional<DateTime> Parse(std::string_view iso);
    static DateTime MinDateTime1970() { return FromCivil(1970, 1, 1); }

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    DayOfWeek dayOfWeek() const;
    DateTime date() const { return {ticks - ticks % TicksPerDay}; }
    // Whole days since 1970-01-01 (floor).
    std::int64_t DaysSince1970() const;
    DateTime AddSeconds(double seconds) const { return {ticks + static_cast<std::int64_t>(seconds * TicksPerSecond)}; }
    DateTime AddDays(int days) const { return {ticks + days * TicksPerDay}; }
    double SecondsSince(DateTime earlier) const { return static_cast<double>(ticks - earlier.ticks) / TicksPerSecond; }
    std::string ToIsoString() const;
    friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

struct Clock {
    // The device's local time now: the system clock, or the set time advanced by unscaled time since.
    static DateTime Now();
    static void Set(DateTime now);
    static void Advance(double seconds);
    static void UseSystemClock();
};

}  // namespace hl
