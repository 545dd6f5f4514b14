#pragma once
// Resources loaded by path from the game's resource folder ("Textures/Character/Flag", "Audio/FX/Coin 2").
// Each kind names its file extension; loads are cached until nothing else holds them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math.h"

namespace hl {

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& name() const { return name_; }  // file stem
    const std::string& path() const { return path_; }  // resource path without extension
private:
    friend class Resources;
    std::string name_;
    std::string path_;
};

class TextAsset : public Asset {
public:
    std::string text;
};

// What a renderer uploaded for an asset. A copy of the asset is new data on the GPU, so the
// renderer's handle is never copied with it (a painted copy must not overwrite the original's upload).
struct GpuCache {
    mutable std::uint32_t gpuHandle = 0;  // renderer-owned (0 = not uploaded)
    mutable std::uint32_t gpuRevision = 0;
    GpuCache() = default;
    GpuCache(const GpuCache&) {}
    GpuCache& operator=(const GpuCache&) {
        gpuHandle = gpuRevision = 0;
        return *this;
    }
};

// Pixels on the CPU; renderers upload on first use and re-upload when `revision` moves.
// A texture loaded from a PNG knows its size from the file's header and decodes its pixels only when
// first drawn or read (LoadPixels); once uploaded, the renderer frees them again (ReleaseDecodedPixels),
// since they can be decoded again. Textures made in code (screenshots, glyph pages) keep their pixels.
// A blank made with Storage::OnFirstUse has no pixels in memory until LoadPixels or ReadPixels needs
// them; until then it reads as transparent black, as any blank does.
// The pixels of a file texture are the file's: paint only on a texture made in code.
class Texture2D : public Asset, public GpuCache {
public:
    // When a blank texture's pixels are made: at once (code may write `pixels` straight away), or when
    // first read, drawn or copied into (for pictures that may never be taken, such as screenshots).
    enum class Storage { Now, OnFirstUse };
    Texture2D() = default;
    // A transparent black w x h texture.
    Texture2D(int w, int h, Storage storage = Storage::Now)
        : width(w),
          height(h),
          pixels(storage == Storage::Now ? static_cast<std::size_t>(w) * h * 4 : 0, 0),
          blankUntilUsed_(storage == Storage::OnFirstUse) {}
    int width = 0;
    int height = 0;
    mutable std::vector<std::uint8_t> pixels;  // RGBA8, first row at the bottom; empty until decoded or used
    std::string sourceFile;                    // the PNG behind a loaded texture; empty for one made in code
    // True when the pixels are in memory, decoding the source file (or making the blank) first if need be.
    bool LoadPixels() const;
    // Frees pixels that were decoded from the source file (nothing else is freed).
    void ReleaseDecodedPixels() const;
    std::uint32_t revision = 0;
    enum class Wrap { Clamp, Repeat } wrap = Wrap::Clamp;
    enum class Filter { Point, Bilinear } filter = Filter::Bilinear;
    Color GetPixel(int x, int y) const;
    bool SavePng(const std::string& filePath) const;

private:
    mutable bool decoded_ = false;       // the pixels in memory came from sourceFile
    bool blankUntilUsed_ = false;        // made with Storage::OnFirstUse: missing pixels are transparent black
    mutable bool decodeFailed_ = false;  // the source could not be decoded; not tried again
};

class Sprite : public Asset {
public:
    std::shared_ptr<Texture2D> texture;
    Rect rect;                      // pixels within the texture
    Vector4 border{0, 0, 0, 0};     // 9-slice: left, bottom, right, top (pixels)
    float pixelsPerUnit = 100.0f;
};

class AudioClip : public Asset {
public:
    std::string filePath;  // absolute file; the audio backend decodes it
    float length = 0.0f;   // seconds
    int frequency = 0;
    int channels = 0;
    mutable void* backendHandle = nullptr;  // owned by the audio backend
};

struct SubMesh {
    std::string name;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;
};

class Mesh : public Asset, public GpuCache {
public:
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<std::uint32_t> indices;
    std::uint32_t revision = 0;  // bump after editing so renderers re-upload
    void SetColors(const Color& c) {
        colors.assign(positions.size(), c);
        ++revision;
    }
    static std::shared_ptr<Mesh> Cube();  // unit cube centred at the origin
    static std::shared_ptr<Mesh> Quad();  // unit quad in the xy plane facing -z
};

// Several meshes from one model file ("Mesh/Mon/<model>").
class MeshSet : public Asset {
public:
    std::vector<std::shared_ptr<Mesh>> meshes;
};

// A template of scene objects: the parsed data file, instantiated by GameObject::Instantiate.
class Prefab : public Asset {
public:
    nlohmann::json root;
};

class Resources {
public:
    // Root folder of the resources; the program sets it before loading anything.
    static void SetRoot(std::string root);
    static const std::string& root();
    // Where the build left the templates pre-parsed (their relative paths + ".hlt"); "" reads only JSON.
    // A pre-parsed file is used only while it matches its JSON byte for byte.
    static void SetPreparsedRoot(std::string folder);
    // Absolute file for a resource path and extension ("Audio/FX/Coin 2", ".wav"). Paths stay under the root:
    // an absolute path or one with a ".." step gives "" here, and Load refuses it with a log line.
    static std::string FilePath(std::string_view path, std::string_view extension);

    template <typename T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAny(typeid(T), path));
    }
    // Every resource of the kind directly in a folder, ordered by name.
    template <typename T>
    static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadAllAny(typeid(T), folder)) out.push_back(std::static_pointer_cast<T>(a));
        return out;
    }
    static std::shared_ptr<Asset> LoadOfKind(std::type_index kind, std::string_view path) {
        return LoadAny(kind, path);
    }
    // Drops cached resources that nothing else holds.
    static int UnloadUnusedAssets();
    static std::size_t cachedCount();

    // A loader reads the file at `filePath` into a new asset, or returns nullptr with a log line.
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& filePath)>;
    static void RegisterLoader(std::type_index kind, std::vector<std::string> extensions, Loader loader);

private:
    static std::shared_ptr<Asset> LoadAny(std::type_index kind, std::string_view path);
    static std::vector<std::shared_ptr<Asset>> LoadAllAny(std::type_index kind, std::string_view folder);
};

}  // namespace hl
