#pragma once
// Numbers typed by people (command lines, tool options): the whole text must be the number, with no
// sign games, no trailing characters and nothing beyond the type.
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

namespace hl {

template <typename Int>
std::optional<Int> ParseWhole(std::string_view text) {
    Int value{};
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A finite count of seconds, 0 or more ("nan" and "inf" are not durations).
inline std::optional<double> ParseSeconds(std::string_view text) {
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace hl
