#pragma once
// JSON-lines trace of what a run did, one object per event with `t` (unscaled seconds) and `frame`.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace hl {

struct Trace {
    static bool enabled();
    // Opens (truncates) the trace file; false with a log line when it cannot be written.
    static bool Open(const std::string& path);
    static void Close();
    // Adds `t`, `frame` and `event` to the fields and writes one line. Cheap no-op when disabled.
    static void Write(std::string_view event, nlohmann::json fields = nlohmann::json::object());
};

// Emits only when tracing, so call sites build no fields in normal play.
#define HL_TRACE(event, ...)                                            \
    do {                                                                \
        if (::hl::Trace::enabled()) ::hl::Trace::Write(event, __VA_ARGS__); \
    } while (0)

}  // namespace hl
