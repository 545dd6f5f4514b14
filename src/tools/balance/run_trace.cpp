/*
 * Reads a worker's trace, one JSON object per line, into TraceFacts and combines them with the way
 * the process ended into a RunSummary. ReadTraceFacts goes through the lines once, and its
 * `started`, `died` and `ended` flags decide which later events still count. Summarise then picks
 * the outcome from the process exit first and from the trace after that, so it needs the complete
 * facts.
 */
#include "tools/balance/run_trace.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

namespace balance {

std::string_view ToString(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Died: return "died";
        case RunOutcome::TimeCap: return "time_cap";
        case RunOutcome::NoRun: return "no_run";
        case RunOutcome::Crashed: return "crashed";
        case RunOutcome::Hung: return "hung";
        case RunOutcome::ErrorExit: return "error_exit";
    }
    return "unknown";
}

namespace {
double Number(const nlohmann::json& e, const char* key, double fallback = 0) {
    const auto it = e.find(key);
    return it != e.end() && it->is_number() ? it->get<double>() : fallback;
}
std::string Text(const nlohmann::json& e, const char* key) {
    const auto it = e.find(key);
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

TraceFacts ReadTraceFacts(std::istream& in) {
    TraceFacts f;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // With exceptions turned off, a broken line yields a discarded value, which is counted and
        // does not stop the reading.
        const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded() || !e.is_object()) {
            ++f.badLines;
            continue;
        }
        const std::string event = Text(e, "event");
        const double t = Number(e, "t");
        // Taken before the event is handled, so the first death still passes the test while later
        // events, such as a second play's scores, do not.
        const bool inRun = f.started && !f.died;
        // A trace cut short (a crash, a hang) ends at its last line.
        if (!f.died && !f.ended) f.endAt = t;
        if (event == "state") {
            if (!f.started && Text(e, "state") == "PlayBegin") {
                f.started = true;
                f.playBeginAt = t;
            }
        } else if (event == "score" && inRun) {
            f.score = std::max(f.score, static_cast<std::int64_t>(Number(e, "score")));
        } else if (event == "wave_begin" && inRun) {
            f.wave = std::max(f.wave, static_cast<int>(Number(e, "wave")));
        } else if (event == "coins" && inRun && Text(e, "source") == "play") {
            f.coins += static_cast<int>(Number(e, "change"));
        } else if (event == "death" && inRun) {
            f.died = true;
            f.endAt = t;
            f.cause = Text(e, "cause");
            f.obstacle = Text(e, "obstacle");
        } else if (event == "run_end") {
            f.ended = true;
            // After a death the end time stays at the death, but `ended` is still set, because
            // Summarise treats a trace without it as a crash.
            if (!f.died) f.endAt = Number(e, "seconds", t);
        } else if (event == "log" && Text(e, "level") == "error") {
            f.lastError = Text(e, "text");
        }
    }
    return f;
}

RunSummary Summarise(const TraceFacts& facts, const WorkerExit& exit) {
    RunSummary s;
    s.score = facts.score;
    s.wave = facts.wave;
    s.coins = facts.coins;
    s.deathCause = facts.cause;
    s.obstacle = facts.obstacle;
    // PlayBegin at 2.5 and the death at 62.5 give 60 seconds; a negative span becomes 0.
    if (facts.started) s.playSeconds = std::max(0.0, facts.endAt - facts.playBeginAt);
    const std::string& said = !facts.lastError.empty() ? facts.lastError : exit.lastOutputLine;
    // The order matters: a worker killed as hung may also carry a signal, and a signal or error
    // code outranks whatever the trace says, even a recorded death.
    if (exit.killedAsHung) {
        s.outcome = RunOutcome::Hung;
        s.problem = "killed after the wall-clock limit";
    } else if (exit.signal > 0) {
        s.outcome = RunOutcome::Crashed;
        s.problem = "signal " + std::to_string(exit.signal) + " (" + strsignal(exit.signal) + ")";
        if (!said.empty()) s.problem += ": " + said;
    } else if (exit.exitCode != 0) {
        s.outcome = RunOutcome::ErrorExit;
        s.problem = "exit code " + std::to_string(exit.exitCode);
        if (!said.empty()) s.problem += ": " + said;
    } else if (!facts.ended) {
        s.outcome = RunOutcome::Crashed;
        s.problem = "the trace stops before the launch's end";
    } else if (facts.died) {
        s.outcome = RunOutcome::Died;
    } else if (facts.started) {
        s.outcome = RunOutcome::TimeCap;
        // Still in play at the cap: the run so far counts up to the end of the frame loop.
    } else {
        s.outcome = RunOutcome::NoRun;
        s.problem = said.empty() ? "no run began before the time cap" : said;
    }
    // Only a run counted as died has a death to count.
    if (s.outcome != RunOutcome::Died) {
        // A run that died but whose worker then failed keeps its score, wave and coins, yet loses
        // its cause.
        s.deathCause.clear();
        s.obstacle.clear();
    }
    return s;
}

}  // namespace balance
