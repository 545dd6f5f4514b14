/*
 * Turns resource paths into cached assets, one for each kind and path, and holds the image and
 * mesh code behind them. A load checks the path's text, tries the kind's extensions in order,
 * checks where the file really lies, then runs the registered loader and caches its result.
 * LoadAllAny reads a folder once and lends that listing to the single loads, sparing them disk
 * checks. Textures load with just their size; the pixels are decoded at first use and can be
 * dropped and decoded again.
 */
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/engine_impl.h"
#include "engine/core/template_cache.h"

namespace fs = std::filesystem;

namespace hl {

namespace {
// How one kind of asset is read. The extensions are tried in order and the first file found
// decides, even if its loader then fails.
struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::Loader loader;
};
// The entries of one folder, read once by LoadAll: whether the files it loads exist (each file, a
// sprite's settings beside it) is answered from here, not by a stat apiece.
struct FolderListing {
    std::string prefix;                              // the folder's absolute path as FilePath spells it, with '/'
    std::vector<std::pair<std::string, bool>> names;  // every entry, sorted; true for a regular file
    std::vector<std::string> links;                    // the entries that are symbolic links, sorted
    // Empty when `file` lies elsewhere; else whether it is there (as a regular file when asked).
    std::optional<bool> Knows(const std::string& file, bool regular) const {
        const std::optional<std::string_view> name = NameOf(file);
        if (!name) return std::nullopt;
        // Needs the names in order, so LoadAllAny sorts them before it lends the listing.
        auto it = std::lower_bound(names.begin(), names.end(), *name,
                                   [](const auto& entry, std::string_view n) { return entry.first < n; });
        // A name the folder lacks answers false, not empty, so the caller does not ask the disk
        // again. A subfolder named "a.json" is found but fails when a regular file is wanted.
        return it != names.end() && it->first == *name && (it->second || !regular);
    }
    // Empty when `file` lies elsewhere; else whether it is a symbolic link.
    std::optional<bool> IsLink(const std::string& file) const {
        const std::optional<std::string_view> name = NameOf(file);
        if (!name) return std::nullopt;
        return std::binary_search(links.begin(), links.end(), *name, std::less<>());
    }

private:
    // Takes direct children only: with the prefix "res/ui/", "res/ui/a.png" gives "a.png", while
    // "res/ui/sub/a.png" gives nothing. The view points into `file` and must not outlive it.
    std::optional<std::string_view> NameOf(const std::string& file) const {
        if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
        const std::string_view name = std::string_view(file).substr(prefix.size());
        if (name.find('/') != std::string_view::npos) return std::nullopt;
        return name;
    }
};

struct ResourceState {
    std::string root;  // set by the program from where it finds its resources
    std::string preparsedRoot;  // the build's pre-parsed templates, mirroring the root's folders; "" for none
    std::optional<fs::path> realRoot;  // the root with every link resolved, found on first use
    // Refusals are remembered as well. The answers hold for one root only, so SetRoot clears them.
    std::unordered_map<std::string, bool> realDirs;  // folder as joined -> whether it really lies under the root
    std::unordered_map<std::type_index, LoaderEntry> loaders;
    // The kind is part of the key, so one PNG can be cached both as a Texture2D and as a Sprite.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
    // Points at a local of LoadAllAny, which puts the earlier value back before that local dies.
    const FolderListing* listing = nullptr;  // set while LoadAll loads a folder's files
    bool builtinsRegistered = false;
};
ResourceState& State();

bool FileExists(const std::string& file, bool regular) {
    if (const FolderListing* listing = State().listing)
        if (auto known = listing->Knows(file, regular)) return *known;
    if (!regular) return fs::exists(file);
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

std::optional<std::string> ReadFile(const std::string& file) {
    // Opened at the end, so that tellg gives the size.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // One read of the whole file where its size is known.
    if (const std::streamoff size = in.tellg(); size >= 0 && in.seekg(0)) {
        std::string text(static_cast<std::size_t>(size), '\0');
        // The peek confirms that the file ends where its size said; if more follows, the slower
        // read below starts over. An empty file passes here as an empty string.
        if (in.read(text.data(), size) && in.peek() == std::char_traits<char>::eof()) return text;
        // A short read sets the fail bit, and the seek would not work until it is cleared.
        in.clear();
        in.seekg(0);
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<nlohmann::json> ParseJson(const std::string& text, const std::string& file) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        LogError("Bad JSON in {}: {}; ignored.", file, e.what());
        return std::nullopt;
    }
}

// A missing file and bad JSON both come back empty; only the bad JSON is logged.
std::optional<nlohmann::json> ReadJson(const std::string& file) {
    auto text = ReadFile(file);
    if (!text) return std::nullopt;
    return ParseJson(*text, file);
}

std::string JoinUnder(const std::string& root, std::string relative);

// A template's tree: from its pre-parsed file when that was made from exactly this text, else parsed.
std::optional<nlohmann::json> ReadTemplate(const std::string& file, const std::string& preparsedRoot,
                                           const std::string& root) {
    // Read even when a pre-parsed file exists, because Decode judges that file against this text.
    auto text = ReadFile(file);
    if (!text) return std::nullopt;
    const std::string prefix = JoinUnder(root, "");
    if (!preparsedRoot.empty() && file.size() > prefix.size() && file.compare(0, prefix.size(), prefix) == 0) {
        // The same relative place under the other root, with the extension added to the full name:
        // with the roots "res" and "pre", "res/ui/a.json" becomes "pre/ui/a.json" followed by
        // Extension.
        const std::string cachedFile =
            JoinUnder(preparsedRoot, file.substr(prefix.size()) + std::string(template_cache::Extension));
        if (auto cached = ReadFile(cachedFile)) {
            nlohmann::json tree;
            switch (template_cache::Decode(*cached, *text, tree)) {
                case template_cache::Status::Ok: return tree;
                case template_cache::Status::Stale:
                    LogInfo("{} changed since the build pre-parsed it; reading the JSON.", file);
                    break;
                case template_cache::Status::Damaged:
                    LogWarning("The pre-parsed template {} is damaged; reading the JSON.", cachedFile);
                    break;
            }
        }
    }
    return ParseJson(*text, file);
}

bool DecodePng(const std::string& file, int& w, int& h, std::vector<std::uint8_t>& pixels) {
    int channels = 0;
    // The flip is a global switch in stb_image, so it is set again before each decode.
    stbi_set_flip_vertically_on_load(1);  // first row at the bottom, as textures are sampled
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        LogError("Cannot read the image {}: {}", file, stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return false;
    }
    // Four bytes a pixel whatever the file holds, as the last argument of stbi_load asked;
    // `channels` receives the file's own count and is not used.
    pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

// Each byte is widened before its shift, since a promoted int would run into its sign bit for a
// first byte of 128 or more. The bytes 0, 0, 1, 0 give 256.
std::uint32_t BigEndian32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The size of a PNG from its signature and IHDR chunk, in one read. True only where stb_image's own
// header check passes with this size, so anything else goes to stb_image, which names what is wrong.
bool ReadPngSize(const std::string& file, int& w, int& h) {
    unsigned char head[8 + 8 + 13];  // signature, IHDR length and type, IHDR data
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    static constexpr unsigned char Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A file shorter than these 29 bytes fails here too, as the read comes back short.
    if (got != static_cast<ssize_t>(sizeof head) || std::memcmp(head, Signature, 8) != 0 ||
        BigEndian32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    const std::uint32_t width = BigEndian32(head + 16), height = BigEndian32(head + 20);
    const unsigned depth = head[24], colour = head[25];
    constexpr std::uint32_t MaxSide = 1u << 24;
    // Grey, RGB, grey + alpha, RGBA; palette images make stb_image read further, so they go to it.
    const bool plainColour = colour == 0 || colour == 2 || colour == 4 || colour == 6;
    const bool validDepth = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    // Bytes 26 to 28 are compression, filter and interlace: PNG defines only method 0 for the
    // first two, and 0 or 1 for the last.
    if (!plainColour || !validDepth || head[26] != 0 || head[27] != 0 || head[28] > 1 || width == 0 ||
        height == 0 || width > MaxSide || height > MaxSide)
        return false;
    // In the colour type, bit 2 stands for RGB and bit 4 for alpha: type 6 gives 3 + 1 = 4
    // channels, type 4 gives 2 and type 0 gives 1.
    const std::uint32_t channels = (colour & 2 ? 3 : 1) + (colour & 4 ? 1 : 0);
    // Divides rather than multiplies, so nothing can overflow. At width 32768 with 4 channels the
    // limit is 1073741824 / 32768 / 4 = 8192 rows.
    if ((1u << 30) / width / channels < height) return false;
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

// Only the header: the pixels wait until something draws or reads them.
std::shared_ptr<Texture2D> LoadPng(const std::string& file) {
    int w = 0, h = 0, channels = 0;
    if (!ReadPngSize(file, w, h) && (!stbi_info(file.c_str(), &w, &h, &channels) || w <= 0 || h <= 0)) {
        LogError("Cannot read the image {}: {}", file, stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>();
    tex->width = w;
    tex->height = h;
    // LoadPixels decodes from this path later, so the file must still be there then, with the same
    // size.
    tex->sourceFile = file;
    return tex;
}

// Walks a flat array in groups of `dims` and gives `push` the index where each group starts: six
// numbers with `dims` 3 call it at 0 and 3. A length that does not divide evenly rejects the whole
// array, so `push` can read its full group without a bounds check.
bool ReadVec(const nlohmann::json& j, const char* key, std::size_t dims, auto&& push) {
    if (!j.contains(key)) return false;
    const auto& arr = j[key];
    if (!arr.is_array() || arr.size() % dims != 0) return false;
    for (std::size_t i = 0; i < arr.size(); i += dims) push(arr, i);
    return true;
}

// A list that is missing or has the wrong length stays empty, and an entry that is not a number
// reads as 0. The lists are read independently, so their lengths may differ.
std::shared_ptr<Mesh> MeshFromJson(const nlohmann::json& j) {
    auto mesh = std::make_shared<Mesh>();
    auto f = [](const nlohmann::json& a, std::size_t i) { return a[i].is_number() ? a[i].get<float>() : 0.0f; };
    ReadVec(j, "positions", 3, [&](auto& a, std::size_t i) { mesh->positions.push_back({f(a, i), f(a, i + 1), f(a, i + 2)}); });
    ReadVec(j, "normals", 3, [&](auto& a, std::size_t i) { mesh->normals.push_back({f(a, i), f(a, i + 1), f(a, i + 2)}); });
    ReadVec(j, "uvs", 2, [&](auto& a, std::size_t i) { mesh->uvs.push_back({f(a, i), f(a, i + 1)}); });
    ReadVec(j, "colors", 4, [&](auto& a, std::size_t i) { mesh->colors.push_back({f(a, i), f(a, i + 1), f(a, i + 2), f(a, i + 3)}); });
    // Has to follow the positions, because an index at or past their count is skipped.
    if (j.contains("indices") && j["indices"].is_array())
        for (const auto& v : j["indices"])
            if (v.is_number_unsigned() && v.get<std::uint32_t>() < mesh->positions.size()) mesh->indices.push_back(v.get<std::uint32_t>());
    // Keeps whole triangles: 8 indices become 8 / 3 * 3 = 6.
    if (mesh->indices.size() % 3 != 0) mesh->indices.resize(mesh->indices.size() / 3 * 3);
    return mesh;
}

void RegisterBuiltins(ResourceState& s) {
    // Set first, so a State() call made while the table is being filled would not register again.
    s.builtinsRegistered = true;
    auto text = [](const std::string& file) -> std::shared_ptr<Asset> {
        auto content = ReadFile(file);
        if (!content) return nullptr;
        auto asset = std::make_shared<TextAsset>();
        asset->text = std::move(*content);
        return asset;
    };
    // Several kinds share ".json": the kind asked for picks the loader, never the extension.
    s.loaders[typeid(TextAsset)] = {{".json", ".txt"}, text};
    s.loaders[typeid(Texture2D)] = {{".png"}, [](const std::string& file) -> std::shared_ptr<Asset> { return LoadPng(file); }};
    s.loaders[typeid(Sprite)] = {{".png"}, [](const std::string& file) -> std::shared_ptr<Asset> {
        auto tex = LoadPng(file);
        if (!tex) return nullptr;
        auto sprite = std::make_shared<Sprite>();
        sprite->texture = tex;
        sprite->rect = {0, 0, static_cast<float>(tex->width), static_cast<float>(tex->height)};
        // Cuts the four characters of ".png", the one extension registered for this kind:
        // "ui/a.png" looks for "ui/a.sprite.json".
        const std::string side = file.substr(0, file.size() - 4) + ".sprite.json";
        // The settings are optional. During a folder load the listing answers this, without
        // touching the disk.
        if (FileExists(side, false)) {
            if (auto meta = ReadJson(side); meta && meta->is_object()) {
                if (meta->contains("border")) {
                    const auto& b = (*meta)["border"];
                    // All four numbers or none: one bad entry leaves the border as Sprite starts
                    // out.
                    if (b.is_array() && b.size() == 4 && std::all_of(b.begin(), b.end(), [](auto& v) { return v.is_number(); }))
                        sprite->border = {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()};
                    else LogError("{}: \"border\" wants four numbers; no border.", side);
                }
                if (meta->contains("pixelsPerUnit")) {
                    const auto& ppu = (*meta)["pixelsPerUnit"];
                    if (ppu.is_number() && ppu.get<float>() > 0) sprite->pixelsPerUnit = ppu.get<float>();
                    else LogError("{}: \"pixelsPerUnit\" wants a number above 0; using 100.", side);
                }
            } else if (meta) {
                // Reached for valid JSON of another type, such as an array; a parse error has been
                // logged by ParseJson. The sprite is returned either way.
                LogError("{}: sprite settings must be a JSON object; ignored.", side);
            }
        }
        return sprite;
    }};
    s.loaders[typeid(Mesh)] = {{".json"}, [](const std::string& file) -> std::shared_ptr<Asset> {
        auto j = ReadJson(file);
        if (!j) return nullptr;
        // Takes the first mesh of a list. With no list, or an empty one, the file itself is read
        // as the mesh.
        if (j->contains("meshes") && (*j)["meshes"].is_array() && !(*j)["meshes"].empty())
            return MeshFromJson((*j)["meshes"][0]);
        return MeshFromJson(*j);
    }};
    s.loaders[typeid(MeshSet)] = {{".json"}, [](const std::string& file) -> std::shared_ptr<Asset> {
        auto j = ReadJson(file);
        if (!j) return nullptr;
        auto set = std::make_shared<MeshSet>();
        // Unlike the Mesh loader, an empty list counts here and gives an empty set; a file without
        // a list becomes a set of one.
        if (j->contains("meshes") && (*j)["meshes"].is_array()) {
            for (const auto& m : (*j)["meshes"]) set->meshes.push_back(MeshFromJson(m));
        } else {
            set->meshes.push_back(MeshFromJson(*j));
        }
        return set;
    }};
    // The reference stays valid because State() keeps the state in a static. Both roots are read
    // at each load, so a later SetRoot or SetPreparsedRoot takes effect here.
    s.loaders[typeid(Prefab)] = {{".json"}, [&s](const std::string& file) -> std::shared_ptr<Asset> {
        auto j = ReadTemplate(file, s.preparsedRoot, s.root);
        if (!j) return nullptr;
        if (!j->is_object()) {
            LogError("{}: a template must be a JSON object, not {}.", file, j->type_name());
            return nullptr;
        }
        auto prefab = std::make_shared<Prefab>();
        prefab->root = std::move(*j);
        return prefab;
    }};
}

ResourceState& State() {
    static ResourceState state;
    if (!state.builtinsRegistered) RegisterBuiltins(state);
    return state;
}

// Drops trailing slashes only: "ui/a/" and "ui/a" share a cache entry, while "ui//a" has its own.
std::string NormalisePath(std::string_view path) {
    std::string p(path);
    while (!p.empty() && p.back() == '/') p.pop_back();
    return p;
}

// Resource paths come from data files too; each stays a plain relative path under the root.
// Plain string work, as std::filesystem reads a POSIX path: every lookup passes here.
bool StaysInsideRoot(std::string_view path) {
    // A NUL would end the name early in C calls such as open, which would then see another path
    // than the one checked here.
    if (path.find('\0') != std::string_view::npos) return false;
    if (!path.empty() && path.front() == '/') return false;
    // Looks at each part between slashes: "a/../b" is refused, "a..b" is not. The `<=` also visits
    // an empty last part, after which `start` is past the size and the loop ends.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// fs::path(root) / relative, for a relative path.
std::string JoinUnder(const std::string& root, std::string relative) {
    // With no root the path stays relative to the working directory.
    if (root.empty()) return relative;
    return root.back() == '/' ? root + relative : root + '/' + relative;
}

// Compares whole path components, so "/data/res2" is not under "/data/res" although the text
// begins alike. The root counts as under itself. Both paths must already be resolved, since links
// and ".." are not followed here.
bool IsUnder(const fs::path& real, const fs::path& root) {
    return std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first == root.end();
}

// A link inside the folder may point anywhere: what counts is where the file really is. Each folder is
// resolved once; a file is resolved only when it is a link itself.
bool ResolvesInsideRoot(const std::string& file) {
    ResourceState& s = State();
    std::error_code ec;
    if (!s.realRoot) s.realRoot = fs::canonical(s.root.empty() ? "." : s.root, ec);
    // A root that cannot be resolved is stored as an empty path, so files are refused until
    // SetRoot resets it.
    if (s.realRoot->empty()) return false;
    const std::size_t slash = file.rfind('/');
    // "ui/a.png" gives "ui", "/a.png" gives "/" and a bare "a.png" gives ".".
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    auto known = s.realDirs.find(dir);
    if (known == s.realDirs.end()) {
        const fs::path real = fs::canonical(dir, ec);
        known = s.realDirs.emplace(dir, !ec && IsUnder(real, *s.realRoot)).first;
    }
    std::optional<bool> link = s.listing ? s.listing->IsLink(file) : std::nullopt;
    // symlink_status looks at the link itself, where fs::status would follow it and report the
    // target.
    if (!link) link = fs::symlink_status(file, ec).type() == fs::file_type::symlink;
    // A file that is no link lies where its folder lies, so the folder's answer is enough.
    if (known->second && !*link) return true;
    // Left are links and files whose folder leads outside. A link whose target is under the root
    // is still accepted.
    const fs::path real = fs::canonical(file, ec);
    if (!ec && IsUnder(real, *s.realRoot)) return true;
    LogError("The resource file {} leads to {}, outside the resource folder; refused.", file,
             ec ? std::string("a place that cannot be resolved") : real.string());
    return false;
}
}  // namespace

bool Texture2D::LoadPixels() const {
    // Widened before multiplying: 20000 x 30000 x 4 is 2.4 billion, more than a 32-bit int holds.
    // A negative side counts as 0.
    const std::size_t size = static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 4;
    if (pixels.size() >= size && size > 0) return true;
    // A blank texture gets its zeroed memory only now. `decoded_` is left alone, since there is no
    // file to read these pixels from again.
    if (blankUntilUsed_ && sourceFile.empty() && size > 0) {
        pixels.assign(size, 0);
        return true;
    }
    if (sourceFile.empty() || decodeFailed_) return false;
    int w = 0, h = 0;
    // The decoded size must match the one taken from the header at load, because callers index the
    // pixels by `width` and `height`.
    if (!DecodePng(sourceFile, w, h, pixels) || w != width || h != height) {
        // DecodePng logs its own failures, so this is for a decode that worked but gave another
        // size.
        if (!pixels.empty()) LogError("The image {} changed size since it was loaded; not drawn.", sourceFile);
        pixels.clear();
        pixels.shrink_to_fit();
        decodeFailed_ = true;  // said once; it draws as a blank from now on
        return false;
    }
    decoded_ = true;
    return true;
}

// Drops only what LoadPixels decoded from a file, which the next use can decode again. Other
// pixels may be the sole copy and stay.
void Texture2D::ReleaseDecodedPixels() const {
    if (!decoded_) return;
    decoded_ = false;
    pixels.clear();
    // clear() alone would keep the capacity, and with it the memory.
    pixels.shrink_to_fit();
}

// Coordinates outside the image take the nearest edge, so x = -3 reads column 0. Rows decoded from
// a file start at the bottom.
Color Texture2D::GetPixel(int x, int y) const {
    if (width <= 0 || height <= 0 || !LoadPixels()) return Color::Clear();
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Rows follow one another with four bytes a pixel: at width 10, x = 3 and y = 2 start at byte
    // (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

bool Texture2D::SavePng(const std::string& filePath) const {
    // The result can be ignored, since the size test below catches pixels that did not load.
    LoadPixels();
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height * 4) return false;
    // Rows are held bottom first and a PNG starts at the top, so they are flipped back on the way
    // out.
    stbi_flip_vertically_on_write(1);
    const int ok = stbi_write_png(filePath.c_str(), width, height, 4, pixels.data(), width * 4);
    if (!ok) LogError("Cannot write the image {}.", filePath);
    return ok != 0;
}

// A cube of side 1 around the origin. Each face has four corners of its own, 24 in all, because
// neighbouring faces need different normals and uvs at the same point.
std::shared_ptr<Mesh> Mesh::Cube() {
    auto m = std::make_shared<Mesh>();
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // Two axes spanning the face, chosen so the winding faces outward.
        const Vector3 a = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        const Vector3 b = glm::cross(n, a);
        const auto base = static_cast<std::uint32_t>(m->positions.size());
        const Vector3 c = n * 0.5f;
        const Vector3 corners[4] = {c - a * 0.5f - b * 0.5f, c + a * 0.5f - b * 0.5f, c + a * 0.5f + b * 0.5f,
                                    c - a * 0.5f + b * 0.5f};
        // A picture on a face reads upright and unmirrored from outside: on the sides v runs up (+y)
        // and u to the viewer's right; on the top and bottom u runs along +x.
        const Vector3 up = std::abs(n.y) > 0.5f ? Vector3(0, 0, n.y > 0 ? 1.0f : -1.0f) : Vector3(0, 1, 0);
        const Vector3 right = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : glm::cross(n, up);
        for (int i = 0; i < 4; ++i) {
            m->positions.push_back(corners[i]);
            m->normals.push_back(n);
            // Corners lie at -0.5 or 0.5 along each axis, so adding 0.5 gives 0 to 1. On the +x
            // face, where `right` is +z, (0.5, -0.5, -0.5) gets (0, 0) and (0.5, 0.5, 0.5) gets
            // (1, 1).
            m->uvs.push_back({glm::dot(corners[i], right) + 0.5f, glm::dot(corners[i], up) + 0.5f});
            m->colors.push_back(Color::White());
        }
        // Two triangles sharing the diagonal from corner 0 to corner 2. `base` shifts them to this
        // face's corners: the third face starts at 8 and gives 8, 10, 9 and 8, 11, 10.
        for (std::uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) m->indices.push_back(base + i);
    }
    return m;
}

// A unit square in the z = 0 plane, centred on the origin; each uv is the corner's x and y plus
// 0.5.
std::shared_ptr<Mesh> Mesh::Quad() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    m->normals.assign(4, Vector3(0, 0, -1));
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->colors.assign(4, Color::White());
    m->indices = {0, 2, 1, 0, 3, 2};
    return m;
}

void Resources::SetRoot(std::string root) {
    State().root = std::move(root);
    // Both were worked out against the old root.
    State().realRoot.reset();
    State().realDirs.clear();
}
const std::string& Resources::root() { return State().root; }
void Resources::SetPreparsedRoot(std::string folder) { State().preparsedRoot = std::move(folder); }

std::string Resources::FilePath(std::string_view path, std::string_view extension) {
    if (!StaysInsideRoot(path)) return {};
    std::string file = JoinUnder(State().root, NormalisePath(path) + std::string(extension));
    std::error_code ec;
    // A refused path gives an empty string. A file that does not exist still gets its path back,
    // as there is nothing to resolve yet.
    if (fs::exists(file, ec) && !ResolvesInsideRoot(file)) return {};
    return file;
}

// Replaces an earlier loader of the same kind, built-in ones included, since State() has put those
// in first. Assets already cached stay as they are.
void Resources::RegisterLoader(std::type_index kind, std::vector<std::string> extensions, Loader loader) {
    State().loaders[kind] = {std::move(extensions), std::move(loader)};
}

std::shared_ptr<Asset> Resources::LoadAny(std::type_index kind, std::string_view pathView) {
    ResourceState& s = State();
    const std::string path = NormalisePath(pathView);
    auto key = std::make_pair(kind, path);
    // A hit skips the path checks, which the entry passed when it was first loaded.
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    auto lit = s.loaders.find(kind);
    if (lit == s.loaders.end()) {
        LogError("No loader for the kind of resource {}.", path);
        return nullptr;
    }
    if (!StaysInsideRoot(path)) {
        LogError("The resource path \"{}\" leaves the resource folder; refused.", path);
        return nullptr;
    }
    for (const std::string& ext : lit->second.extensions) {
        const std::string file = JoinUnder(s.root, path + ext);
        if (!FileExists(file, true)) continue;
        // A refused file ends the search; the remaining extensions are not tried.
        if (!ResolvesInsideRoot(file)) return nullptr;
        std::shared_ptr<Asset> asset;
        try {
            asset = lit->second.loader(file);
        } catch (const std::exception& e) {
            // A damaged file is a missing resource with a reason, never an abort.
            LogError("Cannot load {}: {}", file, e.what());
        }
        // Failures are not cached, so the next call for this path tries the file again.
        if (!asset) return nullptr;
        asset->path_ = path;
        // Without a '/' rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes the
        // name.
        asset->name_ = path.substr(path.rfind('/') + 1);  // the file stem: NormalisePath left no trailing '/'
        s.cache[key] = asset;
        return asset;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAllAny(std::type_index kind, std::string_view folderView) {
    ResourceState& s = State();
    std::vector<std::shared_ptr<Asset>> out;
    auto lit = s.loaders.find(kind);
    if (lit == s.loaders.end()) return out;
    const std::string folder = NormalisePath(folderView);
    if (!StaysInsideRoot(folder)) {
        LogError("The resource folder \"{}\" leaves the resource folder; refused.", folder);
        return out;
    }
    const fs::path dir = fs::path(s.root) / folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    FolderListing listing;
    listing.prefix = dir.string();
    // Must match what JoinUnder builds in LoadAny, or NameOf would find no file in the listing.
    // For an empty folder fs::path has already ended the root with '/', hence the test.
    if (listing.prefix.empty() || listing.prefix.back() != '/') listing.prefix += '/';
    std::vector<std::string> stems;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const bool regular = entry.is_regular_file(ec);
        std::string file = entry.path().filename().string();
        if (entry.is_symlink(ec)) listing.links.push_back(file);
        // Records every entry, not just those of this kind, because a loader may ask for side
        // files such as "x.sprite.json".
        listing.names.emplace_back(file, regular);
        if (!regular) continue;
        for (const std::string& ext : lit->second.extensions) {
            // The strict size test leaves out a file named just ".json", which has no stem.
            if (file.size() > ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0) {
                const std::string stem = file.substr(0, file.size() - ext.size());
                if (stem.find('.') != std::string::npos) continue;  // sidecars like "x.sprite.json"
                stems.push_back(stem);
                break;
            }
        }
    }
    // Directory order is unspecified, so sorting gives the result a fixed order. "a.json" and
    // "a.txt" both yield "a"; one is kept, and LoadAny picks the file by extension order.
    std::sort(stems.begin(), stems.end());
    stems.erase(std::unique(stems.begin(), stems.end()), stems.end());
    std::sort(listing.names.begin(), listing.names.end());
    std::sort(listing.links.begin(), listing.links.end());
    // Puts the earlier listing back on return or on an exception, so a LoadAllAny called from
    // inside a loader does not lose the outer one. Declared after `listing`, it is destroyed
    // first, and the state never points at a dead local.
    struct UseListing {
        ResourceState& s;
        const FolderListing* outer;
        ~UseListing() { s.listing = outer; }
    } use{s, std::exchange(s.listing, &listing)};
    // Assets that fail to load are left out, and ones already cached are returned as they are.
    for (const std::string& stem : stems)
        if (auto a = LoadAny(kind, folder.empty() ? stem : folder + "/" + stem)) out.push_back(a);
    return out;
}

int Resources::UnloadUnusedAssets() {
    ResourceState& s = State();
    int removed = 0;
    for (auto it = s.cache.begin(); it != s.cache.end();) {
        // A count of 1 means that the cache is the last owner. An asset held by another cached one
        // goes in this pass only if its holder was erased before it; otherwise it waits for the
        // next call.
        if (it->second.use_count() == 1) {
            it = s.cache.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

std::size_t Resources::cachedCount() { return State().cache.size(); }

}  // namespace hl
