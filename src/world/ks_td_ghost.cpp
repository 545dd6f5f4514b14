#include "world/ks_td_ghost.h"

#include "world/ks_world_flow.h"

namespace game {

void KSTDGhost::Bind(hl::FieldBinder& f) { f("depth", depth); }

void KSTDGhost::Awake() {
    renderer_ = GetComponent<hl::Renderer>();
    Show(false);
}

void KSTDGhost::Show(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (renderer_) renderer_->SetEnabled(shown);
}

void KSTDGhost::LateUpdate() {
    const KSTDFlow& flow = KSTDFlow::Get();
    const KSGameState s = flow.currGameState();
    const bool inLife = s == KSGameState::PlayBegin || s == KSGameState::Play;
    if (inLife && !inLife_) {
        // A life begins: the first one takes the best run as it is now, a continue races its next life.
        life_ = static_cast<std::size_t>(flow.continueCount());
        // The path is taken whatever the switch says, so switching the ghost on mid-run brings it in step.
        if (life_ == 0) path_ = replay::GhostLibrary::FindCurrent(flow.playMode(), flow.GetDifficulty());
        time_ = 0;
    }
    inLife_ = inLife;
    replay::RecordedPose pose;
    if (!inLife || !path_ || !flow.GhostShown()) {
        Show(false);
        return;
    }
    time_ += hl::Time::deltaTime();
    if (!path_->PoseAt(life_, time_, pose)) {
        Show(false);
        return;
    }
    transform().SetPosition({pose.x, pose.y, depth});
    transform().SetRotation(hl::QuaternionFromEuler({0, 0, pose.angle}));
    Show(true);
}

HL_REGISTER_COMPONENT(KSTDGhost);

}  // namespace game
