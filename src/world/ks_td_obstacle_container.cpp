/*
 * Places obstacle lines above the climbing character during a wave and holds the spacing that
 * makes later waves tighter. Play begin and wave begin start one routine, EnuUpdate, which draws a
 * kind, sizes it, waits until the character is near enough and shows a pooled line. lastObsPosY is
 * the shared cursor: the lower edge of the next line's band, carried from wave to wave and reset
 * only at home. Once its quota is placed, the routine reports the wave end to the play manager.
 */
#include <algorithm>
#include <cmath>

#include "world/ks_play_manager.h"
#include "world/ks_td_camera.h"
#include "world/ks_td_container.h"
#include "world/ks_td_obstacle.h"
#include "world/ks_world_flow.h"

namespace game {

void KSTDObstacleContainer::Create() {
    const float w = KSTDContainer::GoundWidth;
    if (KSTDObstaclePool* pool = KSTDObstaclePool::Instance) pool->Create();
    else hl::LogError("The play world has no obstacle pool; no lines will show.");
    HideObsDistYOfCharacter = w;
    MaxStaticObsWayGateCenterPosX = w * 0.25f;
    MaxObstacleScaleX = w;
    DefaultObstacleSize = 1;
    DiagonalEulerAngleZ = std::atan2(6.0f, w) * 57.29578f;
}

void KSTDObstacleContainer::StartHomeBeginState() {
    lastObsPosY = FirstObstaclesDistY;
    waveBrickLineCount = InitWaveBrickLineCount;
}

// Each level of difficulty takes 0.5 off the x gap and 0.6 off the y gap, down to the floor of the
// mode. At difficulty 12 the gaps come to 2 and 8.8, so one-tap play gets 2.5 and 10.
void KSTDObstacleContainer::InitialSpacing(int difficulty, KSPlayMode mode, float& distX, float& distY,
                                           int& minCubes) {
    const float d = static_cast<float>(difficulty);
    distX = MaxObstaclesDistX + AddDifficultyObstaclesDistX * d;
    distY = MaxObstaclesDistY + AddDifficultyObstaclesDistY * d;
    if (mode == KSPlayMode::UpOneTap) {
        distX = std::max(distX, MinObstaclesDistOneTapX);
        distY = std::max(distY, MinObstaclesDistOneTapY);
    } else {
        distX = std::max(distX, MinObstaclesDistLeftRightX);
        distY = std::max(distY, MinObstaclesDistLeftRightY);
    }
    // The cast drops the fraction, so a cube is added every fifth level: 4 gives 1, 5 gives 2, and
    // 20 or more gives 5.
    minCubes = std::min(static_cast<int>(d * 0.2f) + 1, MaxCubeStaticCount);
}

void KSTDObstacleContainer::NarrowSpacing(KSPlayMode mode, float& distX, float& distY) {
    const bool oneTap = mode == KSPlayMode::UpOneTap;
    const float minX = oneTap ? MinObstaclesDistOneTapX : MinObstaclesDistLeftRightX;
    const float minY = oneTap ? MinObstaclesDistOneTapY : MinObstaclesDistLeftRightY;
    // A gap already at its floor is left alone; 3.0 in one-tap play becomes 2.1 and is raised to
    // 2.5.
    if (distX > minX) distX = std::max(distX + AddWaveObstaclesDistX, minX);
    if (distY > minY) distY = std::max(distY + AddWaveObstaclesDistY, minY);
}

void KSTDObstacleContainer::StartPlayBeginState() {
    KSTDFlow& flow = KSTDFlow::Get();
    // A continued run keeps the spacing it had narrowed to; only a fresh run starts from the
    // difficulty.
    if (flow.continueCount() == 0)
        InitialSpacing(flow.GetDifficulty(), flow.playMode(), currObstaclesDistX, currObstaclesDistY, minCubeStaticCount);
    StartUpdate();
}

void KSTDObstacleContainer::StartPlayDeadBeginState() { StopUpdate(); }

void KSTDObstacleContainer::StartResultEndState() {
    if (KSTDObstaclePool::Instance) KSTDObstaclePool::Instance->ClearAll();
}

void KSTDObstacleContainer::StartPlayWaveBeginState() {
    StartUpdate();
    // EnuUpdate compares against this count on each pass, so a raise after the start still reaches
    // a waiting routine.
    if (waveBrickLineCount < MaxWaveBrickLineCount) ++waveBrickLineCount;
}

void KSTDObstacleContainer::StartPlayWaveEndState() {
    StopUpdate();
    NarrowSpacing(KSTDFlow::Get().playMode(), currObstaclesDistX, currObstaclesDistY);
}

void KSTDObstacleContainer::StartUpdate() {
    // Play begin and wave begin both come here; a second routine would advance lastObsPosY
    // alongside the first.
    if (isUpdaing) return;
    isUpdaing = true;
    StartRoutine(EnuUpdate(), "EnuUpdate");
}

void KSTDObstacleContainer::StopUpdate() {
    if (!finishing_) StopRoutine("EnuUpdate");
    isUpdaing = false;
}

float KSTDObstacleContainer::GetObstacleScaleX(KSObstacleType type, int n) const {
    const float w = MaxObstacleScaleX;
    switch (type) {
        case KSObstacleType::CubeStatic:
        case KSObstacleType::CubeAniMoveVer: return DefaultObstacleSize;
        case KSObstacleType::BarShortRot: return KSTDFlow::Get().playMode() == KSPlayMode::UpOneTap ? 8.0f : 7.5f;
        case KSObstacleType::BarAniMoveHor: {
            // The bar widens with difficulty plus wave, held between 1 and half the width: a sum
            // of 5 gives 3.
            const float a = DefaultObstacleSize * static_cast<float>(currDifficultyPlusWave - 2);
            if (a <= 1) return 1;
            return a < w / 2 ? a : w / 2;
        }
        case KSObstacleType::DiamondRot: return w / DiamondLineFactor(n, currDifficultyPlusWave);
        default: return w;
    }
}

float KSTDObstacleContainer::GetObstacleScaleY(KSObstacleType type, int n) const {
    switch (type) {
        case KSObstacleType::DiamondRot: return GetObstacleScaleX(type, n);
        case KSObstacleType::BarLongStatic:
        case KSObstacleType::BarLongAniMove:
        case KSObstacleType::Compressor: return MaxObstacleScaleY;
        default: return DefaultObstacleSize;
    }
}

// Height of the band a line occupies. Diagonals and vertically moving cubes need the full 6, not
// the obstacle's own height of 1.
float KSTDObstacleContainer::GetObstacleDistanceY(KSObstacleType type, int n) const {
    switch (type) {
        case KSObstacleType::DiagonalStatic:
        case KSObstacleType::CubeAniMoveVer:
        case KSObstacleType::DiagonalAniMove: return MaxObstacleScaleY;
        default: return GetObstacleScaleY(type, n);
    }
}

int KSTDObstacleContainer::DrawObstacleCount(KSObstacleType type, int wave) const {
    switch (type) {
        case KSObstacleType::DiamondRot: return hl::Random::Range(2, 4);
        // Integer division adds one cube every third wave: a minimum of 1 in wave 7 gives 3.
        case KSObstacleType::CubeAniMoveVer: return std::min(minCubeStaticCount + wave / 3, MaxCubeAniMoveVerCount);
        case KSObstacleType::CubeStatic: return std::min(minCubeStaticCount + wave / 3, MaxCubeStaticCount);
        default: return 1;
    }
}

void KSTDObstacleContainer::CalcHideObstacle(float camPosY) {
    KSTDObstaclePool* pool = KSTDObstaclePool::Instance;
    if (!pool || pool->llUsingObsLine.empty()) return;
    KSTDObstacleLine* oldest = pool->llUsingObsLine.front();
    // At most one line goes per call, and the front of the list is taken to be the oldest.
    if (oldest->GetPosY() < camPosY - HideObsDistYOfCharacter) pool->DespawnObstacleLine(oldest);
}

hl::Vector3 KSTDObstacleContainer::GetNextCoinPos() {
    const float w = KSTDContainer::GoundWidth;
    const float x = hl::Random::Range(0, 2) == 1 ? w * 0.3f : -w * 0.3f;
    // Middle of the gap under the next band: before the first line, with a spacing of 16, that is
    // 20 - 8 = 12.
    return {x, lastObsPosY - currObstaclesDistY / 2, 0};
}

hl::Routine KSTDObstacleContainer::EnuUpdate() {
    KSTDFlow& flow = KSTDFlow::Get();
    const int wave = CurrentWave();
    currDifficultyPlusWave = wave + flow.GetDifficulty();
    // The order of KSObstacleType is the unlock order: a larger sum lets the draw reach later
    // kinds, with End as the bound.
    maxShowObsType = std::min(currDifficultyPlusWave, static_cast<int>(KSObstacleType::End));
    auto characterY = []() {
        KSTDUserContainer* user = KSTDUserContainer::Instance;
        return user && user->character() ? user->character()->GetPosY() : 0.0f;
    };
    linesPlacedThisWave = 0;
    while (linesPlacedThisWave < waveBrickLineCount) {
        if (KSTDCamera::Instance) CalcHideObstacle(KSTDCamera::Instance->GetPosY());
        const auto type = static_cast<KSObstacleType>(hl::Random::Range(0, maxShowObsType));
        const int n = DrawObstacleCount(type, wave);
        // The wait that follows ends when the character is one spacing plus half a band below the
        // cursor: a cursor at 20, a spacing of 16 and a band of 1 give y 3.5. A missing character
        // counts as y 0.
        const float b = GetObstacleDistanceY(type, n);
        while (characterY() < lastObsPosY - currObstaclesDistY - b / 2) co_await hl::WaitForSeconds(0.2f);
        const float centerY = lastObsPosY + b / 2;
        // Middle of the gap above this line: a band from 20 to 21 and a spacing of 16 give 20.5 +
        // 8.5 = 29.
        const float wallY = wave >= 2 ? centerY + (b + currObstaclesDistY) / 2 : 0.0f;
        KSTDObstacleLine* line = KSTDObstaclePool::Instance ? KSTDObstaclePool::Instance->SpawnObstacleLine() : nullptr;
        if (line)
            line->Show(type, centerY, currObstaclesDistX, b, GetObstacleScaleX(type, n), GetObstacleScaleY(type, n), n,
                       wallY);
        HL_TRACE("line", {{"kind", std::string(ToString(type))}, {"count", n}, {"y", centerY}, {"wave", wave},
                          {"gap", currObstaclesDistX}, {"spacing", currObstaclesDistY}});
        // The cursor and the count advance even when no pooled line was available, so the wave can
        // still end.
        lastObsPosY += b + currObstaclesDistY;
        ++linesPlacedThisWave;
    }
    lastObsPosY += currObstaclesDistY;
    // The wave end stops this routine; it is ending anyway, so it must not stop itself.
    finishing_ = true;
    if (KSPlayManager::Instance) KSPlayManager::Instance->StartPlayWaveEndState();
    // Cleared here as well, so the next StartUpdate works even without a play manager.
    isUpdaing = false;
    finishing_ = false;
}

HL_REGISTER_COMPONENT(KSTDObstacleContainer);

}  // namespace game
