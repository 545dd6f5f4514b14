/*
 * Builds the two block walls of an endless shaft and keeps them around the climbing camera by
 * reusing a fixed set of rows. Each side holds a ring of rows: when the camera has risen far
 * enough, the lowest row is placed above the highest and the index of the bottom row moves on by
 * one. Both sides share that index and the depth materials, which have to exist before the rows
 * are built. The home state lays out the rows, the play state then starts a timed routine that
 * moves the collision and recycles rows, and a per-frame update moves the fog band.
 */
#include "world/ks_td_wall.h"

#include <cmath>

#include "world/ks_background_manager.h"
#include "world/ks_td_camera.h"
#include "world/ks_td_container.h"

namespace game {

// ---- one row ----

void KSTDWallBlockLine::Create(hl::GameObject* blockPref, KSTDWallContainer& walls) {
    for (int j = 0; j < BlockCount; ++j) {
        hl::GameObject* block = blockPref ? hl::GameObject::Instantiate(*blockPref, &transform())
                                          : hl::GameObject::Create("Block", &transform());
        // The container hides the templates before they are copied here, so each copy is switched
        // on explicitly.
        block->SetActive(true);
        hl::Transform& t = block->transform();
        // The column number sets the depth: column 0 sits 2 steps back, column 4 sits 6. Batch
        // later changes only x, so this z stays for the block's lifetime.
        t.SetLocalPosition({0, 0, (j + 2) * DistanceMultiplyZ * DefaultBlockScaleYZ});
        t.SetLocalScale({BlockScaleX, DefaultBlockScaleYZ, DefaultBlockScaleYZ});
        block->ForEachInHierarchy([&](hl::GameObject& go) {
            // Column j uses material j in every row and on both sides, so one change to a material
            // recolours a whole depth layer.
            if (auto* r = go.GetComponent<hl::MeshRenderer>()) r->sharedMaterial = walls.arrBlockMat()[static_cast<std::size_t>(j)];
        });
        arrBlockTrans[static_cast<std::size_t>(j)] = &t;
    }
}

void KSTDWallBlockLine::Batch(hl::Vector3 vec3LocalPos, const std::array<float, 5>& arrAddPosX) {
    // The fifth block may still be sliding from StartClosingAni. Without the cancel, that tween
    // would go on writing x after the row has been moved.
    if (arrBlockTrans[4]) hl::Tween::Cancel(arrBlockTrans[4]->gameObject());
    transform().SetLocalPosition(vec3LocalPos);
    for (blockIndex = 0; blockIndex < BlockCount; ++blockIndex) {
        hl::Transform* t = arrBlockTrans[static_cast<std::size_t>(blockIndex)];
        if (!t) continue;
        vec3BlockLocalPos = t->localPosition();
        // Columns stand 2 apart, pushed by the curve value times a fresh random factor. Column 3
        // with a curve value of 0.5 and a factor of 1.5 gets 6 + 0.5 + 0.75 = 7.25. The factor is
        // drawn per block, so neighbouring rows don't follow the curve exactly.
        vec3BlockLocalPos.x = 2.0f * blockIndex + 0.5f + arrAddPosX[static_cast<std::size_t>(blockIndex)] * hl::Random::Range(1.0f, 2.0f);
        t->SetLocalPosition(vec3BlockLocalPos);
    }
}

void KSTDWallBlockLine::StartClosingAni(float direction) {
    if (arrBlockTrans[4])
        hl::Tween::MoveX(arrBlockTrans[4]->gameObject(), direction * 10.0f, 2.0f).SetEase(hl::Ease::InOutQuad);
}

// ---- one side ----

void KSTDWallBlockContainer::Create(hl::GameObject* blockLinePref, hl::GameObject* blockPref, float dir,
                                    KSTDWallContainer& walls) {
    // The sign is -1 for the left wall and 1 for the right. It places the side here and later
    // gives StartClosingAni its target.
    direction = dir;
    hl::Vector3 p = transform().localPosition();
    transform().SetLocalPosition({direction * KSTDContainer::GoundWidth, p.y, p.z});
    for (int i = 0; i < BlockLineCount; ++i) {
        hl::GameObject* row = blockLinePref ? hl::GameObject::Instantiate(*blockLinePref, &transform())
                                            : hl::GameObject::Create("Block Line", &transform());
        row->SetActive(true);
        auto* line = row->GetComponent<KSTDWallBlockLine>();
        if (!line) line = row->AddComponent<KSTDWallBlockLine>();
        line->Create(blockPref, walls);
        arrBlockLine[static_cast<std::size_t>(i)] = line;
    }
}

// A sine over height whose sign flips every arrCurveCycle units, so a full wave is twice that
// long. With a cycle of 17 and a start of 0, height 8.5 gives 1 and height 25.5 gives -1.
float KSTDWallBlockContainer::Curve(int j, float y) const {
    const auto k = static_cast<std::size_t>(j);
    return std::sin((y - arrCurveStartPosY[k]) * hl::Mathf::PI / arrCurveCycle[k]);
}

void KSTDWallBlockContainer::StartHomeBeginState() {
    for (std::size_t j = 0; j < 5; ++j) {
        // Deeper columns get longer waves: 17 to 34 for column 0, 51 to 68 for column 4. The value
        // can't reach zero, which matters because Curve divides by it.
        arrCurveCycle[j] = (0.5f * static_cast<float>(j) + hl::Random::Range(1.0f, 2.0f)) * 17.0f;
        arrCurveStartPosY[j] = hl::Random::Range(0.0f, arrCurveCycle[j]);
    }
    for (int i = 0; i < BlockLineCount; ++i) {
        // Row 0 is the lowest at -25.5, row 1 is at -21.5, and so on. The spacing of 4 has to
        // match the step and the 0.25 factor in UpdateBlockPos.
        const float y = -29.5f + 4.0f * static_cast<float>(i + 1);
        for (int j = 0; j < 5; ++j) arrAddPosX[static_cast<std::size_t>(j)] = Curve(j, y);
        arrBlockLine[static_cast<std::size_t>(i)]->Batch({0, y, 0}, arrAddPosX);
    }
}

void KSTDWallBlockContainer::MoveBottomBlockLine(int lineIndex, hl::Vector3 pos) {
    for (int j = 0; j < 5; ++j) arrAddPosX[static_cast<std::size_t>(j)] = Curve(j, pos.y);
    arrBlockLine[static_cast<std::size_t>(lineIndex)]->Batch(pos, arrAddPosX);
    // Once lineIndex has gone to the top, the row after it is the lowest, so this one is third
    // from the bottom. Its slide is cancelled by Batch if the row is recycled before it ends.
    arrBlockLine[static_cast<std::size_t>((lineIndex + 3) % BlockLineCount)]->StartClosingAni(direction);
}

float KSTDWallBlockContainer::GetBlockLinePosY(int lineIndex) const {
    // The double modulo also wraps negative indices: -1 gives the last row, where a plain % would
    // stay negative.
    const auto* line = arrBlockLine[static_cast<std::size_t>(((lineIndex % BlockLineCount) + BlockLineCount) % BlockLineCount)];
    return line ? line->transform().position().y : 0.0f;
}

// ---- both sides ----

void KSTDWallContainer::Bind(hl::FieldBinder& f) {
    f("blockLinePref", blockLinePref);
    f("blockPref", blockPref);
    f("wallMat", wallMat);
}

void KSTDWallContainer::Create() {
    if (!wallMat) wallMat = std::make_shared<hl::Material>("Standard");
    // Each layer gets its own copy so SetBgData can shade it separately. This has to come before
    // the sides are created, since their blocks take these pointers.
    for (auto& m : arrBlockMat_) m = std::make_shared<hl::Material>(*wallMat);
    collTrans = transform().Find("Collision");
    if (collTrans) {
        collisionRigidbody2D = collTrans->gameObject().GetComponent<hl::Rigidbody2D>();
        const float w = KSTDContainer::GoundWidth;
        if (hl::Transform* l = collTrans->Find("Left")) l->SetLocalPosition({-w, 0, 0});
        if (hl::Transform* r = collTrans->Find("Right")) r->SetLocalPosition({w, 0, 0});
    } else {
        hl::LogWarning("The walls have no \"Collision\"; the character will leave the shaft.");
    }
    // The row and block templates are only copied; they stay hidden.
    if (blockLinePref) blockLinePref->SetActive(false);
    if (blockPref) blockPref->SetActive(false);
    if (hl::Transform* trunk = transform().Find("Block Trunk")) {
        if (hl::Transform* l = trunk->Find("Left")) {
            blockContainerLeft = l->gameObject().GetComponent<KSTDWallBlockContainer>();
            if (!blockContainerLeft) blockContainerLeft = l->gameObject().AddComponent<KSTDWallBlockContainer>();
            blockContainerLeft->Create(blockLinePref, blockPref, -1, *this);
        }
        if (hl::Transform* r = trunk->Find("Right")) {
            blockContainerRight = r->gameObject().GetComponent<KSTDWallBlockContainer>();
            if (!blockContainerRight) blockContainerRight = r->gameObject().AddComponent<KSTDWallBlockContainer>();
            blockContainerRight->Create(blockLinePref, blockPref, 1, *this);
        }
    }
}

void KSTDWallContainer::StartHomeBeginState() {
    if (blockContainerLeft) blockContainerLeft->StartHomeBeginState();
    if (blockContainerRight) blockContainerRight->StartHomeBeginState();
    blockLineFloor = 0;
    // The rows were just laid out from the bottom up, so row 0 is the lowest again.
    bottomBlockLineIndex = 0;
    if (collTrans) collTrans->SetPosition({0, 2.5f, 0});
    UpdateBlockPos();
}

void KSTDWallContainer::StartPlayBeginState() {
    if (!blockContainerLeft) return;
    // In the ring, the row before the bottom one is the highest. Adding the count first keeps the
    // result from being negative when the bottom index is 0.
    const int top = (bottomBlockLineIndex - 1 + KSTDWallBlockContainer::BlockLineCount) % KSTDWallBlockContainer::BlockLineCount;
    vec3TopBlockLineLocalPos = {0, blockContainerLeft->arrBlockLine[static_cast<std::size_t>(top)]->transform().localPosition().y, 0};
    bottomBlockLinePosY = blockContainerLeft->GetBlockLinePosY(bottomBlockLineIndex);
    // Stopping first keeps a repeated start from leaving two routines that both recycle rows.
    StopRoutine("EnuUpdatePos");
    StartRoutine(EnuUpdatePos(), "EnuUpdatePos");
}

void KSTDWallContainer::StartPlayEndState() { StopRoutine("EnuUpdatePos"); }

hl::Routine KSTDWallContainer::EnuUpdatePos() {
    while (true) {
        co_await hl::WaitForSeconds(0.2f);
        // The order matters: this call also refreshes camPosY, which UpdateBlockPos reads next.
        // Update can't be relied on for that, as it returns early when nothing is drawn.
        UpdateCollisionPos();
        UpdateBlockPos();
    }
}

void KSTDWallContainer::UpdateCollisionPos() {
    camPosY = KSTDCamera::Instance ? KSTDCamera::Instance->GetPosY() : camPosY;
    vec2CollisionPos = {0, camPosY};
    if (collisionRigidbody2D) collisionRigidbody2D->MovePosition(vec2CollisionPos);
    else if (collTrans) collTrans->SetPosition({0, camPosY, 0});
}

void KSTDWallContainer::UpdateBlockPos() {
    if (!blockContainerLeft || !blockContainerRight) return;
    // Counts the whole rows that have dropped below the kept range. If the limit is 9 units above
    // the bottom row, 9 * 0.25 = 2.25 gives 2. A camera moving down gives zero or less, so rows
    // are only ever moved upwards.
    floorDiff = static_cast<int>((camPosY - CamToBottomFloorDistance - bottomBlockLinePosY) * 0.25f);
    if (floorDiff <= 0) return;
    blockLineFloor += floorDiff;
    for (int i = 0; i < floorDiff; ++i) {
        vec3TopBlockLineLocalPos.y += 4.0f;
        blockContainerLeft->MoveBottomBlockLine(bottomBlockLineIndex, vec3TopBlockLineLocalPos);
        blockContainerRight->MoveBottomBlockLine(bottomBlockLineIndex, vec3TopBlockLineLocalPos);
        // The row just moved is now the top one, so the next in the ring becomes the lowest. A
        // rise larger than the whole stack simply goes round the ring again.
        bottomBlockLineIndex = (bottomBlockLineIndex + 1) % KSTDWallBlockContainer::BlockLineCount;
    }
    bottomBlockLinePosY = blockContainerLeft->GetBlockLinePosY(bottomBlockLineIndex);
}

void KSTDWallContainer::ApplyHeightFog() {
    // The band is centred on the camera: at height 10 with a distance of 40 it runs from -10 to
    // 30.
    heightFogStart = camPosY - heightFogDistance / 2;
    heightFogEnd = heightFogStart + heightFogDistance;
    if (wallMat) {
        wallMat->SetFloat("_HeightFogStart", heightFogStart);
        wallMat->SetFloat("_HeightFogEnd", heightFogEnd);
    }
    for (heightFogUpdateMatIndex = 0; heightFogUpdateMatIndex < 5; ++heightFogUpdateMatIndex) {
        auto& m = arrBlockMat_[static_cast<std::size_t>(heightFogUpdateMatIndex)];
        if (!m) continue;
        m->SetFloat("_HeightFogStart", heightFogStart);
        m->SetFloat("_HeightFogEnd", heightFogEnd);
    }
}

void KSTDWallContainer::Update() {
    // The fog band only colours the walls' materials.
    if (!KSTDCamera::Instance || !arrBlockMat_[0] || hl::Application::nothingDrawn()) return;
    camPosY = KSTDCamera::Instance->GetPosY();
    if (camPosY == lastFogCamY_) return;  // nothing moved: the materials already hold this band
    lastFogCamY_ = camPosY;
    ApplyHeightFog();
}

void KSTDWallContainer::SetBgData(const KSBackgroundData& bg) {
    heightFogDistance = bg.wallHeightFogDist;
    if (KSTDCamera::Instance) camPosY = KSTDCamera::Instance->GetPosY();
    if (wallMat) {
        wallMat->SetColor("_Color", bg.wallColor);
        wallMat->SetFloat("_Glossiness", bg.wallNearSmooth);
        wallMat->SetFloat("_Metallic", bg.wallNearMetal);
        wallMat->SetColor("_EmissionColor", bg.wallNearTop);
        wallMat->EnableKeyword("_EMISSION");
        wallMat->SetColor("_HeightFogColor", bg.wallNearBtm);
    }
    auto texture = hl::Resources::Load<hl::Texture2D>(bg.wallTexPath);
    if (!texture) texture = hl::Resources::Load<hl::Texture2D>("Textures/Block/white");
    for (int k = 0; k < 5; ++k) {
        auto& m = arrBlockMat_[static_cast<std::size_t>(k)];
        if (!m) continue;
        // Gives 0.6, 0.7, 0.8, 0.9 and 1.0 for the five layers, so the deepest has the pure far
        // values and even the nearest is past halfway. The plain near values go to wallMat.
        const float f = static_cast<float>(k + 1) * 0.5f / 5.0f + 0.5f;
        m->SetColor("_Color", bg.wallColor);
        m->SetFloat("_Glossiness", hl::Mathf::Lerp(bg.wallNearSmooth, bg.wallFarSmooth, f));
        m->SetFloat("_Metallic", hl::Mathf::Lerp(bg.wallNearMetal, bg.wallFarMetal, f));
        m->SetColor("_EmissionColor", hl::Lerp(bg.wallNearTop, bg.wallFarTop, f));
        m->EnableKeyword("_EMISSION");
        m->SetColor("_HeightFogColor", hl::Lerp(bg.wallNearBtm, bg.wallFarBtm, f));
        m->SetMainTexture(texture);
    }
    // Applied directly because Update skips the fog while the camera stands still, and the new
    // distance and colours would otherwise wait for its next move.
    ApplyHeightFog();
}

HL_REGISTER_COMPONENT(KSTDWallContainer);
HL_REGISTER_COMPONENT(KSTDWallBlockContainer);
HL_REGISTER_COMPONENT(KSTDWallBlockLine);

}  // namespace game
