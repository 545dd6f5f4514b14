/*
 * Builds the render test scene and its larger benchmark variant. The loaders are registered first,
 * the spark material gets its drawn texture, the scene is loaded, and then the walls are hung on
 * two trunks found in it by path. The benchmark runs those same steps before adding cubes and a
 * particle system. Both builders return false on failure, and whatever was loaded by then stays.
 */
#include "runtime/desktop/test_scene.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/engine/render.h"

namespace hl {

namespace {

// Spins its object and, with an orbit, moves it along a figure of eight about where it started.
class RenderTestMotion : public Component {
public:
    Vector3 spin{0, 0, 0};     // degrees per second
    Vector2 orbit{0, 0};       // half extents of the figure
    float orbitSpeed = 1.0f;   // radians per second
    void Bind(FieldBinder& f) override {
        f("spin", spin);
        f("orbit", orbit);
        f("orbitSpeed", orbitSpeed);
    }
    // The figure is drawn around the position found here, so Update must not run first: centre_
    // would still be the origin.
    void Start() override { centre_ = transform().localPosition(); }
    void Update() override {
        const float t = Time::time();
        // Spin adds to the current angles frame by frame, while the orbit below is worked out
        // afresh from the clock, so its rounding does not build up.
        if (spin != Vector3(0)) transform().SetLocalEulerAngles(transform().localEulerAngles() + spin * Time::deltaTime());
        if (orbit != Vector2(0)) {
            // The vertical sine runs twice as fast as the sideways one: at a = 90 degrees x is at
            // its full extent and y is back at 0.
            const float a = t * orbitSpeed;
            transform().SetLocalPosition(centre_ + Vector3(std::sin(a) * orbit.x, std::sin(2 * a) * orbit.y, 0));
        }
    }

private:
    Vector3 centre_{0, 0, 0};
};
HL_REGISTER_COMPONENT(RenderTestMotion);

constexpr int RowsPerSide = 17;
constexpr int BlocksPerRow = 5;

// Five depth materials from the near wall's, fading towards the far look as the game's walls do.
void MakeDepthMaterials(const std::shared_ptr<Material>& wall, std::shared_ptr<Material> out[BlocksPerRow]) {
    const Color farTop{0.1254902f, 0.5019608f, 1, 1}, farBottom{1, 1, 1, 1};
    for (int k = 0; k < BlocksPerRow; ++k) {
        // Runs 0.6, 0.7, 0.8, 0.9, 1.0, so even the nearest blocks are past halfway and the last
        // ones take the far values entirely.
        const float f = (k + 1) * 0.5f / BlocksPerRow + 0.5f;
        // A copy for each depth: the next pass still reads the near values from wall, which must
        // stay as loaded.
        auto m = std::make_shared<Material>(*wall);
        m->SetColor("_EmissionColor", Lerp(wall->GetColor("_EmissionColor"), farTop, f));
        m->SetColor("_HeightFogColor", Lerp(wall->GetColor("_HeightFogColor"), farBottom, f));
        m->SetFloat("_Metallic", Mathf::Lerp(wall->GetFloat("_Metallic"), 0.5f, f));
        out[k] = m;
    }
}

void BuildWall(Transform& trunk, const std::shared_ptr<Material> materials[BlocksPerRow], float seed) {
    auto cube = MeshRenderer::BuiltinMesh("Cube");
    for (int i = 0; i < RowsPerSide; ++i) {
        const float y = -29.5f + 4.0f * (i + 1);
        GameObject* row = GameObject::Create("Row " + std::to_string(i), &trunk);
        row->transform().SetLocalPosition({0, y, 0});
        for (int j = 0; j < BlocksPerRow; ++j) {
            GameObject* block = GameObject::Create("Block " + std::to_string(j), &row->transform());
            // Deeper blocks get a longer wave (a half period of 25.5 units for j = 0, 59.5 for j =
            // 4) and seed shifts the phase, so the depths and the two walls do not bulge in step.
            // The bulge moves a block by up to 1.5 units.
            const float cycle = (0.5f * j + 1.5f) * RowsPerSide;
            const float bump = std::sin((y - seed * (j + 1)) * Mathf::PI / cycle);
            block->transform().SetLocalPosition({2.0f * j + 0.5f + bump * 1.5f, 0, (j + 2) * 1.3f * 4.0f});
            block->transform().SetLocalScale({20, 4, 4});
            auto* r = block->AddComponent<MeshRenderer>();
            r->mesh = cube;
            r->sharedMaterial = materials[j];
        }
    }
}

bool BuildWalls() {
    auto wall = Resources::Load<Material>("Materials/RenderTest/Wall");
    GameObject* left = GameObject::Find("Block Trunk/Left");
    GameObject* right = GameObject::Find("Block Trunk/Right");
    if (!wall || !left || !right) {
        LogWarning("The render test scene lacks its wall material or trunks; no walls.");
        return false;
    }
    std::shared_ptr<Material> materials[BlocksPerRow];
    MakeDepthMaterials(wall, materials);
    BuildWall(left->transform(), materials, 3.0f);
    BuildWall(right->transform(), materials, 7.0f);
    return true;
}

// A soft round spark, so particles are not hard squares.
std::shared_ptr<Texture2D> SoftDot() {
    static std::shared_ptr<Texture2D> tex;
    if (tex) return tex;
    constexpr int N = 32;
    tex = std::make_shared<Texture2D>(N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float dx = (x + 0.5f) / N * 2 - 1, dy = (y + 0.5f) / N * 2 - 1;
            // Strongest at the centre and 0 from the inscribed circle outwards; the squaring below
            // thins the rim, so halfway out alpha is 0.25 * 255 = 63.
            const float a = Mathf::Clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
            std::uint8_t* p = &tex->pixels[(static_cast<std::size_t>(y) * N + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(a * a * 255);
        }
    return tex;
}

}  // namespace

bool BuildRenderTestScene() {
    RegisterRenderLoaders();
    if (auto spark = Resources::Load<Material>("Materials/RenderTest/Spark")) spark->SetMainTexture(SoftDot());
    if (!Scene::LoadAdditive("RenderTest")) return false;
    return BuildWalls();
}

bool BuildRenderBenchScene(int cubes) {
    if (!BuildRenderTestScene()) return false;
    // The scene's own cubes stay; the rest fill a grid in the shaft.
    GameObject* root = GameObject::Find("Cubes");
    auto cube = MeshRenderer::BuiltinMesh("Cube");
    auto dark = Resources::Load<Material>("Materials/RenderTest/Cube");
    auto face = Resources::Load<Material>("Materials/RenderTest/CubeFace");
    // New cubes carry on from the children already there, so a count at or below that adds none.
    // Without a root they start at 0 and have no parent.
    const int existing = root ? root->transform().childCount() : 0;
    for (int i = existing; i < cubes; ++i) {
        GameObject* go = GameObject::Create("Cube " + std::to_string(i), root ? &root->transform() : nullptr);
        // Ten to a row: i = 23 gives column 3, row 2, so x = -3, y = -11.6 and z = 4.
        const int col = i % 10, row = i / 10;
        go->transform().SetLocalPosition({-9.0f + col * 2.0f, -14.0f + row * 1.2f, 2.0f + (i % 3)});
        go->transform().SetLocalEulerAngles({static_cast<float>(i * 7 % 90), static_cast<float>(i * 13 % 90), 0});
        go->transform().SetLocalScale({0.9f, 0.9f, 0.9f});
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = cube;
        r->sharedMaterial = (i % 2) ? dark : face;
    }
    // A third particle system beside the scene's burst and its ring.
    for (float x : {4.0f}) {
        GameObject* burst = GameObject::Create("Bench Burst");
        burst->transform().SetPosition({x, 2, -2});
        auto* ps = burst->AddComponent<ParticleSystem>();
        ps->sharedMaterial = Resources::Load<Material>("Materials/RenderTest/Spark");
        ps->main.duration = 1.0f;
        ps->main.startLifetime = 1.0f;
        ps->main.startSize = 0.4f;
        ps->main.maxParticles = 200;
        ps->emission.rateOverTime = 60;
        ps->emission.bursts = {{0, 30}};
        ps->shape.shapeType = ParticleSystem::ShapeType::Sphere;
    }
    return true;
}

}  // namespace hl
