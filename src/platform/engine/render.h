#pragma once
// Rendering data the game sets up: materials with named shader properties, mesh renderers, cameras,
// lights, render textures, trails and particle systems. Everything here is CPU-side and runs headless;
// a runtime with a GPU plugs in a RenderBackend that draws it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/resources.h"

namespace hl {

class Camera;
class RenderTexture;

// Loaders for materials ("Materials/<name>.json"). Safe to call any number of times.
void RegisterRenderLoaders();

// Shaders the renderers know, by name:
//   "Standard"          lit: "_Color", "_MainTex", "_EmissionColor" (with keyword "_EMISSION"),
//                       "_Glossiness", "_Metallic", height fog "_HeightFogColor" below
//                       "_HeightFogStart" fading out by "_HeightFogEnd" (world heights)
//   "Unlit/VertexColor" vertex colours times "_Color"
//   "Sky/Gradient"      vertical gradient over the mesh's uv: "_Color" at the bottom, "_Color2" at the top
//   "Unlit/Texture"     "_MainTex" times "_Color" times vertex colour (trails and particles use it)
class Material : public Asset {
public:
    enum class Blend : std::uint8_t { Opaque, Alpha, Additive };
    // Draw order groups: lower first. Opaque 2000, the sky 2450 (after opaque, so hidden sky is never shaded),
    // transparent 3000 and up.
    static constexpr int QueueOpaque = 2000;
    static constexpr int QueueSky = 2450;
    static constexpr int QueueTransparent = 3000;

    Material() = default;
    explicit Material(std::string shaderName);
    Material(const Material& other);  // a copy of every property; a fresh revision history
    Material& operator=(const Material&) = delete;

    const std::string& shader() const { return shader_; }
    void SetShader(std::string shaderName);

    void SetColor(std::string_view property, const Color& value);
    Color GetColor(std::string_view property) const;  // white when unset
    void SetFloat(std::string_view property, float value);
    float GetFloat(std::string_view property) const;  // 0 when unset
    void SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture);
    std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
    bool HasProperty(std::string_view property) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;

    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& value) { SetColor("_Color", value); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> texture) { SetTexture("_MainTex", std::move(texture)); }

    int renderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; ++revision; }
    Blend blend() const { return blend_; }
    void SetBlend(Blend blend) { blend_ = blend; ++revision; }

    // Bumped on every change; renderers re-read the properties when it moves.
    std::uint32_t revision = 0;

    // Reads {"shader", "renderQueue", "blend", "colors": {name: [r,g,b,a]}, "floats": {name: v},
    // "textures": {name: "Textures/…"}, "keywords": [..]}. Unknown or bad entries are logged and skipped.
    static std::shared_ptr<Material> FromJson(const nlohmann::json& data, std::string_view sourceName);

    const std::unordered_map<std::string, Color>& colors() const { return colors_; }
    const std::unordered_map<std::string, float>& floats() const { return floats_; }
    const std::unordered_map<std::string, std::shared_ptr<Texture2D>>& textures() const { return textures_; }
    const std::vector<std::string>& keywords() const { return keywords_; }

private:
    std::string shader_ = "Standard";
    std::unordered_map<std::string, Color> colors_;
    std::unordered_map<std::string, float> floats_;
    std::unordered_map<std::string, std::shared_ptr<Texture2D>> textures_;
    std::vector<std::string> keywords_;
    int renderQueue_ = QueueOpaque;
    Blend blend_ = Blend::Opaque;
};

// Renderers draw when their component is enabled and their object active.
class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;
    // The material shared with every other user: changing it changes them all at once.
    std::shared_ptr<Material> sharedMaterial;
    // This renderer's own material: the first call replaces the shared one with a private copy.
    Material* material();
    bool hasOwnMaterial() const { return ownsMaterial_; }
    int sortingOrder = 0;  // transparent renderers: higher draws later
    void Bind(FieldBinder& fields) override;

    static const std::vector<Renderer*>& all();

private:
    bool ownsMaterial_ = false;
};

// Data: {"type": "MeshRenderer", "mesh": "builtin:Cube" | "builtin:Quad" | "Mesh/…", "material": "Materials/…"}
class MeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> mesh;
    void Bind(FieldBinder& fields) override;
    // One shared instance per builtin shape, so every cube batches with every other cube.
    static std::shared_ptr<Mesh> BuiltinMesh(std::string_view name);  // "Cube", "Quad"; nullptr otherwise
};

// A render target with optional depth. After a camera renders into it, its pixels are on the CPU; before
// the first render it holds no CPU image (headless runs never render, so they never pay for one).
class RenderTexture {
public:
    RenderTexture(int width, int height, int depthBits = 16);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int depthBits() const { return depthBits_; }
    // The target ReadPixels reads from; nullptr = the screen.
    static RenderTexture* active;

    // Copies `source` (pixels, origin bottom-left) of the last rendered image into dst at (destX, destY).
    // Out-of-range parts are clipped. Bumps dst.revision (the texture's "apply").
    void ReadPixels(Texture2D& dst, const Rect& source, int destX, int destY) const;
    // Clears the CPU image and tells the backend to clear the GPU one.
    void Release();

    // RGBA8, first row at the bottom; sized and filled by the backend when it renders. Empty until then:
    // an image never rendered reads as transparent black.
    std::vector<std::uint8_t> pixels;
    std::uint32_t renderCount = 0;     // renders so far
    mutable std::uint32_t gpuHandle = 0;  // backend-owned

private:
    int width_;
    int height_;
    int depthBits_;
};

// Copies the active target (RenderTexture::active, or the screen through the backend) into dst.
void ReadPixels(Texture2D& dst, const Rect& source, int destX, int destY);

enum class CameraClearFlags : std::uint8_t { SolidColor, Depth, Nothing };

// Looks along its local +z, with local +y up.
class Camera : public Component {
public:
    Camera();
    ~Camera() override;
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height
    Color clearColor{0.19f, 0.3f, 0.47f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    float depth = 0.0f;  // lower renders first
    LayerMask cullingMask = 0xffffffffu;
    RenderTexture* targetTexture = nullptr;
    // Normalised viewport on the target (0..1).
    Rect rect{0, 0, 1, 1};

    // From the target texture, else the screen.
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    Matrix4 worldToCameraMatrix() const;  // into a right-handed view space looking down -z
    Matrix4 projectionMatrix() const;

    // Screen: pixels with origin bottom-left, z = distance along the view direction.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;

    // Renders now into targetTexture (through the backend; logged once and skipped without one).
    void Render();

    void Bind(FieldBinder& fields) override;

    // The enabled camera named "Main Camera", else the first enabled one; nullptr when none.
    static Camera* main();
    static const std::vector<Camera*>& all();
    // Active and enabled cameras in depth order.
    static void ActiveCameras(std::vector<Camera*>& out);
};

enum class LightType : std::uint8_t { Directional };

// Shines along its local +z.
class Light : public Component {
public:
    Light();
    ~Light() override;
    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1.0f;
    void Bind(FieldBinder& fields) override;
    // The first active directional light; nullptr when none.
    static Light* main();

private:
    static std::vector<Light*>& list();
};

struct RenderSettings {
    static Color ambientLight;
};

// A ribbon behind a moving object, fading from startColor to endColor over `time` seconds.
class TrailRenderer : public Renderer {
public:
    float time = 0.5f;             // seconds a point lives
    float widthMultiplier = 1.0f;  // width in world units
    float endWidthScale = 1.0f;    // width at the tail relative to the head
    float minVertexDistance = 0.1f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    bool emitting = true;

    struct Point {
        Vector3 position;
        float birth;  // unscaled-independent: scaled time of the engine
    };
    // Drops every point (after a teleport, say).
    void Clear();
    const std::vector<Point>& points() const { return points_; }
    int positionCount() const { return static_cast<int>(points_.size()); }

    struct Vertex {
        Vector3 position;
        Vector2 uv;
        Color color;
    };
    // The ribbon as a triangle strip facing `viewPosition`, head first. Empty below two points.
    void BuildRibbon(Vector3 viewPosition, std::vector<Vertex>& out) const;

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void Bind(FieldBinder& fields) override;

private:
    std::vector<Point> points_;
    float now_ = 0;
};

// A small CPU particle module. Particles are drawn as camera-facing quads with the renderer's material.
// Child systems are ParticleSystem components on child objects.
class ParticleSystem : public Renderer {
public:
    struct MinMaxColor {
        Color min = Color::White();
        Color max = Color::White();
        bool randomBetweenTwo = false;
        static MinMaxColor Single(Color c) { return {c, c, false}; }
        static MinMaxColor RandomBetween(Color a, Color b) { return {a, b, true}; }
    };
    struct Burst {
        float time = 0;
        int count = 10;
    };
    enum class ShapeType : std::uint8_t { None, Cone, Sphere };
    enum class SimulationSpace : std::uint8_t { Local, World };

    struct MainModule {
        float duration = 5.0f;
        bool looping = true;
        float startLifetime = 5.0f;
        float startSpeed = 5.0f;
        float startSize = 1.0f;
        MinMaxColor startColor;
        float gravityModifier = 0.0f;  // times (0, -9.81, 0)
        int maxParticles = 1000;
        SimulationSpace simulationSpace = SimulationSpace::Local;
        bool playOnAwake = true;
    } main;
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;
        std::vector<Burst> bursts;
    } emission;
    // The cone opens around the local +y axis; the sphere emits outwards from its centre.
    struct ShapeModule {
        ShapeType shapeType = ShapeType::Cone;
        float angle = 25.0f;  // degrees from the axis
        float radius = 1.0f;
    } shape;
    // Over a particle's life: size and alpha go linearly from 1 to these.
    float endSizeScale = 1.0f;
    float endAlpha = 1.0f;

    struct Particle {
        Vector3 position;  // in the simulation space
        Vector3 velocity;
        Color color;
        float size;
        float age;
        float lifetime;
    };

    void Play(bool withChildren = true);
    // Stops emitting; particles already out live on unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    // Playing: emitting, or (not looping) particles still alive after the duration.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    bool isStopped() const { return !playing_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }  // seconds into the current cycle
    const std::vector<Particle>& particles() const { return particles_; }
    // Particle position in world space, and its colour and size at its age.
    Vector3 WorldPosition(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;
    float CurrentSize(const Particle& p) const;
    // Advances this system alone (the engine calls it every frame with the scaled delta).
    void Simulate(float dt);
    // Emits `count` particles now, whether playing or not (up to maxParticles).
    void Emit(int count);
    void SetRandomSeed(std::uint32_t seed) { rng_ = seed ? seed : 1u; }

    void Awake() override;
    void Update() override;
    void Bind(FieldBinder& fields) override;

private:
    template <typename F>
    void ForEachChild(F&& fn);
    void PlaySelf();
    void EmitOne();
    float Random01();

    std::vector<Particle> particles_;
    float time_ = 0;
    float emitAccumulator_ = 0;
    std::size_t nextBurst_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    std::uint32_t rng_ = 0x9e3779b9u;
};

// Implemented by the runtime that owns a GPU.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws `camera` into its target texture and leaves the image in the texture's pixels.
    virtual bool RenderCameraToTexture(Camera& camera, RenderTexture& target) = 0;
    // Reads the current screen image into out (RGBA8, bottom row first); false when it cannot.
    virtual bool ReadScreen(int& width, int& height, std::vector<std::uint8_t>& out) = 0;
    virtual void ReleaseTexture(RenderTexture& texture) = 0;

    static RenderBackend* current();
    static void SetCurrent(RenderBackend* backend);
};

}  // namespace hl
