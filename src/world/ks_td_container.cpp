/*
 * Passes each change of game state on to the parts of the play world, reached through their
 * singletons; a part that is not there is skipped. Create runs once and sets the shaft width
 * before it creates the parts. From then on each state method calls just the parts that react to
 * that state, in a fixed order. The user container sits between the root and the character: it
 * holds the character pointer, which stays null when setup fails, and lets taps through only while
 * a life is being played.
 */
#include "world/ks_td_container.h"

#include "replay/play_world_hooks.h"
#include "world/ks_td_camera.h"
#include "world/ks_td_coin.h"
#include "world/ks_td_obstacle.h"
#include "world/ks_td_wall.h"
#include "world/ks_world_flow.h"

namespace game {

// Obstacles read this when they choose an easing, so without a manager they move linearly, as in
// every wave below 10.
int CurrentWave() { return KSPlayManager::Instance ? KSPlayManager::Instance->wave : 1; }

// ---- user container ----

void KSTDUserContainer::Create() {
    hl::Transform* t = transform().Find("Character");
    characterObj = t ? &t->gameObject() : nullptr;
    character_ = characterObj ? characterObj->GetComponent<KSTDCharacter>() : nullptr;
    // A missing child and a child without its component end the same way. characterObj can still
    // be set in the second case, so character_ is the pointer to test before use, as the methods
    // below do.
    if (!character_) {
        hl::LogError("The play world has no \"Character\" with its component; play is off.");
        return;
    }
    character_->Create();
    // Reached only with a working character; otherwise the camera's target is left as it was.
    if (KSTDCamera::Instance) KSTDCamera::Instance->targetTrans = &characterObj->transform();
}

void KSTDUserContainer::OnBeganHideSplash() {
    if (character_) character_->OnBeganHideSplash();
}
void KSTDUserContainer::StartHomeBeginState() {
    if (character_) character_->StartHomeBeginState();
}
void KSTDUserContainer::StartPlayBeginState() {
    if (character_) character_->StartPlayBeginState();
}
void KSTDUserContainer::StartPlayDeadBeginState() {
    if (character_) character_->StartPlayDeadBeginState();
}
void KSTDUserContainer::StartPlayEndState() {
    if (character_) character_->StartPlayEndState();
}
void KSTDUserContainer::StartResultBeginState() {
    if (character_ && character_->trailRenderer) character_->trailRenderer->Clear();
}

// Taps count from PlayBegin on, not just in Play. In any other state, such as dead or home, they
// are dropped.
bool KSTDUserContainer::TapsReachCharacter() const {
    const KSGameState s = KSTDFlow::Get().currGameState();
    return character_ && (s == KSGameState::PlayBegin || s == KSGameState::Play);
}
void KSTDUserContainer::TapLeft() {
    if (!TapsReachCharacter()) return;
    // The hook is told before the character acts, and only about taps that passed the check, so
    // dropped taps are not reported. False stands for left and true for right.
    replay::PlayWorldHooks::Tap(false);
    character_->TapLeft();
}
void KSTDUserContainer::TapRight() {
    if (!TapsReachCharacter()) return;
    replay::PlayWorldHooks::Tap(true);
    character_->TapRight();
}

// ---- world root ----

void KSTDContainer::Bind(hl::FieldBinder& f) { f("groundTrans", groundTrans); }

void KSTDContainer::Create() {
    // A second call does nothing, so the parts are not created twice through here.
    if (created_) return;
    created_ = true;
    // The width is static and is set before the parts are created, because obstacle layouts are
    // computed from it. A ground with x scale 8 gives a shaft from -4 to 4.
    if (groundTrans) GoundWidth = groundTrans->localScale().x;
    else hl::LogWarning("The play world has no ground; the shaft is {} wide.", GoundWidth);
    if (KSTDCamContainer::Instance) KSTDCamContainer::Instance->Create();
    if (KSTDUserContainer::Instance) KSTDUserContainer::Instance->Create();
    if (KSTDObstacleContainer::Instance) KSTDObstacleContainer::Instance->Create();
    if (KSTDCoinContainer::Instance) KSTDCoinContainer::Instance->Create();
    if (KSTDWallContainer::Instance) KSTDWallContainer::Instance->Create();
    if (KSTDCanvasTutorial::Instance) KSTDCanvasTutorial::Instance->Create();
}

void KSTDContainer::OnBeganHideSplash() {
    if (KSTDUserContainer::Instance) KSTDUserContainer::Instance->OnBeganHideSplash();
}

void KSTDContainer::StartHomeBeginState() {
    if (KSTDUserContainer::Instance) KSTDUserContainer::Instance->StartHomeBeginState();
    if (KSTDObstacleContainer::Instance) KSTDObstacleContainer::Instance->StartHomeBeginState();
    if (KSTDWallContainer::Instance) KSTDWallContainer::Instance->StartHomeBeginState();
    if (KSTDCanvasTutorial::Instance) KSTDCanvasTutorial::Instance->StartHomeBeginState();
}

void KSTDContainer::StartHomeEndState() {}

void KSTDContainer::StartPlayBeginState() {
    // Before the world's first draw of the run: a replay puts the run's random state back here.
    replay::PlayWorldHooks::PlayBegin();
    // Random numbers drawn in these calls follow the state set by the hook above, so a new order
    // could change what a replay shows.
    if (KSTDCamContainer::Instance) KSTDCamContainer::Instance->StartPlayBeginState();
    if (KSTDUserContainer::Instance) KSTDUserContainer::Instance->StartPlayBeginState();
    if (KSTDObstacleContainer::Instance) KSTDObstacleContainer::Instance->StartPlayBeginState();
    if (KSTDCoinContainer::Instance) KSTDCoinContainer::Instance->StartPlayBeginState();
    if (KSTDWallContainer::Instance) KSTDWallContainer::Instance->StartPlayBeginState();
    if (KSTDCanvasTutorial::Instance) KSTDCanvasTutorial::Instance->StartPlayBeginState();
}

// A death reaches the character and the obstacles only; coins, walls and hints are told when play
// ends.
void KSTDContainer::StartPlayDeadBeginState() {
    if (KSTDUserContainer::Instance) KSTDUserContainer::Instance->StartPlayDeadBeginState();
    if (KSTDObstacleContainer::Instance) KSTDObstacleContainer::Instance->StartPlayDeadBeginState();
}

// Obstacles are not told here. Their next call after play is the end of the result state, unless a
// wave call comes first.
void KSTDContainer::StartPlayEndState() {
    if (KSTDUserContainer::Instance) KSTDUserContainer::Instance->StartPlayEndState();
    if (KSTDWallContainer::Instance) KSTDWallContainer::Instance->StartPlayEndState();
    if (KSTDCoinContainer::Instance) KSTDCoinContainer::Instance->StartPlayEndState();
    if (KSTDCanvasTutorial::Instance) KSTDCanvasTutorial::Instance->StartPlayEndState();
}

void KSTDContainer::StartResultBeginState() {
    if (KSTDUserContainer::Instance) KSTDUserContainer::Instance->StartResultBeginState();
    if (KSTDCoinContainer::Instance) KSTDCoinContainer::Instance->StartResultBeginState();
}

void KSTDContainer::StartResultState() {}

// The camera and the obstacles get no call when the result begins, only this one when it ends.
void KSTDContainer::StartResultEndState() {
    if (KSTDCamContainer::Instance) KSTDCamContainer::Instance->StartResultEndState();
    if (KSTDObstacleContainer::Instance) KSTDObstacleContainer::Instance->StartResultEndState();
}

void KSTDContainer::StartPlayWaveBeginState() {
    if (KSTDObstacleContainer::Instance) KSTDObstacleContainer::Instance->StartPlayWaveBeginState();
}

void KSTDContainer::StartPlayWaveEndState() {
    if (KSTDObstacleContainer::Instance) KSTDObstacleContainer::Instance->StartPlayWaveEndState();
}

HL_REGISTER_COMPONENT(KSTDContainer);
HL_REGISTER_COMPONENT(KSTDUserContainer);

}  // namespace game
