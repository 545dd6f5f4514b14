/*
 * Declares the character and the parts it drives: two kinds of head, of which one is shown, and a
 * pool of jump bursts. KSTDCharacter passes its state calls on to the head in use and sends each
 * jump's velocity to the burst pool. Its component pointers are filled by Create and stay null
 * when a part is missing, so code using them must check. The part classes have a Create of their
 * own, which the character or the pool calls.
 */
#pragma once
// The player's character: body, jumps, wall bounces, death, score by height, and its looks.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"
#include "world/ks_td_effects.h"

namespace game {

class KSTDCharacterHeadCube : public hl::Component {
public:
    void Create();
    void SetTexture(const std::vector<std::shared_ptr<hl::Texture2D>>& arrTexture);
    void Hide();
    void RestartTextureAni();
    void StartHomeBeginState();
    void StartPlayBeginState();
    void StartPlayDeadBeginState();
    int shownTextureIndex() const { return shownIndex_; }

    std::shared_ptr<hl::Material> sharedMaterial;
    hl::MeshRenderer* renderer = nullptr;
    std::vector<std::shared_ptr<hl::Texture2D>> arrTexture;

private:
    hl::Routine EnuTexAni();
    void ShowTexture(int index);
    // Drives the two-texture swap: the next index is 1 minus this one.
    int shownIndex_ = 0;
};

class KSTDCharacterHeadPolygon : public hl::Component {
public:
    void Create();
    void SetMesh(const std::string& fbxName);
    void Hide();
    void RestartMeshAni();
    void StartHomeBeginState();
    void StartPlayBeginState();
    void StartPlayDeadBeginState();
    void Jump(float directionX);

    hl::MeshRenderer* renderer = nullptr;
    std::vector<std::shared_ptr<hl::Mesh>> arrMesh;
    // The angles read at the start of the latest Jump; x and z are reused in the turn's target.
    hl::Vector3 vec3LocalEulerAngles{0, 0, 0};
    // Degrees per second: a half turn from left to right takes one second.
    static constexpr float RotateAngleSpeed = 180.0f;
    float rotDuration = 0;
    hl::Ease jumpTweenType = hl::Ease::Linear;

private:
    hl::Routine EnuMeshAni();
};

class KSTDCharacterJumpPS : public hl::Component {
public:
    void Create();
    void Play();

    hl::ParticleSystem* thisPS = nullptr;
    std::vector<hl::ParticleSystem*> arrChildPS;
    // The number of child systems to play, after capping; -1 means that no burst is due.
    int playCount = 0;
    int index = 0;
};

class KSTDCharacterJumpEffect : public hl::Component {
public:
    void Create();
    void Play(float velocityX, float velocityY);

    hl::Vector3 vec3LookAt{0, 1, 0};
    // Used in turn through nextPSIndex. The size of 5 is matched by a literal 4 in Play, so change
    // both together.
    std::array<KSTDCharacterJumpPS*, 5> arrPS{};
    int nextPSIndex = 0;
};

class KSTDCharacter : public hl::Component {
public:
    void Bind(hl::FieldBinder& f) override;
    void Create();
    void SetHeadCubeTexture(const std::vector<std::shared_ptr<hl::Texture2D>>& arrTexture, int characterType);
    void SetHeadPolygonMesh(const std::string& fbxName, int characterType);
    void SetTailTexture(std::shared_ptr<hl::Texture2D> texture);

    void OnBeganHideSplash();
    void StartHomeBeginState();
    void StartPlayBeginState();
    void StartPlayDeadBeginState();
    void StartPlayEndState();
    void StartResultBeginState();
    void TapLeft();
    void TapRight();

    float GetPosX() const;
    float GetPosY() const;
    hl::Vector3 GetPos() const;

    void OnTriggerEnter2D(hl::Collider2D& other) override;
    void OnCollisionEnter2D(const hl::Collision2D& collision) override;
    void FinishPlayEffect();

    hl::Rigidbody2D* rigidbody2D = nullptr;
    hl::Collider2D* collider2D = nullptr;
    // Set together with the head by SetHeadCubeTexture and SetHeadPolygonMesh; changing it alone
    // would send state calls to the hidden head.
    int characterType = 1;
    KSTDCharacterHeadCube* headCube = nullptr;
    KSTDCharacterHeadPolygon* headPolygon = nullptr;
    hl::TrailRenderer* trailRenderer = nullptr;
    std::shared_ptr<hl::Material> trailMaterial;
    float initTrailWidthMultiplier = 1;
    float playTrailTime = 0.5f;
    // The latest sampled height, refreshed every 0.1 s during play, and the place where a continue
    // puts the character.
    float heighstPosY = 0;
    hl::Vector3 vec3InitPos{0, 0.5f, 0};
    hl::Vector3 vec3InitEulerAngles{0, 0, 0};
    hl::Vector2 vec2RigidbodyVelocity{0, 0};
    // Multiplied by the jump direction, so the negative sign gives a right jump negative torque
    // and a left jump positive torque.
    static constexpr float TorqueForce = -1.0f;
    int jumpCount = 0;
    KSTDPS* tailPS = nullptr;
    KSTDCharacterJumpEffect* jumpEffect = nullptr;
    hl::ParticleSystem* deadEffectPS = nullptr;
    hl::ParticleSystem* wallCollisionPS = nullptr;
    hl::Transform* wallCollisionPSTrans = nullptr;
    // Back to -1 once a fresh run has cancelled it.
    int growTweenId_ = -1;  // the grow-in from scale 0, while it runs

    // Horizontal jump speed and lift: a jump rises 4 units and peaks after 0.4 s under gravity 50.
    static constexpr float JumpSpeedX = 8.0f;
    // The character is back at its starting height after 0.8 s, having moved 8 * 0.8 = 6.4 units
    // sideways if no wall, tap or damping intervenes.
    static constexpr float JumpSpeedY = 20.0f;

private:
    void InitTrans();
    void GrowIn();
    void Jump(float directionX);
    void SetScore(std::int64_t score, bool withAni);
    hl::Routine EnuUpdate();
    bool isMonster() const;
};

}  // namespace game
