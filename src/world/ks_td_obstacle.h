#pragma once
// Obstacles: the kinds, one obstacle and its motions, the wall bump, the lines, the pool and the
// container that places lines ahead of the climbing character, wave by wave.
#include <cstdint>
#include <list>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "game/ks_enums.h"
#include "platform/engine.h"
#include "platform/tween.h"

namespace game {

enum class KSObstacleType {
    None = -1,
    CubeStatic = 0,
    BarShortStatic,
    DiagonalStatic,
    BarShortRot,
    CubeAniMoveVer,
    BarAniMoveHor,
    BarShortAniMove,
    DiagonalAniMove,
    DiamondRot,
    BarLongStatic,
    BarLongAniMove,
    Compressor,
    End
};
std::string_view ToString(KSObstacleType type);

// Face colour of a kind; white (and false) for a value outside the kinds.
bool ObstacleColor(KSObstacleType type, hl::Color& out);
// The easing a motion uses in a wave, from one integer draw (draws only in wave 10 and later).
hl::Ease DrawMoveEase(int wave);
hl::Ease DrawCompressorEase(int wave);
// Diamond line factor L(n) for difficulty plus wave.
float DiamondLineFactor(int n, int difficultyPlusWave);

// What an obstacle's running motion does, kept so a player can look ahead: the same clock and easing
// as the tween or delayed call that drives it.
struct KSTDObstacleMotion {
    enum class Kind : std::uint8_t { None, MoveLocalX, MoveLocalY, RotateZ, Compressor };
    Kind kind = Kind::None;
    hl::Ease ease = hl::Ease::Linear;
    float from = 0;      // start value: local x or y, local z angle, or the compressor's closed world x
    float to = 0;        // end value, the angle added, or the compressor's open world x
    float duration = 1;  // one leg
    float startTime = 0; // scaled time at which the motion's own clock reads 0 (after its delay)
    // The moved value at scaled time `time`.
    float ValueAt(float time) const;
};

class KSTDObstacle : public hl::Component {
public:
    void Create();
    void Show(KSObstacleType obsType, float localPosX, float scaleX, float scaleY);
    void Hide();
    bool IsShown() const;
    void SetAniMoveLocalX(float targetPos, float duration, float delay);
    void SetAniMoveLocalY(float targetPos, float duration, float delay);
    void SetAniRotateZ(float addTarget, float duration, float delay);
    void SetAniCompressor(float closePosX, float openPosX);

    hl::Rigidbody2D* rigidbody2D = nullptr;
    std::shared_ptr<hl::Mesh> faceMesh;
    hl::Vector3 vec3Scale{1, 1, 1};
    static constexpr float ShowAniDuration = 0.3f;
    hl::Transform* faceTrans = nullptr;
    hl::Ease tweenType = hl::Ease::Linear;
    KSObstacleType obsType = KSObstacleType::None;
    KSTDObstacleMotion motion;

private:
    void SetColor(KSObstacleType type);
    void CompressorOpen();
    void RecordMotion(KSTDObstacleMotion::Kind kind, float from, float to, float duration, float delay);
    float compressorClose_ = 0;
    float compressorOpen_ = 0;
};

class KSTDObstacleWall : public hl::Component {
public:
    void Create();
    void Show(float posY);
    void Hide();

    float direction = 1;
    float moveFromX = 0;
    float moveToX = 0;
    std::vector<hl::GameObject*> arrCubeObj;
    int cubeIndex = 0;
};

class KSTDObstacleLine : public hl::Component {
public:
    void Create();
    float GetPosY() const;
    void Show(KSObstacleType obsType, float posY, float defaultObsDistX, float obsDistY, float obsScaleX,
              float obsScaleY, int obsShowCount, float obsWallPosY);
    void Hide();

    std::list<KSTDObstacle*> llObstacle;
    float obsLocalPosX = 0;
    float aniTargetX = 0;
    float aniTargetY = 0;
    float aniDuration = 4;
    float aniDelay = 0.3f;
    hl::Transform* centerTrans = nullptr;
    KSTDObstacleWall* obsWall = nullptr;
    KSObstacleType obsType = KSObstacleType::None;

private:
    KSTDObstacle* Place(float x, float sx, float sy);
    std::list<KSTDObstacle*> spareNodes_;  // nodes of obstacles shown before, so showing allocates nothing
};

// Lines and obstacles made once and reused; the lists move nodes (splice), so reuse allocates nothing.
class KSTDObstaclePool : public hl::SingletonComponent<KSTDObstaclePool> {
public:
    void Create();
    void ClearAll();
    KSTDObstacleLine* SpawnObstacleLine();
    void DespawnObstacleLine(KSTDObstacleLine* line);
    KSTDObstacle* SpawnObstacle();
    void DespawnObstacle(KSTDObstacle* obstacle);

    std::list<KSTDObstacleLine*> llUsingObsLine;
    std::list<KSTDObstacleLine*> llUnusedObsLine;
    std::shared_ptr<hl::Prefab> obsLinePref;
    static constexpr int InitObsLineCount = 16;
    std::list<KSTDObstacle*> llUsingObstacle;
    std::list<KSTDObstacle*> llUnusedObstacle;
    std::shared_ptr<hl::Prefab> obstaclePref;
    static constexpr int InitObstacleCount = 64;
    int madeLines() const { return madeLines_; }
    int madeObstacles() const { return madeObstacles_; }

private:
    void MakeLine();
    void MakeObstacle();
    void PaintBlack(hl::GameObject& root, bool childrenOnly);
    std::vector<std::pair<const hl::Mesh*, std::shared_ptr<hl::Mesh>>> blackMeshes_;
    int madeLines_ = 0;
    int madeObstacles_ = 0;
};

class KSTDObstacleContainer : public hl::SingletonComponent<KSTDObstacleContainer> {
public:
    void Create();
    void StartHomeBeginState();
    void StartPlayBeginState();
    void StartPlayDeadBeginState();
    void StartResultEndState();
    void StartPlayWaveBeginState();
    void StartPlayWaveEndState();
    hl::Vector3 GetNextCoinPos();

    // Sizes and band height of a kind with n obstacles.
    float GetObstacleScaleX(KSObstacleType type, int obsShowCount) const;
    float GetObstacleScaleY(KSObstacleType type, int obsShowCount) const;
    float GetObstacleDistanceY(KSObstacleType type, int obsShowCount) const;
    // Obstacles in a line of this kind in the current wave (draws for diamonds).
    int DrawObstacleCount(KSObstacleType type, int wave) const;
    void CalcHideObstacle(float camPosY);
    bool isUpdating() const { return isUpdaing; }

    float HideObsDistYOfCharacter = 10;
    static constexpr float MaxObstaclesDistX = 8.0f;
    static constexpr float MinObstaclesDistOneTapX = 2.5f;
    static constexpr float MinObstaclesDistLeftRightX = 2.4f;
    static constexpr float AddDifficultyObstaclesDistX = -0.5f;
    static constexpr float AddWaveObstaclesDistX = -0.9f;
    float currObstaclesDistX = 8;
    static constexpr float FirstObstaclesDistY = 20.0f;
    static constexpr float MaxObstaclesDistY = 16.0f;
    static constexpr float MinObstaclesDistOneTapY = 10.0f;
    static constexpr float MinObstaclesDistLeftRightY = 9.0f;
    static constexpr float AddDifficultyObstaclesDistY = -0.6f;
    static constexpr float AddWaveObstaclesDistY = -1.0f;
    float currObstaclesDistY = 16;
    static inline float MaxStaticObsWayGateCenterPosX = 2.5f;
    float lastObsPosY = FirstObstaclesDistY;
    int minCubeStaticCount = 1;
    static constexpr int MaxCubeStaticCount = 5;
    static constexpr int MaxCubeAniMoveVerCount = 6;
    int maxShowObsType = 2;
    float MaxObstacleScaleX = 10;
    static constexpr float MaxObstacleScaleY = 6.0f;
    float DefaultObstacleSize = 1;
    static inline float DiagonalEulerAngleZ = 30.96f;
    bool isUpdaing = false;
    static constexpr int InitWaveBrickLineCount = 4;
    static constexpr int MaxWaveBrickLineCount = 8;
    int waveBrickLineCount = InitWaveBrickLineCount;
    int currDifficultyPlusWave = 2;
    int linesPlacedThisWave = 0;

    // Spacing of a fresh run at difficulty d in a mode.
    static void InitialSpacing(int difficulty, KSPlayMode mode, float& distX, float& distY, int& minCubes);
    // One wave end's narrowing in a mode.
    static void NarrowSpacing(KSPlayMode mode, float& distX, float& distY);

private:
    void StartUpdate();
    void StopUpdate();
    hl::Routine EnuUpdate();
    bool finishing_ = false;
};

}  // namespace game
