/*
 * Splits the play view into components that share a few values. KSTDCamContainer holds the
 * settings for following a height and points to the dead line and the skybox, while KSTDCamera
 * holds the engine camera and a target transform and reports heights. Both are singletons reached
 * through Instance, which the coin code tests for null before it asks for GetBottomPosY to learn
 * that a coin has dropped out of view.
 */
#pragma once
// The camera rig that follows the character, the dead line, the sky and the background records.
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/tween.h"
#include "world/ks_background_manager.h"

namespace game {

class KSTDDeadLine : public hl::Component {
public:
    void Create(float distanceFromCamera, float fieldOfView);
    void Show();
    void Hide();
    // Read-only from outside, so the flag can change only through this class's own code.
    bool isShown() const { return isShown_; }

    float showLocalPosY = 0;
    float hideLocalPosY = 0;
    hl::Vector3 vec3LocalPos{0, 0, 0};

private:
    bool isShown_ = false;
};

class KSTDSkybox : public hl::Component {
public:
    void Create(float distanceFromCamera, float fieldOfView, float aspect);
    void SetColor(const KSBackgroundData& bgData);
    std::shared_ptr<hl::Material> mat;
};

class KSTDCamera : public hl::SingletonComponent<KSTDCamera> {
public:
    void Create();
    float GetPosY() const;
    float GetBottomPosY() const;
    void StartPlayBeginState();
    void StartResultEndState();
    void UpdatePlay();

    hl::Camera* camera = nullptr;
    hl::Transform* targetTrans = nullptr;
    hl::Vector3 vec3LocalPos{0, 0, 0};
    float TargetFollowRatioX = 0;
    static inline float CamScreenHeightAtZero = 20;
    // 11.25 / 20 = 0.5625, a 9:16 portrait view; both values are mutable and shared program-wide.
    static inline float CamScreenWidthAtZero = 11.25f;
};

class KSTDCamContainer : public hl::SingletonComponent<KSTDCamContainer> {
public:
    void Create();
    void StartPlayBeginState();
    void StartResultEndState();
    void SetBgData(const KSBackgroundData& bgData);
    void Update() override;

    static constexpr float HomePosY = 2.5f;
    // The 2.5 repeats HomePosY by hand, so change the two together.
    hl::Vector3 vec3Pos{0, 2.5f, 0};
    float followTargetPosY = 0;
    float distanceFromTarget = 0;
    float MaxFastFollowThresholdY = 5;
    float MinFastFollowThresholdY = 0;
    float smoothFollowVelocityY = 0;
    static constexpr float SlowSmoothFollowTime = 1.0f;
    KSTDDeadLine* deadLine = nullptr;
    float DeadLineDistance = -7;
    float deadLineShowPosY = 7.5f;
    KSTDSkybox* skybox = nullptr;
};

}  // namespace game
