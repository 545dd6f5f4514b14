#pragma once
// The best run of each play mode and difficulty, kept in the data folder as
// "Replays/best-<mode>-<difficulty>.hlrun" (the ghost races it; `hoplark --replay` plays it).
// Offer() keeps a run that scores more than the kept one. Reading the kept one and writing the new one
// happen on a worker thread, so a frame never waits on the disk; a kept file that cannot be read (damaged,
// another version) is replaced, with one log line. The destructor waits for a write under way.
// It is also the ghosts' library: LoadGhosts reads the kept runs' paths once on a worker, and each new best
// run's path takes its mode and difficulty's place when it is written.
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "replay/ghost_path.h"
#include "replay/run_record.h"

namespace replay {

class BestRuns : public GhostLibrary {
public:
    explicit BestRuns(std::string dataDir);
    ~BestRuns();
    BestRuns(const BestRuns&) = delete;
    BestRuns& operator=(const BestRuns&) = delete;

    void Offer(const RunRecord& run);
    // Waits for the write under way, if any.
    void Wait();
    std::string PathFor(game::KSPlayMode mode, int difficulty) const;
    // The kept run, read now (for a launch or a screen, not a frame in play).
    std::optional<RunRecord> Load(game::KSPlayMode mode, int difficulty) const;

    // Reads every kept run's ghost path on a worker; a damaged one is left out (Offer replaces it).
    void LoadGhosts();
    std::shared_ptr<const GhostPath> Find(game::KSPlayMode mode, int difficulty) const override;

    static constexpr const char* FolderName = "Replays";

private:
    std::string dataDir_;
    std::thread writer_;
    std::string problem_;  // the worker's, read once it has finished
    void KeepGhost(std::shared_ptr<const GhostPath> path, bool replace);
    std::thread loader_;
    mutable std::mutex ghostsMutex_;
    std::vector<std::shared_ptr<const GhostPath>> ghosts_;  // one per mode and difficulty kept
};

}  // namespace replay
