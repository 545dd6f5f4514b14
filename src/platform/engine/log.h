#pragma once
// Game log: warnings and errors also reach the trace. Failures are logged and skipped, never thrown.
#include <string_view>

#include <fmt/format.h>

namespace hl {

enum class LogLevel { Info, Warning, Error };

void LogMessage(LogLevel level, std::string_view text);

template <typename... Args>
void LogInfo(fmt::format_string<Args...> format, Args&&... args) {
    LogMessage(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogWarning(fmt::format_string<Args...> format, Args&&... args) {
    LogMessage(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
    LogMessage(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace hl
