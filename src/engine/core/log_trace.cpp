#include <cstdio>
#include <fstream>

#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "engine/core/engine_impl.h"
#include "platform/engine/console_log.h"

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

// Every warning and error, whoever logged it through spdlog, also reaches the trace.
class TraceSink : public spdlog::sinks::base_sink<std::mutex> {
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The writing test drops a message logged while a trace line is being made, which would
        // otherwise re-enter Write.
        if (msg.level < spdlog::level::warn || !Trace::enabled() || TheTrace().writing) return;
        Trace::Write("log", {{"level", msg.level == spdlog::level::warn ? "warning" : "error"},
                             {"text", std::string(msg.payload.data(), msg.payload.size())}});
    }
    void flush_() override {}
};

void InstallTraceSink() {
    // The sink stays in the logger after Close, so reopening a trace must not add a second one
    // that doubles the lines.
    static bool installed = false;
    if (installed) return;
    installed = true;
    spdlog::default_logger()->sinks().push_back(std::make_shared<TraceSink>());
}

void LogMessage(LogLevel level, std::string_view text) {
    switch (level) {
        case LogLevel::Info: spdlog::info("{}", text); break;
        case LogLevel::Warning: spdlog::warn("{}", text); break;
        case LogLevel::Error: spdlog::error("{}", text); break;
    }
}

void SetConsoleLevel(LogLevel lowest) {
    const auto level = lowest == LogLevel::Info      ? spdlog::level::info
                       : lowest == LogLevel::Warning ? spdlog::level::warn
                                                     : spdlog::level::err;
    // The console is the logger's own first sink; the trace's sink filters for itself.
    if (auto& sinks = spdlog::default_logger()->sinks(); !sinks.empty()) sinks.front()->set_level(level);
}

bool Trace::enabled() { return TheTrace().open; }

bool Trace::Open(const std::string& path) {
    TraceState& t = TheTrace();
    // Closed first because opening a stream that is already open fails.
    t.out.close();
    t.out.open(path, std::ios::out | std::ios::trunc);
    t.open = static_cast<bool>(t.out);
    if (t.open) InstallTraceSink();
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
    // A field called t, frame or event replaces the standard value set above.
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line[k] = v;
    // Text that is not UTF-8 (a file name, a damaged value) keeps its line, with the bad bytes replaced.
    t.out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Flushed per line so that the trace is readable up to the last event if the program dies.
    t.out.flush();
    t.writing = false;
}

}  // namespace hl
