/*
 * Plays particle effects that switch themselves off, pops the tutorial hints in and out, and turns
 * an object slowly about its y axis. The longer Play calls first write colour and particle limit
 * to the system, then go through the plain Play, which restarts it and sets the time at which a
 * one-shot ends. Update compares that time with the clock each frame; a negative value means no
 * end is pending.
 */
#include "world/ks_td_effects.h"

#include "world/ks_world_flow.h"

namespace game {

// ---- particle wrapper ----

void KSTDPS::Awake() { Take(); }

// Looks the system up on first need, so Play and SetColor also work before Awake has run. It also
// reloads startColor from the system.
void KSTDPS::Take() {
    if (!ps_) ps_ = GetComponent<hl::ParticleSystem>();
    if (ps_) startColor = ps_->main.startColor;
}

void KSTDPS::Play() {
    Take();
    gameObject().SetActive(true);
    stopAt_ = -1;
    if (!ps_) return;
    ps_->Stop(true, true);
    ps_->Play();
    // A one-shot of 2 seconds started at time 10 ends at 12; playing it again earlier replaces
    // that time. A looping system gets no end and runs until Stop.
    if (!ps_->main.looping) stopAt_ = hl::Time::time() + ps_->main.duration;
}

// The one-shot's end is watched here rather than by a routine: switching its own object off from inside
// its routine would stop that routine while it runs.
void KSTDPS::Update() {
    if (stopAt_ >= 0 && hl::Time::time() >= stopAt_) {
        // Cleared before the call, so an override of OnFinished that plays again keeps its new end
        // time.
        stopAt_ = -1;
        OnFinished();
    }
}

void KSTDPS::Play(hl::Vector3 pos) {
    Play();
    transform().SetPosition(pos);
}

void KSTDPS::Play(hl::Vector3 pos, hl::Color color) {
    SetColor(color);
    Play(pos);
}

void KSTDPS::Play(hl::Vector3 pos, hl::Color minColor, hl::Color maxColor) {
    SetColor(minColor, maxColor);
    Play(pos);
}

void KSTDPS::Play(hl::Vector3 pos, hl::Color minColor, hl::Color maxColor, int maxParticles) {
    Take();
    // The limit stays on the system, so later plays that give none still use it.
    if (ps_) ps_->main.maxParticles = maxParticles;
    Play(pos, minColor, maxColor);
}

void KSTDPS::Stop() {
    stopAt_ = -1;
    if (ps_) ps_->Stop();
    gameObject().SetActive(false);
}

void KSTDPS::OnFinished() {
    if (ps_) ps_->Stop(true, true);
    gameObject().SetActive(false);
}

void KSTDPS::SetColor(hl::Color color) {
    // Must come before the assignment, since it overwrites startColor with the system's current
    // colour.
    Take();
    startColor = hl::ParticleSystem::MinMaxColor::Single(color);
    if (ps_) ps_->main.startColor = startColor;
}

void KSTDPS::SetColor(hl::Color minColor, hl::Color maxColor) {
    Take();
    startColor = hl::ParticleSystem::MinMaxColor::RandomBetween(minColor, maxColor);
    if (ps_) ps_->main.startColor = startColor;
}

// ---- tutorial hints ----

void KSTDCanvasTutorial::Bind(hl::FieldBinder& f) {
    f("leftContainerObj", leftContainerObj);
    f("rightContainerObj", rightContainerObj);
}

void KSTDCanvasTutorial::Create() {
    if (leftContainerObj) leftContainerObj->SetActive(false);
    if (rightContainerObj) rightContainerObj->SetActive(false);
}

void KSTDCanvasTutorial::ShowHint(hl::GameObject* obj) {
    if (!obj) return;
    obj->SetActive(true);
    // Starts from nothing, so the hint grows slightly past full size and settles back to 1.
    obj->transform().SetLocalScale({0, 0, 0});
    hl::Tween::Scale(*obj, {1, 1, 1}, 0.3f).SetEase(hl::Ease::OutBack);
}

void KSTDCanvasTutorial::StartPlayBeginState() {
    KSTDFlow& flow = KSTDFlow::Get();
    if (flow.playMode() == KSPlayMode::UpLeftRight) {
        ShowHint(leftContainerObj);
        ShowHint(rightContainerObj);
    } else {
        // In the other modes one side is enough: a positive jump direction shows the right hint,
        // zero or a negative one the left.
        ShowHint(flow.playJumpDir() > 0 ? rightContainerObj : leftContainerObj);
    }
}

void KSTDCanvasTutorial::StartPlayEndState() {
    for (hl::GameObject* obj : {leftContainerObj, rightContainerObj}) {
        if (!obj) continue;
        // Play can end within the 0.3 seconds of the pop; a tween still running would go on
        // changing the scale set below.
        hl::Tween::Cancel(*obj);
        obj->transform().SetLocalScale({0, 0, 0});
        obj->SetActive(false);
    }
}

void RotateY::Update() {
    hl::Vector3 e = transform().eulerAngles();
    // One degree per second of game time, so a full turn takes 360 seconds.
    e.y += hl::Time::deltaTime();
    transform().SetEulerAngles(e);
}

HL_REGISTER_COMPONENT(KSTDPS);
HL_REGISTER_COMPONENT(KSTDCanvasTutorial);
HL_REGISTER_COMPONENT(RotateY);

}  // namespace game
