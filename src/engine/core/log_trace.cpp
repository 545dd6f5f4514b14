#include <cstdio>
#include <fstream>

#include <spdlog/spdlog.h>

#include "engine/core/engine_impl.h"

namespace hl {

namespace {
struct TraceState {
    std::ofstream out;
    bool open = false;
    bool writing = false;
};
TraceState& TheTrace() {
    static TraceState state;
    return state;
}
}  // namespace

void LogMessage(LogLevel level, std::string_view text) {
    switch (level) {
        case LogLevel::Info: spdlog::info("{}", text); break;
        case LogLevel::Warning: spdlog::warn("{}", text); break;
        case LogLevel::Error: spdlog::error("{}", text); break;
    }
    if (level != LogLevel::Info && Trace::enabled() && !TheTrace().writing)
        Trace::Write("log", {{"level", level == LogLevel::Warning ? "warning" : "error"}, {"text", std::string(text)}});
}

bool Trace::enabled() { return TheTrace().open; }

bool Trace::Open(const std::string& path) {
    TraceState& t = TheTrace();
    t.out.close();
    t.out.open(path, std::ios::out | std::ios::trunc);
    t.open = static_cast<bool>(t.out);
    if (!t.open) LogError("Cannot write the trace file {}.", path);
    return t.open;
}

void Trace::Close() {
    TraceState& t = TheTrace();
    if (t.open) t.out.flush();
    t.out.close();
    t.open = false;
}

void Trace::Write(std::string_view event, nlohmann::json fields) {
    TraceState& t = TheTrace();
    if (!t.open) return;
    t.writing = true;
    nlohmann::json line = nlohmann::json::object();
    Engine::Impl* impl = CurrentImplOrNull();
    // Rounded to the microsecond so traces compare as text across runs.
    const double secs = impl ? impl->time.unscaledTime : 0.0;
    line["t"] = std::round(secs * 1e6) / 1e6;
    line["frame"] = impl ? impl->time.frameCount : 0;
    line["event"] = std::string(event);
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line[k] = v;
    t.out << line.dump() << '\n';
    t.out.flush();
    t.writing = false;
}

}  // namespace hl
