/*
 * Paces a run by waves: a wave's end raises the counter, tells the container and starts a named
 * routine that waits half a second and then begins the next wave. Both wave calls first test that
 * the flow is in play, so one that comes after a death changes nothing.
 */
#include "world/ks_play_manager.h"

#include "world/ks_td_container.h"
#include "world/ks_td_obstacle.h"
#include "world/ks_world_flow.h"

namespace game {

namespace {
bool InPlay() {
    const KSGameState s = KSTDFlow::Get().currGameState();
    return s == KSGameState::PlayBegin || s == KSGameState::Play;
}
}  // namespace

void KSPlayManager::Create() {}
void KSPlayManager::StartHomeBeginState() { wave = 1; }
// A continued run keeps its wave number.
void KSPlayManager::StartPlayBeginState() {}
void KSPlayManager::StartPlayState() {}

void KSPlayManager::StartPlayDeadBeginState() { StopRoutine("EnuStartPlayWaveBeginState"); }

void KSPlayManager::StartPlayWaveBeginState() {
    if (!InPlay()) return;
    if (KSTDContainer::Instance) KSTDContainer::Instance->StartPlayWaveBeginState();
    HL_TRACE("wave_begin", {{"wave", wave},
                            {"lines", KSTDObstacleContainer::Instance ? KSTDObstacleContainer::Instance->waveBrickLineCount : 0}});
}

void KSPlayManager::StartPlayWaveEndState() {
    if (!InPlay()) return;
    HL_TRACE("wave_end", {{"wave", wave},
                          {"placed", KSTDObstacleContainer::Instance ? KSTDObstacleContainer::Instance->linesPlacedThisWave : 0}});
    ++wave;
    if (KSTDContainer::Instance) KSTDContainer::Instance->StartPlayWaveEndState();
    // Stopping by name first leaves one pending wait at most, so two quick wave ends don't begin
    // the next wave twice.
    StopRoutine("EnuStartPlayWaveBeginState");
    StartRoutine(EnuStartPlayWaveBeginState(), "EnuStartPlayWaveBeginState");
}

hl::Routine KSPlayManager::EnuStartPlayWaveBeginState() {
    co_await hl::WaitForSeconds(0.5f);
    // The call tests the state again, as play may have ended during the wait.
    StartPlayWaveBeginState();
}

HL_REGISTER_COMPONENT(KSPlayManager);

}  // namespace game
