#include "replay/best_runs.h"

#include <filesystem>

#include "platform/engine/log.h"

namespace replay {

BestRuns::BestRuns(std::string dataDir) : dataDir_(std::move(dataDir)) {}

BestRuns::~BestRuns() { Wait(); }

void BestRuns::Wait() {
    if (writer_.joinable()) writer_.join();
    // Told here, on the game's thread: the log reaches the trace, which only the frame loop writes.
    if (!problem_.empty()) hl::LogWarning("{}", problem_);
    problem_.clear();
}

std::string BestRuns::PathFor(game::KSPlayMode mode, int difficulty) const {
    return dataDir_ + "/" + FolderName + "/best-" + std::string(game::ToString(mode)) + "-" + std::to_string(difficulty) +
           ".hlrun";
}

std::optional<RunRecord> BestRuns::Load(game::KSPlayMode mode, int difficulty) const {
    std::string reason;
    const std::string path = PathFor(mode, difficulty);
    if (!std::filesystem::exists(path)) return std::nullopt;
    auto run = ReadRunRecordFile(path, reason);
    if (!run) hl::LogWarning("The best run {} cannot be read ({}); it is left out.", path, reason);
    return run;
}

void BestRuns::Offer(const RunRecord& run) {
    Wait();
    const std::string path = PathFor(run.mode, run.difficulty);
    writer_ = std::thread([this, path, run] {
        std::string reason;
        if (std::filesystem::exists(path)) {
            if (const auto kept = ReadRunRecordFile(path, reason)) {
                if (kept->score >= run.score) return;
            } else {
                problem_ = "The best run " + path + " cannot be read (" + reason + "); a new run took its place.";
            }
        }
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (!WriteRunRecordFile(path, run, reason)) problem_ = "The best run is not kept: " + reason + ".";
    });
}

}  // namespace replay
