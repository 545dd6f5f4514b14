// Mesh renderers, cameras, lights and render textures: the data the GPU backend draws.
#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/time.h"

namespace hl {

namespace {
// Tracks live renderers, cameras and lights, and does the camera maths and pixel copying around a
// replaceable GPU backend. Constructors add each object to its list and destructors take it out,
// so the lists hold plain pointers in order of construction. Main camera and main light are found
// by scanning those lists. Drawing and screen reads go through the current backend, which may be
// null; the code then skips the work.
std::vector<Renderer*>& RendererList() {
    static std::vector<Renderer*> list;
    return list;
}
// A static inside the function is built on first use, so cameras created during static
// initialisation still find a valid list.
std::vector<Camera*>& CameraList() {
    static std::vector<Camera*> list;
    return list;
}
// Keeps the order of the remaining items, which the main camera and light searches depend on.
template <typename T>
void Erase(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
// Not owned: nothing here deletes it, so it must be reset through SetCurrent before the backend is
// destroyed.
RenderBackend* g_backend = nullptr;
}  // namespace

// ---- renderers ----

Renderer::Renderer() { RendererList().push_back(this); }
Renderer::~Renderer() { Erase(RendererList(), this); }
const std::vector<Renderer*>& Renderer::all() { return RendererList(); }

// The first call swaps the shared material for a private copy, so edits through the result do not
// reach other renderers. Later calls return that same copy. The pointer stays owned by
// sharedMaterial, so do not delete it.
Material* Renderer::material() {
    if (!ownsMaterial_) {
        sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
        ownsMaterial_ = true;
    }
    return sharedMaterial.get();
}

void Renderer::Bind(FieldBinder& f) {
    f("material", sharedMaterial);
    f("sortingOrder", sortingOrder);
    // The material just bound may be shared, so the next material() call has to copy again.
    ownsMaterial_ = false;
}

// Each builtin is created once and shared by its users, so changing its vertices changes it for
// all of them. Unknown names give nullptr.
std::shared_ptr<Mesh> MeshRenderer::BuiltinMesh(std::string_view name) {
    static std::shared_ptr<Mesh> cube, quad;
    if (name == "Cube") {
        if (!cube) cube = Mesh::Cube();
        return cube;
    }
    if (name == "Quad") {
        if (!quad) quad = Mesh::Quad();
        return quad;
    }
    return nullptr;
}

void MeshRenderer::Bind(FieldBinder& f) {
    Renderer::Bind(f);
    std::string meshPath;
    f("mesh", meshPath);
    // With no path, a mesh assigned earlier is kept.
    if (meshPath.empty()) return;
    // A prefix test: "builtin:" has 8 characters, so "builtin:Cube" passes "Cube" on.
    if (meshPath.rfind("builtin:", 0) == 0) {
        mesh = BuiltinMesh(std::string_view(meshPath).substr(8));
        if (!mesh) LogWarning("Unknown builtin mesh {}; the renderer draws nothing.", meshPath);
    } else {
        mesh = Resources::Load<Mesh>(meshPath);
        if (!mesh) LogWarning("Missing mesh {}; the renderer draws nothing.", meshPath);
    }
}

HL_REGISTER_COMPONENT(MeshRenderer);

// ---- render textures ----

RenderTexture* RenderTexture::active = nullptr;

// Sizes are raised to at least 1, so the texture has no empty dimension and aspect() never divides
// by zero.
RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(std::max(1, width)), height_(std::max(1, height)), depthBits_(depthBits) {}

RenderTexture::~RenderTexture() {
    // Otherwise the next global ReadPixels would follow a dangling pointer.
    if (active == this) active = nullptr;
    if (gpuHandle && g_backend) g_backend->ReleaseTexture(*this);
}

// The pixel buffer is zeroed but keeps its size, so reading afterwards gives transparent black.
void RenderTexture::Release() {
    std::fill(pixels.begin(), pixels.end(), 0);
    if (gpuHandle && g_backend) g_backend->ReleaseTexture(*this);
}

namespace {
// src == nullptr: an image never rendered, all transparent black.
void CopyPixels(const std::uint8_t* src, int srcW, int srcH, Texture2D& dst, const Rect& source, int destX,
                int destY) {
    int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
    int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    // Clip against the source image, then against the destination.
    if (sx < 0) { w += sx; destX -= sx; sx = 0; }
    // Cutting the near edges shifts the other rectangle by the same amount. A source y of -2 with
    // height 10 becomes y 0 and height 8, and destY moves up by 2, so each pixel still lands where
    // it would have.
    if (sy < 0) { h += sy; destY -= sy; sy = 0; }
    if (destX < 0) { w += destX; sx -= destX; destX = 0; }
    if (destY < 0) { h += destY; sy -= destY; destY = 0; }
    // The far edges only shorten the copy. A rectangle wholly outside ends with a size of zero or
    // less and copies nothing.
    w = std::min({w, srcW - sx, dst.width - destX});
    h = std::min({h, srcH - sy, dst.height - destY});
    if (w > 0 && h > 0) {
        // A destination buffer that is too small grows to full size, and the added bytes are
        // transparent black.
        if (dst.pixels.size() < static_cast<std::size_t>(dst.width) * dst.height * 4)
            dst.pixels.resize(static_cast<std::size_t>(dst.width) * dst.height * 4, 0);
        for (int row = 0; row < h; ++row) {
            // Four bytes per pixel, rows packed without padding. The cast comes first so that the
            // product is computed in size_t and not in int.
            std::uint8_t* to = dst.pixels.data() + (static_cast<std::size_t>(destY + row) * dst.width + destX) * 4;
            const std::size_t bytes = static_cast<std::size_t>(w) * 4;
            if (src) std::memcpy(to, src + (static_cast<std::size_t>(sy + row) * srcW + sx) * 4, bytes);
            else std::memset(to, 0, bytes);
        }
    }
    // Raised even when clipping left nothing to copy.
    ++dst.revision;
}
}  // namespace

void RenderTexture::ReadPixels(Texture2D& dst, const Rect& source, int destX, int destY) const {
    // A buffer shorter than a full image means nothing has been rendered into it yet, so the copy
    // writes transparent black.
    const bool rendered = pixels.size() >= static_cast<std::size_t>(width_) * height_ * 4;
    CopyPixels(rendered ? pixels.data() : nullptr, width_, height_, dst, source, destX, destY);
}

// The active render texture takes precedence over the screen.
void ReadPixels(Texture2D& dst, const Rect& source, int destX, int destY) {
    if (RenderTexture::active) {
        RenderTexture::active->ReadPixels(dst, source, destX, destY);
        return;
    }
    // Static so that its memory is reused by later reads.
    static std::vector<std::uint8_t> screen;
    int w = 0, h = 0;
    if (!g_backend || !g_backend->ReadScreen(w, h, screen)) {
        ++dst.revision;  // nothing to read headless: the texture keeps its pixels
        return;
    }
    CopyPixels(screen.data(), w, h, dst, source, destX, destY);
}

RenderBackend* RenderBackend::current() { return g_backend; }
void RenderBackend::SetCurrent(RenderBackend* backend) { g_backend = backend; }

// ---- cameras ----

Camera::Camera() { CameraList().push_back(this); }
Camera::~Camera() { Erase(CameraList(), this); }
const std::vector<Camera*>& Camera::all() { return CameraList(); }

int Camera::pixelWidth() const {
    const int w = targetTexture ? targetTexture->width() : Screen::width();
    return std::max(1, static_cast<int>(w * rect.width));
}
int Camera::pixelHeight() const {
    const int h = targetTexture ? targetTexture->height() : Screen::height();
    return std::max(1, static_cast<int>(h * rect.height));
}
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Position and rotation only: a scaled camera object must not scale the view.
    Matrix4 camToWorld = glm::translate(Matrix4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // Our world looks along +z; GL view space looks along -z.
    return glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) * glm::inverse(camToWorld);
}

// orthographicSize is half the view height: size 5 at aspect 2 shows 20 by 10 units. fieldOfView
// is the vertical angle in degrees.
Matrix4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic)
        return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                          nearClipPlane, farClipPlane);
    return glm::perspective(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

// x and y run from 0 to 1 across the viewport, and z is the distance in front of the camera.
// Behind a perspective camera w is negative and x and y come out mirrored, so check that z is
// positive before using them.
Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
    const Vector4 clip = projectionMatrix() * view;
    // A point level with a perspective camera has w = 0; the tiny substitute avoids dividing by
    // it.
    const float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

// Adds the viewport's offset in the target. On a 1000 wide target with rect.x and rect.width both
// 0.5, viewport x 0.5 becomes 500 + 0.5 * 500 = 750.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 vp = WorldToViewportPoint(world);
    const float fullW = targetTexture ? targetTexture->width() : Screen::width();
    const float fullH = targetTexture ? targetTexture->height() : Screen::height();
    return {rect.x * fullW + vp.x * pixelWidth(), rect.y * fullH + vp.y * pixelHeight(), vp.z};
}

// Reverses WorldToScreenPoint, with screen.z as the distance from the camera. In perspective, z =
// 0 returns the camera's own position for every pixel, so pass a real depth.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const float fullW = targetTexture ? targetTexture->width() : Screen::width();
    const float fullH = targetTexture ? targetTexture->height() : Screen::height();
    // Maps the viewport to -1..1: pixel 750 in a viewport that starts at 500 and is 500 wide gives
    // 0, the centre.
    const float ndcX = (screen.x - rect.x * fullW) / pixelWidth() * 2.0f - 1.0f;
    const float ndcY = (screen.y - rect.y * fullH) / pixelHeight() * 2.0f - 1.0f;
    Vector3 viewPoint;
    if (orthographic) {
        viewPoint = {ndcX * orthographicSize * aspect(), ndcY * orthographicSize, -screen.z};
    } else {
        // Half the visible height at that depth: 60 degrees at distance 10 gives about 5.77.
        const float halfH = std::tan(glm::radians(fieldOfView) * 0.5f) * screen.z;
        viewPoint = {ndcX * halfH * aspect(), ndcY * halfH, -screen.z};
    }
    return Vector3(glm::inverse(worldToCameraMatrix()) * Vector4(viewPoint, 1.0f));
}

void Camera::Render() {
    if (!targetTexture) {
        LogWarning("Camera {} has no target texture; Render() draws only into textures.", gameObject().name());
        return;
    }
    if (!g_backend) {
        // Shared by all cameras, so the message appears once per run and not every frame.
        static bool warned = false;
        if (!warned) LogInfo("No renderer in this runtime; camera renders into textures are skipped.");
        warned = true;
        return;
    }
    // renderCount rises only when the backend reports success.
    if (g_backend->RenderCameraToTexture(*this, *targetTexture)) ++targetTexture->renderCount;
}

void Camera::Bind(FieldBinder& f) {
    f("fieldOfView", fieldOfView);
    f("nearClipPlane", nearClipPlane);
    f("farClipPlane", farClipPlane);
    f("orthographic", orthographic);
    f("orthographicSize", orthographicSize);
    f("clearColor", clearColor);
    std::string flags;
    f("clearFlags", flags);
    if (flags == "SolidColor") clearFlags = CameraClearFlags::SolidColor;
    else if (flags == "Depth") clearFlags = CameraClearFlags::Depth;
    else if (flags == "Nothing") clearFlags = CameraClearFlags::Nothing;
    else if (!flags.empty()) LogWarning("Unknown camera clearFlags \"{}\".", flags);
    f("depth", depth);
    // The local starts from the current mask, so if the binder writes nothing the mask stays as it
    // was.
    std::int64_t mask = static_cast<std::int64_t>(cullingMask);
    f("cullingMask", mask);
    cullingMask = static_cast<LayerMask>(mask);
}

// An active camera on an object named "Main Camera" wins; failing that, the active one constructed
// first. Returns nullptr when none is active.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : CameraList()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject().name() == "Main Camera") return c;
        if (!first) first = c;
    }
    return first;
}

// Fills the caller's vector, lowest depth first. Cameras with a target texture are left out, as
// they draw through Render(). Depths 1, 0, 1 come out as 0, 1, 1, with the two equal ones in
// construction order.
void Camera::ActiveCameras(std::vector<Camera*>& out) {
    out.clear();
    for (Camera* c : CameraList())
        if (c->isActiveAndEnabled() && !c->targetTexture) out.push_back(c);
    // Insertion sort: stable for equal depths and, unlike stable_sort, no heap buffer every frame.
    for (std::size_t i = 1; i < out.size(); ++i)
        for (std::size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

HL_REGISTER_COMPONENT(Camera);

// ---- lights ----

Color RenderSettings::ambientLight{0.35f, 0.35f, 0.4f, 1.0f};

std::vector<Light*>& Light::list() {
    static std::vector<Light*> lights;
    return lights;
}
Light::Light() { list().push_back(this); }
Light::~Light() { Erase(list(), this); }

// The earliest constructed light that is active and directional; nullptr if there is none, so
// callers must check.
Light* Light::main() {
    for (Light* l : list())
        if (l->isActiveAndEnabled() && l->type == LightType::Directional) return l;
    return nullptr;
}

void Light::Bind(FieldBinder& f) {
    f("color", color);
    f("intensity", intensity);
    // The ambient colour is global, not per light: when several lights carry one, the last to be
    // bound decides. Starting from the current value keeps it if the binder writes nothing.
    Color ambient = RenderSettings::ambientLight;
    f("ambient", ambient);  // a scene's light may carry the scene's ambient colour
    RenderSettings::ambientLight = ambient;
}

HL_REGISTER_COMPONENT(Light);

}  // namespace hl
