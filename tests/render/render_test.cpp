// Materials, particles, trails, cameras, render textures, SDL input mapping and offscreen rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <stb_image.h>

#include "engine/core/platform_state.h"
#include "platform/engine.h"
#include "platform/engine/render.h"
#include "runtime/desktop/offscreen.h"
#include "runtime/desktop/sdl_input.h"
#include "runtime/desktop/test_scene.h"

using namespace hl;

namespace {

// Most tests here build an Engine, create game objects in its scene, set public fields and then
// advance time with engine.Frame at a fixed 1/60 s step, so expected counts can be worked out by
// hand. Others hand data straight to a class, such as JSON to Material or an SDL_Event to
// SdlInputMapper, and check what comes back. The screen size, Camera::targetTexture and
// RenderTexture::active outlive a single call, so tests that depend on the screen size set it
// first, and pointers to local textures are cleared before those textures go away.
MeshRenderer* AddCube(const std::string& name, std::shared_ptr<Material> material) {
    GameObject* go = GameObject::Create(name);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = MeshRenderer::BuiltinMesh("Cube");
    r->sharedMaterial = std::move(material);
    return r;
}

// ---- materials ----

TEST(RenderMaterial, SharedChangeReachesEveryUserAndOwnCopyIsolates) {
    Engine engine;
    RegisterRenderLoaders();
    RegisterRenderLoaders();  // a second registration is harmless
    auto shared = Resources::Load<Material>("Materials/RenderTest/Cube");
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->shader(), "Standard");
    MeshRenderer* a = AddCube("A", shared);
    // B loads the path again while A and C reuse the first pointer, so the equality below tests
    // the resource cache and not merely a copied pointer.
    MeshRenderer* b = AddCube("B", Resources::Load<Material>("Materials/RenderTest/Cube"));
    MeshRenderer* c = AddCube("C", shared);
    ASSERT_EQ(a->sharedMaterial, b->sharedMaterial);  // loading by path gives the one shared material

    a->sharedMaterial->SetColor("_Color", Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(b->sharedMaterial->GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(c->sharedMaterial->GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, 1));

    // material(): the first call makes a private copy with the same properties; later calls reuse it.
    Material* own = c->material();
    EXPECT_EQ(own, c->material());
    EXPECT_NE(own, shared.get());
    // The copy is made after the colour change, so it has to carry the changed colour and not the
    // one from the data file.
    EXPECT_EQ(own->GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_FLOAT_EQ(own->GetFloat("_Glossiness"), shared->GetFloat("_Glossiness"));
    own->SetColor("_Color", Color::Black());
    own->EnableKeyword("_EMISSION");
    EXPECT_EQ(shared->GetColor("_Color"), Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION"));
    // And later shared changes no longer reach the copy.
    shared->SetFloat("_Metallic", 0.9f);
    // The copy keeps the value it took earlier, so this check means something only while the data
    // file's own _Metallic is not 0.9.
    EXPECT_NE(own->GetFloat("_Metallic"), 0.9f);
    EXPECT_FLOAT_EQ(b->sharedMaterial->GetFloat("_Metallic"), 0.9f);
}

// One JSON object mixes good and malformed entries: a bad entry is dropped by itself and must not
// spoil its neighbours or the whole material.
TEST(RenderMaterial, DataFileBindsAndBadEntriesFallBack) {
    Engine engine;
    auto m = Material::FromJson(nlohmann::json::parse(R"({
        "shader": "Sky/Gradient", "colors": {"_Color": [1, 0, 0], "_Color2": "blue", "_Tint": {"r": 0.5}},
        "floats": {"_HeightFogStart": 3, "_Bad": "x"}, "textures": {"_MainTex": "Textures/Nope"},
        "keywords": ["_EMISSION", 4]})"),
                                "test");
    EXPECT_EQ(m->shader(), "Sky/Gradient");
    // The JSON gives no queue, so the sky queue has to follow from the shader.
    EXPECT_EQ(m->renderQueue(), Material::QueueSky);
    EXPECT_EQ(m->GetColor("_Color"), Color(1, 0, 0, 1));
    EXPECT_EQ(m->GetColor("_Color2"), Color::White());  // unset: the default
    // Missing colour channels become 0 but a missing alpha becomes 1, so {"r": 0.5} reads as (0.5,
    // 0, 0, 1).
    EXPECT_EQ(m->GetColor("_Tint"), Color(0.5f, 0, 0, 1));
    EXPECT_FLOAT_EQ(m->GetFloat("_HeightFogStart"), 3);
    // A float given as text is left out altogether and not stored as 0, which only HasProperty can
    // tell apart.
    EXPECT_FALSE(m->HasProperty("_Bad"));
    EXPECT_EQ(m->GetTexture("_MainTex"), nullptr);
    EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
    // Not an object at all: a default material, not a crash.
    EXPECT_EQ(Material::FromJson(nlohmann::json::array(), "test")->shader(), "Standard");
    const std::uint32_t before = m->revision;
    m->DisableKeyword("_EMISSION");
    EXPECT_FALSE(m->IsKeywordEnabled("_EMISSION"));
    // A keyword change must raise the revision; the size of the step is left open.
    EXPECT_GT(m->revision, before);
}

TEST(RenderMaterial, SceneDataBindsRenderersCamerasAndParticles) {
    Engine engine;
    ASSERT_TRUE(BuildRenderTestScene());
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->gameObject().name(), "Main Camera");
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60);
    auto* sky = GameObject::Find("Main Camera/Skybox")->GetComponent<MeshRenderer>();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->mesh, MeshRenderer::BuiltinMesh("Quad"));
    EXPECT_EQ(sky->sharedMaterial->shader(), "Sky/Gradient");
    auto* burst = GameObject::Find("Burst")->GetComponent<ParticleSystem>();
    ASSERT_NE(burst, nullptr);
    // The two ends must differ, or a random pick between them would give one colour every time.
    EXPECT_FALSE(burst->main.startColor.min == burst->main.startColor.max);
    EXPECT_TRUE(burst->main.startColor.randomBetweenTwo);
    EXPECT_EQ(burst->emission.bursts.size(), 2u);
    EXPECT_EQ(burst->main.simulationSpace, ParticleSystem::SimulationSpace::World);
    // 17 rows of 5 blocks a side, sharing five depth materials.
    std::vector<MeshRenderer*> blocks;
    GameObject::Find("Block Trunk")->GetComponentsInChildren(blocks);
    EXPECT_EQ(blocks.size(), 2u * 17 * 5);
    std::vector<Material*> mats;
    // Collects distinct materials by address, so blocks that held equal but separate copies would
    // push the count past five.
    for (auto* r : blocks)
        if (std::find(mats.begin(), mats.end(), r->sharedMaterial.get()) == mats.end()) mats.push_back(r->sharedMaterial.get());
    EXPECT_EQ(mats.size(), 5u);
}

// ---- particles ----

ParticleSystem* AddSystem(const std::string& name, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->Stop(false, true);  // start from a clean, stopped system whatever playOnAwake did
    // With no rate of its own, the system emits only what a test asks for through a rate, a burst
    // or Emit.
    ps->emission.rateOverTime = 0;
    return ps;
}

// Adding 0.5 rounds to the nearest whole frame, so a product just under a whole number is not cut
// down by one: 0.4 s gives 24 frames and 0.9 s gives 54.
void RunFor(Engine& engine, float seconds) {
    const int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) engine.Frame(1.0 / 60);
}

TEST(RenderParticles, MaxParticlesCapsEmission) {
    Engine engine;
    ParticleSystem* ps = AddSystem("PS");
    ps->main.maxParticles = 25;
    // Ten seconds outlasts the 60 frames run below, so no particle dies and makes room under the
    // cap.
    ps->main.startLifetime = 10;
    ps->emission.rateOverTime = 1000;
    // A burst is a time and a count: 100 particles at time 0 are four times the cap before the
    // rate adds anything.
    ps->emission.bursts = {{0, 100}};
    ps->Play();
    int most = 0;
    for (int i = 0; i < 60; ++i) {
        engine.Frame(1.0 / 60);
        // Keeping the highest count over all frames also catches a cap that is overshot for one
        // frame and then trimmed.
        most = std::max(most, ps->particleCount());
    }
    EXPECT_EQ(most, 25);
    ps->Emit(10);  // explicit emission obeys the cap too
    EXPECT_EQ(ps->particleCount(), 25);
}

TEST(RenderParticles, NonLoopingStopsAfterDurationAndParticlesDieOut) {
    Engine engine;
    ParticleSystem* ps = AddSystem("PS");
    ps->main.looping = false;
    ps->main.duration = 1.0f;
    // Emission ends at 1.0 s and the last particles die near 1.5 s, so the checks at 0.9, 1.1, 1.2
    // and 1.7 s stay clear of both edges.
    ps->main.startLifetime = 0.5f;
    ps->emission.rateOverTime = 30;
    ps->Play();
    RunFor(engine, 0.9f);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_GT(ps->particleCount(), 0);
    RunFor(engine, 0.2f);  // past the duration: no more emission, the last ones still alive
    EXPECT_FALSE(ps->isEmitting());
    // A system counts as playing while particles are alive, even after emission has ended; code
    // that waits for an effect to finish needs this one and not isEmitting.
    EXPECT_TRUE(ps->isPlaying());
    const int left = ps->particleCount();
    RunFor(engine, 0.1f);
    EXPECT_LE(ps->particleCount(), left);
    RunFor(engine, 0.5f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    // Played again, it starts a fresh cycle.
    ps->Play();
    RunFor(engine, 0.5f);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_GT(ps->particleCount(), 0);
}

TEST(RenderParticles, BurstsEmitTheirCountAtTheirTimeEachCycle) {
    Engine engine;
    ParticleSystem* ps = AddSystem("PS");
    ps->main.duration = 1.0f;
    ps->main.looping = true;
    // Shorter than the 0.5 s between bursts, so each count below shows one burst alone and not a
    // sum of two.
    ps->main.startLifetime = 0.3f;
    ps->emission.bursts = {{0.5f, 7}, {0.0f, 3}};  // out of order on purpose
    ps->Play();
    engine.Frame(1.0 / 60);
    // A burst at time 0 belongs to the very first frame.
    EXPECT_EQ(ps->particleCount(), 3);
    RunFor(engine, 0.4f);  // t ~ 0.42: the first burst has died, the second not yet out
    EXPECT_EQ(ps->particleCount(), 0);
    // Now 31 frames in, t ~ 0.517, just past the burst set for 0.5.
    RunFor(engine, 0.1f);
    EXPECT_EQ(ps->particleCount(), 7);
    // This makes 61 frames, t ~ 1.017. The seven born near 0.5 died near 0.8, so the three seen
    // here can come only from the second cycle.
    RunFor(engine, 0.5f);  // the next cycle begins with the first burst again
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST(RenderParticles, ChildSystemsFollowPlayStopAndClear) {
    Engine engine;
    ParticleSystem* parent = AddSystem("Parent");
    ParticleSystem* child = AddSystem("Child", &parent->transform());
    for (auto* ps : {parent, child}) {
        // Five seconds outlasts the 36 frames of this test, so a count can fall only through Clear
        // or a clearing Stop, never through age.
        ps->main.startLifetime = 5;
        ps->emission.rateOverTime = 60;
    }
    // Passing false keeps the call to this one system; the calls without it below reach the child
    // too.
    parent->Play(false);
    RunFor(engine, 0.2f);
    EXPECT_TRUE(parent->isEmitting());
    EXPECT_FALSE(child->isPlaying());
    EXPECT_EQ(child->particleCount(), 0);

    parent->Play();  // with children
    RunFor(engine, 0.2f);
    EXPECT_TRUE(child->isEmitting());
    EXPECT_GT(child->particleCount(), 0);

    parent->Stop();  // particles live on
    EXPECT_FALSE(child->isEmitting());
    EXPECT_GT(child->particleCount(), 0);
    EXPECT_TRUE(child->isPlaying());
    parent->Clear();
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 0);
    // The child had already stopped emitting, so losing its last particles ends its playing at
    // once, with no frame in between.
    EXPECT_FALSE(child->isPlaying());

    parent->Play();
    RunFor(engine, 0.2f);
    // The second argument drops live particles as well, which a plain Stop leaves to age.
    parent->Stop(true, true);
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_FALSE(parent->isPlaying());
}

TEST(RenderParticles, TimeScaleZeroFreezesAndWorldSpaceParticlesStayBehind) {
    Engine engine;
    ParticleSystem* ps = AddSystem("PS");
    ps->main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps->main.startSpeed = 0;
    ps->main.startLifetime = 5;
    // With no shape and no speed the particle is born at the system's own position, the origin,
    // and stays there, so the x values below are exact.
    ps->shape.shapeType = ParticleSystem::ShapeType::None;
    ps->Emit(1);
    Time::SetTimeScale(0);
    // Frames still run at time scale 0; only the particle's age must stand still.
    RunFor(engine, 0.5f);
    EXPECT_FLOAT_EQ(ps->particles()[0].age, 0);
    Time::SetTimeScale(1);
    ps->transform().SetPosition({10, 0, 0});
    EXPECT_FLOAT_EQ(ps->WorldPosition(ps->particles()[0]).x, 0);
    // WorldPosition goes by the space set at the time of the call: the same particle at 0 is now
    // an offset from the system, which stands at x = 10.
    ps->main.simulationSpace = ParticleSystem::SimulationSpace::Local;
    EXPECT_FLOAT_EQ(ps->WorldPosition(ps->particles()[0]).x, 10);
}

// ---- trails ----

TEST(RenderTrail, PointsAgeOutAndClearEmpties) {
    Engine engine;
    GameObject* go = GameObject::Create("Trail");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.25f;
    // Each step moves 0.1, twice this distance, so no frame's point is skipped for being too
    // close.
    trail->minVertexDistance = 0.05f;
    for (int i = 0; i < 30; ++i) {
        go->transform().SetPosition({i * 0.1f, 0, 0});
        engine.Frame(1.0 / 60);
    }
    // About 0.25 s of points (15 frames) survive, not all 30.
    EXPECT_GE(trail->positionCount(), 14);
    EXPECT_LE(trail->positionCount(), 17);
    std::vector<TrailRenderer::Vertex> ribbon;
    trail->BuildRibbon({0, 0, -10}, ribbon);
    // Each trail point gives a pair of vertices, one for either edge, so ribbon[0] and ribbon[1]
    // are the two sides of the head. The last loop step left the head at 29 * 0.1 = 2.9.
    ASSERT_EQ(ribbon.size(), 2u * trail->positionCount());
    // Head first, full width there, fading to the end colour at the tail.
    EXPECT_NEAR(ribbon[0].position.x, 2.9f, 1e-4f);
    EXPECT_NEAR(glm::distance(ribbon[0].position, ribbon[1].position), trail->widthMultiplier, 1e-3f);
    EXPECT_GT(ribbon[0].color.a, ribbon.back().color.a);

    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    // With emitting off, even a move far beyond minVertexDistance must add no point.
    trail->emitting = false;
    go->transform().SetPosition({5, 5, 0});
    engine.Frame(1.0 / 60);
    EXPECT_EQ(trail->positionCount(), 0);
}

// ---- cameras and render textures ----

TEST(RenderCamera, ScreenPointsRoundTripWithOriginBottomLeft) {
    Engine engine;
    Platform().screenWidth = 1080;
    Platform().screenHeight = 1920;
    GameObject* go = GameObject::Create("Main Camera");
    go->transform().SetPosition({0, 2.5f, -30});
    auto* cam = go->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    EXPECT_FLOAT_EQ(cam->aspect(), 1080.0f / 1920.0f);
    // The point lies straight ahead, so it lands in the middle of the 1080 by 1920 screen. The z
    // result is the distance in front of the camera in world units, here 0 - (-30) = 30.
    const Vector3 centre = cam->WorldToScreenPoint({0, 2.5f, 0});
    EXPECT_NEAR(centre.x, 540, 1e-3f);
    EXPECT_NEAR(centre.y, 960, 1e-3f);
    EXPECT_NEAR(centre.z, 30, 1e-4f);
    const Vector3 above = cam->WorldToScreenPoint({3, 6, 0});  // up and right on screen
    EXPECT_GT(above.x, 540);
    EXPECT_GT(above.y, 960);
    // The round trip works because the z from WorldToScreenPoint is passed back in; without that
    // depth a screen point is only a direction.
    const Vector3 back = cam->ScreenToWorldPoint(above);
    EXPECT_NEAR(back.x, 3, 1e-3f);
    EXPECT_NEAR(back.y, 6, 1e-3f);
    EXPECT_NEAR(back.z, 0, 1e-3f);
    // The top edge of the view at the play plane is H/2 above the camera: H = 2 d tan(fov/2).
    const Vector3 top = cam->ScreenToWorldPoint({540, 1920, 30});
    // This relies on the camera's default field of view of 60 degrees: half of it is 30, and 30 *
    // tan(30 degrees) is about 17.32, half the view height.
    EXPECT_NEAR(top.y - 2.5f, 30 * std::tan(30 * Mathf::Deg2Rad), 1e-3f);

    RenderTexture rt(200, 100);
    cam->targetTexture = &rt;
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    // The texture is a local made after the engine, so it is destroyed first; the camera must not
    // still point at it then.
    cam->targetTexture = nullptr;
}

TEST(RenderTargets, ReadPixelsCopiesAndClips) {
    RenderTexture rt(4, 4);
    rt.pixels.assign(4 * 4 * 4, 0);  // as a backend's render leaves it
    // Pixel (x, y) of the 4-wide target holds red y * 4 + x, so each value tells where it was
    // copied from.
    for (int i = 0; i < 16; ++i) rt.pixels[i * 4] = static_cast<std::uint8_t>(i);  // red = index
    Texture2D tex(3, 3);
    const std::uint32_t rev = tex.revision;
    rt.ReadPixels(tex, {2, 2, 4, 4}, 1, 1);  // runs off both images: a 2x2 block lands at (1,1)
    // Pixels are four bytes each, row by row, so the index is (row * width + column) * 4. Source
    // (2,2) holds 2 * 4 + 2 = 10.
    EXPECT_EQ(tex.pixels[(1 * 3 + 1) * 4], 10);  // source (2,2)
    EXPECT_EQ(tex.pixels[(2 * 3 + 2) * 4], 15);  // source (3,3)
    EXPECT_EQ(tex.pixels[0], 0);                 // untouched
    EXPECT_GT(tex.revision, rev);
    RenderTexture::active = &rt;
    Texture2D small(1, 1);
    // The free function reads from RenderTexture::active; the one pixel at (1,0) holds red 1.
    ReadPixels(small, {1, 0, 1, 1}, 0, 0);
    EXPECT_EQ(small.pixels[0], 1);
    // The active pointer is static and rt is a local, so it must be cleared before the test
    // returns.
    RenderTexture::active = nullptr;
}

TEST(RenderTargets, BlanksMadeOnFirstUseReadAsTransparentBlack) {
    // A target never rendered holds no CPU image, yet reads back as transparent black.
    RenderTexture never(8, 4);
    EXPECT_TRUE(never.pixels.empty());
    Texture2D painted(8, 4);
    // Filled with 200 first, so the zeros below prove that the read wrote every byte and did not
    // just skip an empty source.
    std::fill(painted.pixels.begin(), painted.pixels.end(), std::uint8_t{200});
    never.ReadPixels(painted, {0, 0, 8, 4}, 0, 0);
    EXPECT_TRUE(std::all_of(painted.pixels.begin(), painted.pixels.end(), [](std::uint8_t b) { return b == 0; }));

    // A blank made on first use: nothing in memory until read, then the same as any blank.
    Texture2D read(6, 3, Texture2D::Storage::OnFirstUse);
    EXPECT_TRUE(read.pixels.empty());
    EXPECT_EQ(read.GetPixel(5, 2), Color::Clear());
    // The GetPixel above has filled the buffer by now; compared before it, the vector would still
    // be empty.
    EXPECT_EQ(read.pixels, Texture2D(6, 3).pixels);
    // Copied into: the rest of the picture stays transparent black.
    Texture2D copied(6, 3, Texture2D::Storage::OnFirstUse);
    RenderTexture rt(2, 2);
    rt.pixels.assign(2 * 2 * 4, 255);
    // The 2x2 block at (4,1) covers columns 4 to 5 and rows 1 to 2, ending exactly in the far
    // corner (5,2) that is checked next.
    rt.ReadPixels(copied, {0, 0, 2, 2}, 4, 1);
    EXPECT_EQ(copied.GetPixel(5, 2), Color::FromBytes(255, 255, 255, 255));
    EXPECT_EQ(copied.GetPixel(0, 0), Color::Clear());
    // A blank made on first use saves as the blank picture it is.
    const std::string file = (std::filesystem::temp_directory_path() / "hoplark_blank_on_first_use.png").string();
    Texture2D saved(4, 4, Texture2D::Storage::OnFirstUse);
    EXPECT_TRUE(saved.SavePng(file));
    std::remove(file.c_str());
}

// ---- input ----

struct InputCase {
    const char* name;
    // SDL reports mouse positions in window units while rendering uses drawable pixels; the two
    // differ on high-dpi displays, and the mapper has to scale between them.
    int windowW, windowH, drawableW, drawableH;
};

// The event starts zeroed, so fields not set here are 0. A which of SDL_TOUCH_MOUSEID marks a
// mouse event that SDL made from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST(RenderInput, MouseTouchAndKeysReachTheFrameAtCanvasCoordinates) {
    const InputCase cases[] = {{"plain", 540, 960, 540, 960}, {"high-dpi", 540, 960, 1080, 1920}, {"wide", 800, 600, 800, 600}};
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        Platform().screenWidth = c.drawableW;
        Platform().screenHeight = c.drawableH;
        SdlInputMapper mapper;
        mapper.SetSizes(c.windowW, c.windowH, c.drawableW, c.drawableH);
        std::vector<InputEvent> events;
        // A press a quarter of the way down and a quarter across, dragged to the centre, released.
        mapper.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, c.windowW / 4, c.windowH / 4), events);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = c.windowW / 2;
        motion.motion.y = c.windowH / 2;
        mapper.Translate(motion, events);
        mapper.Translate(MouseButton(SDL_MOUSEBUTTONUP, c.windowW / 2, c.windowH / 2), events);
        // A touch's synthetic mouse copy is dropped; the finger itself counts.
        mapper.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID), events);
        SDL_Event finger{};
        finger.type = SDL_FINGERDOWN;
        finger.tfinger.fingerId = 77;
        // SDL gives finger positions as fractions of the window from its top left, not in window
        // units as for the mouse.
        finger.tfinger.x = 0.75f;
        finger.tfinger.y = 0.25f;
        mapper.Translate(finger, events);
        // Queued events show up in Input::events() only through the frame that follows.
        for (const auto& ev : events) Input::Queue(ev);
        engine.Frame(1.0 / 60);

        const auto& got = Input::events();
        // Five SDL events went in; the synthetic mouse press is the one missing.
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0].type, InputEventType::PointerDown);
        EXPECT_EQ(got[1].type, InputEventType::PointerMove);
        EXPECT_EQ(got[2].type, InputEventType::PointerUp);
        EXPECT_EQ(got[3].type, InputEventType::PointerDown);
        // The finger gets a small pointer id of its own in place of SDL's 77.
        EXPECT_EQ(got[3].pointerId, 1);
        const float canvasW = CanvasWidthForScreen(c.drawableW, c.drawableH);
        // Event positions are in screen pixels. The canvas is 1920 high with y pointing up, so a
        // quarter down from the top is 0.75 * 1920 = 1440.
        const Vector2 down = CanvasPointFromScreen(got[0].position, c.drawableW, c.drawableH);
        EXPECT_NEAR(down.x, canvasW / 4, 2.0f);
        EXPECT_NEAR(down.y, 1920 * 0.75f, 2.0f);  // a quarter down from the top
        const Vector2 up = CanvasPointFromScreen(got[2].position, c.drawableW, c.drawableH);
        EXPECT_NEAR(up.x, canvasW / 2, 2.0f);
        EXPECT_NEAR(up.y, 960, 2.0f);
        const Vector2 touch = CanvasPointFromScreen(got[3].position, c.drawableW, c.drawableH);
        EXPECT_NEAR(touch.x, canvasW * 0.75f, 2.0f);
        EXPECT_NEAR(touch.y, 1920 * 0.75f, 2.0f);
        // The mouse went down and up within one frame, and the press must still be reported.
        EXPECT_TRUE(Input::GetMouseButtonDown(0));
    }
    EXPECT_NEAR(CanvasWidthForScreen(540, 960), 1080, 1e-3f);
    Platform().screenWidth = 1080;
    Platform().screenHeight = 1920;
}

TEST(RenderInput, BackKeyArrowsAndWindowSignals) {
    Engine engine;
    SdlInputMapper mapper;
    mapper.SetSizes(540, 960, 540, 960);
    std::vector<InputEvent> events;
    // Translate appends input to events and returns a signal for the application, so the helpers
    // here pass that signal on.
    auto key = [&](Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return mapper.Translate(e, events);
    };
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_ESCAPE, true);  // auto-repeat is not a new press
    key(SDL_KEYDOWN, SDLK_LEFT);
    key(SDL_KEYDOWN, SDLK_a);             // not a game key
    for (const auto& ev : events) Input::Queue(ev);
    // Without this the same events would be queued again in the next round.
    events.clear();
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Input::events().size(), 2u);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Left));
    key(SDL_KEYUP, SDLK_AC_BACK);  // a phone's back key is Escape too
    for (const auto& ev : events) Input::Queue(ev);
    events.clear();
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));

    auto window = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return mapper.Translate(e, events);
    };
    // The mapper itself remembers that the button is down, so clearing the list does not undo the
    // press.
    mapper.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), events);
    events.clear();
    EXPECT_EQ(window(SDL_WINDOWEVENT_FOCUS_LOST), AppSignal::Background);
    ASSERT_EQ(events.size(), 1u);  // a held press is let go of as an exit
    EXPECT_EQ(events[0].type, InputEventType::PointerExit);
    EXPECT_EQ(window(SDL_WINDOWEVENT_MINIMIZED), AppSignal::Background);
    EXPECT_EQ(window(SDL_WINDOWEVENT_FOCUS_GAINED), AppSignal::Foreground);
    EXPECT_EQ(window(SDL_WINDOWEVENT_CLOSE), AppSignal::Quit);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(mapper.Translate(quit, events), AppSignal::Quit);
}

// ---- GPU (offscreen; skipped where no GL context can be made) ----

struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    // Rows run from the top here, the opposite of Texture2D::GetPixel. The point must lie inside
    // the image.
    Color At(int x, int yFromTop) const {
        const unsigned char* p = &rgba[(static_cast<std::size_t>(yFromTop) * w + x) * 4];
        return Color::FromBytes(p[0], p[1], p[2], p[3]);
    }
};
bool LoadPng(const std::string& file, Png& out) {
    int n = 0;
    // The flip setting is global to stb_image, so it is set before loading in case other code has
    // turned it on.
    stbi_set_flip_vertically_on_load(0);
    // The final 4 asks for RGBA whatever the file holds, which is why the copy below can count
    // four bytes a pixel; n receives the file's own channel count.
    unsigned char* data = stbi_load(file.c_str(), &out.w, &out.h, &n, 4);
    if (!data) return false;
    out.rgba.assign(data, data + static_cast<std::size_t>(out.w) * out.h * 4);
    stbi_image_free(data);
    return true;
}
// Compares red, green and blue only; alpha is not checked.
void ExpectNear(const Color& got, const float want[3], float tolerance) {
    EXPECT_NEAR(got.r, want[0], tolerance);
    EXPECT_NEAR(got.g, want[1], tolerance);
    EXPECT_NEAR(got.b, want[2], tolerance);
}

TEST(RenderOffscreen, TestSceneToPngShowsTheSkyGradientAndCameraRendersIntoTextures) {
    Engine engine;
    Platform().screenWidth = 1080;
    Platform().screenHeight = 1920;
    ASSERT_TRUE(BuildRenderTestScene());
    engine.Frame(1.0 / 60);
    const std::string file = (std::filesystem::temp_directory_path() / "hoplark_render_test.png").string();
    // A picture left from an earlier run would otherwise pass for this one's output.
    std::remove(file.c_str());
    if (!RenderSceneToPng(file, 108, 192)) GTEST_SKIP() << "no offscreen GL context here";
    Png png;
    ASSERT_TRUE(LoadPng(file, png));
    ASSERT_EQ(png.w, 108);
    ASSERT_EQ(png.h, 192);
    // Two rows in from either edge the gradient is close to its end colours, and the middle column
    // keeps clear of the walls.
    ExpectNear(png.At(54, 2), RenderTestColors::skyTop, 0.08f);
    ExpectNear(png.At(54, 189), RenderTestColors::skyBottom, 0.08f);
    // The walls stand at both sides, and they are neither sky colour.
    const Color side = png.At(3, 96);
    EXPECT_GT(std::abs(side.r - png.At(54, 2).r) + std::abs(side.g - png.At(54, 2).g), 0.1f);

    // The same camera into a render texture, read back into a texture as the game's screenshots do.
    RenderTexture rt(54, 96, 16);
    Camera* cam = Camera::main();
    cam->targetTexture = &rt;
    cam->Render();
    // Unset at once, since rt is a local that the camera would otherwise outlive.
    cam->targetTexture = nullptr;
    EXPECT_EQ(rt.renderCount, 1u);
    Texture2D shot(54, 96);
    RenderTexture::active = &rt;
    ReadPixels(shot, {0, 0, 54, 96}, 0, 0);
    RenderTexture::active = nullptr;
    // Texture rows start at the bottom.
    ExpectNear(shot.GetPixel(27, 95), RenderTestColors::skyTop, 0.08f);
    // Row 1 is at the bottom here, while the PNG check above found the same colour at row 189 of
    // 192.
    ExpectNear(shot.GetPixel(27, 1), RenderTestColors::skyBottom, 0.08f);
}

}  // namespace
