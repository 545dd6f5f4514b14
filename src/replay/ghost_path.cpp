/*
 * Copies a record's poses into a path split by life, then finds a position in it by blending two
 * neighbouring poses.
 */
#include "replay/ghost_path.h"

#include <cmath>

namespace replay {

std::shared_ptr<const GhostPath> GhostPath::FromRecord(const RunRecord& record) {
    // A record from before version 2 decodes without poses; the null it gives is ignored by
    // KeepGhost.
    if (record.poses.empty()) return nullptr;
    auto path = std::make_shared<GhostPath>();
    path->mode_ = record.mode;
    path->difficulty_ = record.difficulty;
    path->score_ = record.score;
    path->poses_ = record.poses;
    path->lives_.reserve(record.begins.size());
    for (std::size_t life = 0; life < record.begins.size(); ++life) path->lives_.push_back(record.LifePoses(life));
    return path;
}

bool GhostPath::PoseAt(std::size_t life, float seconds, RecordedPose& out) const {
    // Written as a negation so that NaN is refused too.
    if (life >= lives_.size() || !(seconds >= 0)) return false;
    const auto [first, end] = lives_[life];
    const float at = seconds / PoseInterval;
    const auto index = static_cast<std::size_t>(at);
    if (end <= first || index >= end - first - 1) return false;  // the last pose is where the life ended
    const RecordedPose& a = poses_[first + index];
    const RecordedPose& b = poses_[first + index + 1];
    // At 2.25 intervals, index is 2 and f is 0.25: a quarter of the way from pose 2 to pose 3.
    const float f = at - static_cast<float>(index);
    out.x = a.x + (b.x - a.x) * f;
    out.y = a.y + (b.y - a.y) * f;
    out.angle = a.angle + (b.angle - a.angle) * f;
    return true;
}

}  // namespace replay
