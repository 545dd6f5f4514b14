#pragma once
// The ghost's side of a run record: the best run's character through each of its lives, made once off the
// frame (on the worker that reads or writes the best run) and then only read, so the ghost in play draws
// from it without allocating, drawing at random or touching the play world.
//
// GhostLibrary is where the play world's ghost finds the best run of a play mode and difficulty; it is
// null-safe (no library, or none kept for that mode and difficulty: no ghost).
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "replay/run_record.h"

namespace replay {

class GhostPath {
public:
    static std::shared_ptr<const GhostPath> FromRecord(const RunRecord& record);

    game::KSPlayMode mode() const { return mode_; }
    int difficulty() const { return difficulty_; }
    std::int64_t score() const { return score_; }
    std::size_t lives() const { return lives_.size(); }
    // Where the character was `seconds` into life `life` (between two poses, the line between them); false
    // once that life is over (the best run died there) or when the run had no such life.
    bool PoseAt(std::size_t life, float seconds, RecordedPose& out) const;

private:
    game::KSPlayMode mode_ = game::KSPlayMode::UpOneTap;
    int difficulty_ = 1;
    std::int64_t score_ = 0;
    std::vector<RecordedPose> poses_;
    std::vector<std::pair<std::size_t, std::size_t>> lives_;  // [first, end) in poses_
};

class GhostLibrary {
public:
    virtual ~GhostLibrary() = default;
    // The best run's path, or nullptr; cheap and never waits on the disk (a frame may ask).
    virtual std::shared_ptr<const GhostPath> Find(game::KSPlayMode mode, int difficulty) const = 0;

    static std::shared_ptr<const GhostPath> FindCurrent(game::KSPlayMode mode, int difficulty) {
        return current ? current->Find(mode, difficulty) : nullptr;
    }
    static inline GhostLibrary* current = nullptr;
};

}  // namespace replay
