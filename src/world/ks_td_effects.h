#pragma once
// Particle wrappers, the tutorial hints of the play world and a slow decorative spin.
#include "platform/engine.h"
#include "platform/tween.h"

namespace game {

// One particle system that switches itself off when a one-shot play is over.
class KSTDPS : public hl::Component {
public:
    void Awake() override;
    void Update() override;
    hl::ParticleSystem* ps() const { return ps_; }

    void Play();
    void Play(hl::Vector3 vec3Pos);
    void Play(hl::Vector3 vec3Pos, hl::Color color);
    void Play(hl::Vector3 vec3Pos, hl::Color minColor, hl::Color maxColor);
    void Play(hl::Vector3 vec3Pos, hl::Color minColor, hl::Color maxColor, int maxParticles);
    void Stop();
    void SetColor(hl::Color color);
    void SetColor(hl::Color minColor, hl::Color maxColor);

protected:
    virtual void OnFinished();

private:
    void Take();
    float stopAt_ = -1;
    hl::ParticleSystem* ps_ = nullptr;
    hl::ParticleSystem::MinMaxColor startColor;
};

class KSTDCanvasTutorial : public hl::SingletonComponent<KSTDCanvasTutorial> {
public:
    void Bind(hl::FieldBinder& f) override;
    void Create();
    void StartHomeBeginState() {}
    void StartPlayBeginState();
    void StartPlayEndState();

    hl::GameObject* leftContainerObj = nullptr;
    hl::GameObject* rightContainerObj = nullptr;

private:
    void ShowHint(hl::GameObject* obj);
};

class RotateY : public hl::Component {
public:
    void Update() override;
};

}  // namespace game
