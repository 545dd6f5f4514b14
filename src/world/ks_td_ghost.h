#pragma once
// The translucent ghost of the best run at this play mode and difficulty, climbing beside the character.
// Each life of a run is raced by the same life of the best run, from its PlayBegin on the scaled clock (a
// pause holds both). The ghost only draws: no body or collider, no random draws, no trace events; it takes
// the best run's path once as the run begins and allocates nothing in play. It hides outside a life, once
// the best run's life is over (or the best run had no such life), and while the player has it turned off.
#include <memory>

#include "platform/engine.h"
#include "replay/ghost_path.h"

namespace game {

class KSTDGhost : public hl::Component {
public:
    // {"type": "KSTDGhost", "depth": 0.8}: how far behind the character (away from the camera) it is drawn.
    void Bind(hl::FieldBinder& f) override;
    void Awake() override;
    void LateUpdate() override;

    bool shown() const { return shown_; }
    float depth = 0.8f;

private:
    void Show(bool shown);
    hl::Renderer* renderer_ = nullptr;
    std::shared_ptr<const replay::GhostPath> path_;
    std::size_t life_ = 0;
    float time_ = 0;  // scaled seconds into the life
    bool inLife_ = false;
    bool shown_ = true;
};

}  // namespace game
