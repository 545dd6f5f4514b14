/*
 * Keeps one best run file for a play mode and difficulty, with ghost paths beside it in memory.
 * Two worker threads do the disk work: the loader fills the ghosts once, and the writer weighs an
 * offered run against the kept file. Both hand their paths to KeepGhost, whose mutex also guards
 * Find. problem_ has no lock: the writer sets it, and Wait reads it only after joining that
 * thread.
 */
#include "replay/best_runs.h"

#include <filesystem>

#include "platform/engine/log.h"

namespace replay {

BestRuns::BestRuns(std::string dataDir) : dataDir_(std::move(dataDir)) {}

BestRuns::~BestRuns() {
    // Cleared only while it still points here, since another library may have taken the place.
    if (GhostLibrary::current == this) GhostLibrary::current = nullptr;
    Wait();
    if (loader_.joinable()) loader_.join();
}

void BestRuns::LoadGhosts() {
    // The loader is joined only in the destructor, so it stays joinable after it finishes and a
    // second call does nothing.
    if (loader_.joinable()) return;
    loader_ = std::thread([this] {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(dataDir_) / FolderName;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("best-", 0) != 0 || entry.path().extension() != ".hlrun") continue;
            std::string reason;
            // The mode and difficulty inside the record must lead back to this same path, so a
            // renamed file is not taken for another slot.
            if (const auto run = ReadRunRecordFile(entry.path().string(), reason);
                run && PathFor(run->mode, run->difficulty) == entry.path().string())
                KeepGhost(GhostPath::FromRecord(*run), false);
        }
    });
}

void BestRuns::KeepGhost(std::shared_ptr<const GhostPath> path, bool replace) {
    if (!path) return;
    const std::lock_guard lock(ghostsMutex_);
    for (auto& kept : ghosts_)
        if (kept->mode() == path->mode() && kept->difficulty() == path->difficulty()) {
            // The loader passes false: a path already here may belong to a newer run written while
            // it was reading.
            if (replace) kept = std::move(path);
            return;
        }
    ghosts_.push_back(std::move(path));
}

std::shared_ptr<const GhostPath> BestRuns::Find(game::KSPlayMode mode, int difficulty) const {
    const std::lock_guard lock(ghostsMutex_);
    for (const auto& kept : ghosts_)
        if (kept->mode() == mode && kept->difficulty() == difficulty) return kept;
    return nullptr;
}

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
    // Assigning over a joinable std::thread ends the program, so the earlier writer is joined
    // first; this also keeps two writes apart.
    Wait();
    const std::string path = PathFor(run.mode, run.difficulty);
    writer_ = std::thread([this, path, run] {
        std::string reason;
        if (std::filesystem::exists(path)) {
            if (const auto kept = ReadRunRecordFile(path, reason)) {
                // A tie keeps the older run.
                if (kept->score >= run.score) return;
            } else {
                problem_ = "The best run " + path + " cannot be read (" + reason + "); a new run took its place.";
            }
        }
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (!WriteRunRecordFile(path, run, reason)) problem_ = "The best run is not kept: " + reason + ".";
        else KeepGhost(GhostPath::FromRecord(run), true);
    });
}

}  // namespace replay
