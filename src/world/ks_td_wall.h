/*
 * Nests three components: the container holds the materials and the ring position, each of its two
 * sides holds 17 rows, and each row holds five blocks at growing depth. The container decides
 * which row moves, the side works out the curve offsets for its blocks, and the row places them.
 * The pointers to sides, rows and blocks stay null until Create fills them.
 */
#pragma once
// Side walls: the solid colliders riding with the camera, and the two block trunks recycled as a ring.
#include <array>
#include <memory>

#include "platform/engine.h"
#include "platform/tween.h"

namespace game {

struct KSBackgroundData;
class KSTDWallContainer;

class KSTDWallBlockLine : public hl::Component {
public:
    static constexpr float BlockScaleX = 20.0f;
    static constexpr float DefaultBlockScaleYZ = 4.0f;
    static constexpr float DistanceMultiplyZ = 1.3f;
    static constexpr int BlockCount = 5;

    void Create(hl::GameObject* blockPref, KSTDWallContainer& walls);
    void Batch(hl::Vector3 vec3LocalPos, const std::array<float, 5>& arrAddPosX);
    void StartClosingAni(float direction);

    int blockIndex = 0;
    std::array<hl::Transform*, 5> arrBlockTrans{};
    hl::Vector3 vec3BlockLocalPos{0, 0, 0};
};

class KSTDWallBlockContainer : public hl::Component {
public:
    // At 4 units a row, the stack covers a height of 68.
    static constexpr int BlockLineCount = 17;

    void Create(hl::GameObject* blockLinePref, hl::GameObject* blockPref, float direction, KSTDWallContainer& walls);
    void StartHomeBeginState();
    void MoveBottomBlockLine(int lineIndex, hl::Vector3 vec3BlockLineLocalPos);
    float GetBlockLinePosY(int lineIndex) const;

    std::array<KSTDWallBlockLine*, 17> arrBlockLine{};
    std::array<float, 5> arrCurveStartPosY{};
    // Drawn again only in the home state, so the curves hold for a whole run.
    std::array<float, 5> arrCurveCycle{};
    // Scratch values, overwritten for each row that is laid.
    std::array<float, 5> arrAddPosX{};
    float direction = 1;

private:
    float Curve(int depth, float y) const;
};

class KSTDWallContainer : public hl::SingletonComponent<KSTDWallContainer> {
public:
    void Bind(hl::FieldBinder& f) override;
    void Create();
    void StartHomeBeginState();
    void StartPlayBeginState();
    void StartPlayEndState();
    void UpdateCollisionPos();
    void SetBgData(const KSBackgroundData& bgData);
    void Update() override;
    const std::array<std::shared_ptr<hl::Material>, 5>& arrBlockMat() const { return arrBlockMat_; }

    hl::Transform* collTrans = nullptr;
    hl::Rigidbody2D* collisionRigidbody2D = nullptr;
    KSTDWallBlockContainer* blockContainerLeft = nullptr;
    KSTDWallBlockContainer* blockContainerRight = nullptr;
    static constexpr float CamToBottomFloorDistance = 26.0f;
    // Counts the rows moved up since the home state.
    int blockLineFloor = 0;
    int bottomBlockLineIndex = 0;
    hl::Vector2 vec2CollisionPos{0, 0};
    // Position of the highest row during play; UpdateBlockPos raises it by 4 before each move.
    hl::Vector3 vec3TopBlockLineLocalPos{0, 0, 0};
    float bottomBlockLinePosY = 0;
    int floorDiff = 0;
    hl::GameObject* blockLinePref = nullptr;
    hl::GameObject* blockPref = nullptr;
    std::shared_ptr<hl::Material> wallMat;
    float heightFogStart = 0;
    float heightFogEnd = 0;
    float heightFogDistance = 50;
    float camPosY = 0;
    int heightFogUpdateMatIndex = 0;

    // Moves rows to the top for the camera height last seen.
    void UpdateBlockPos();

private:
    void ApplyHeightFog();
    hl::Routine EnuUpdatePos();
    std::array<std::shared_ptr<hl::Material>, 5> arrBlockMat_{};
    // Far beyond any real camera height, so the first Update with a camera and materials writes
    // the fog band.
    float lastFogCamY_ = 1e30f;
};

}  // namespace game
