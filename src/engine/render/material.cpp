// Materials: named shader properties, loaded from "Materials/<name>.json".
#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/engine/log.h"
#include "platform/engine/render.h"

namespace hl {

namespace {
// Keeps a shader name together with its colours, floats, textures and keywords, and builds such
// materials from JSON. The setters here raise a revision counter even when the new value equals
// the old one, so a change in the counter may not mean a change in content. On loading, a
// registered loader reads and parses the file, then FromJson feeds each usable entry through the
// same public setters. An entry of the wrong type is skipped and does not fail the load.
int DefaultQueueFor(const std::string& shader) {
    return shader == "Sky/Gradient" ? Material::QueueSky : Material::QueueOpaque;
}

// Accepts [r, g, b], [r, g, b, a] or an object with r, g, b and a keys. [0.2, 0.4, 0.6] gets alpha
// 1, and elements past the fourth are neither checked nor used.
bool ReadColor(const nlohmann::json& j, Color& out) {
    if (j.is_array() && j.size() >= 3) {
        for (std::size_t i = 0; i < j.size() && i < 4; ++i)
            if (!j[i].is_number()) return false;
        out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
        return true;
    }
    if (j.is_object()) {
        // Absent or non-numeric keys fall back one by one, so {"r": 1} is opaque red and {} is
        // opaque black; an object therefore never fails.
        auto num = [&j](const char* k, float d) { return j.contains(k) && j[k].is_number() ? j[k].get<float>() : d; };
        out = {num("r", 0), num("g", 0), num("b", 0), num("a", 1)};
        return true;
    }
    return false;
}
}  // namespace

// The queue is worked out from shader_, not from the moved-from parameter, so shader_ has to be
// declared before renderQueue_ in the class.
Material::Material(std::string shaderName) : shader_(std::move(shaderName)), renderQueue_(DefaultQueueFor(shader_)) {}

// Renderer::material() uses this to make a private copy. Colours and floats become independent,
// while textures stay shared through their pointers. A data member added to the class must be
// listed here too, or copies lose it.
Material::Material(const Material& other)
    : Asset(other),
      shader_(other.shader_),
      colors_(other.colors_),
      floats_(other.floats_),
      textures_(other.textures_),
      keywords_(other.keywords_),
      renderQueue_(other.renderQueue_),
      blend_(other.blend_) {}

// Resets the render queue to the new shader's default, so a custom queue has to be set after the
// shader.
void Material::SetShader(std::string shaderName) {
    shader_ = std::move(shaderName);
    renderQueue_ = DefaultQueueFor(shader_);
    ++revision;
}

void Material::SetColor(std::string_view property, const Color& value) {
    auto it = colors_.find(std::string(property));
    if (it == colors_.end()) colors_.emplace(std::string(property), value);
    else it->second = value;
    ++revision;
}

// An unset colour reads as white; use HasProperty to tell that from a stored white.
Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(std::string(property));
    return it == colors_.end() ? Color::White() : it->second;
}

void Material::SetFloat(std::string_view property, float value) {
    auto it = floats_.find(std::string(property));
    if (it == floats_.end()) floats_.emplace(std::string(property), value);
    else it->second = value;
    ++revision;
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(std::string(property));
    return it == floats_.end() ? 0.0f : it->second;
}

// A null texture is stored like any other: HasProperty then returns true although GetTexture
// returns nullptr.
void Material::SetTexture(std::string_view property, std::shared_ptr<Texture2D> texture) {
    textures_[std::string(property)] = std::move(texture);
    ++revision;
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
    auto it = textures_.find(std::string(property));
    return it == textures_.end() ? nullptr : it->second;
}

bool Material::HasProperty(std::string_view property) const {
    const std::string key(property);
    return colors_.count(key) || floats_.count(key) || textures_.count(key);
}

// Keywords are kept without duplicates, so enabling one twice still takes a single disable to
// remove it.
void Material::EnableKeyword(std::string_view keyword) {
    if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
    ++revision;
}

void Material::DisableKeyword(std::string_view keyword) {
    keywords_.erase(std::remove(keywords_.begin(), keywords_.end(), keyword), keywords_.end());
    ++revision;
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// Never returns null: data that is not an object gives a default material and an error in the log.
std::shared_ptr<Material> Material::FromJson(const nlohmann::json& data, std::string_view sourceName) {
    auto mat = std::make_shared<Material>();
    if (!data.is_object()) {
        LogError("Material {} is not a JSON object; using defaults.", sourceName);
        return mat;
    }
    // The shader comes first because SetShader overwrites the render queue that the next steps may
    // set.
    if (data.contains("shader")) {
        if (data["shader"].is_string()) mat->SetShader(data["shader"].get<std::string>());
        else LogWarning("Material {}: \"shader\" is not a string.", sourceName);
    }
    if (data.contains("renderQueue") && data["renderQueue"].is_number_integer())
        mat->SetRenderQueue(data["renderQueue"].get<int>());
    if (data.contains("blend") && data["blend"].is_string()) {
        const std::string b = data["blend"].get<std::string>();
        if (b == "opaque") mat->SetBlend(Blend::Opaque);
        else if (b == "alpha") mat->SetBlend(Blend::Alpha);
        else if (b == "additive") mat->SetBlend(Blend::Additive);
        else LogWarning("Material {}: unknown blend \"{}\".", sourceName, b);
        // Blended materials move to the transparent queue unless the file names a queue itself.
        // With "blend": "alpha" and "renderQueue": 2500 the queue stays 2500.
        if (mat->blend() != Blend::Opaque && !data.contains("renderQueue")) mat->SetRenderQueue(QueueTransparent);
    }
    if (data.contains("colors") && data["colors"].is_object()) {
        for (auto& [name, value] : data["colors"].items()) {
            Color c;
            if (ReadColor(value, c)) mat->SetColor(name, c);
            else LogWarning("Material {}: colour {} is not [r, g, b, a].", sourceName, name);
        }
    }
    if (data.contains("floats") && data["floats"].is_object()) {
        for (auto& [name, value] : data["floats"].items()) {
            if (value.is_number()) mat->SetFloat(name, value.get<float>());
            else LogWarning("Material {}: float {} is not a number.", sourceName, name);
        }
    }
    if (data.contains("textures") && data["textures"].is_object()) {
        for (auto& [name, value] : data["textures"].items()) {
            if (!value.is_string()) continue;
            // A texture that fails to load leaves its property unset instead of storing null.
            auto tex = Resources::Load<Texture2D>(value.get<std::string>());
            if (!tex) LogWarning("Material {}: missing texture {}.", sourceName, value.get<std::string>());
            else mat->SetTexture(name, tex);
        }
    }
    if (data.contains("keywords") && data["keywords"].is_array())
        for (const auto& k : data["keywords"])
            if (k.is_string()) mat->EnableKeyword(k.get<std::string>());
    // The setters above raised the counter once per entry; this gives each material parsed from an
    // object the same starting revision.
    mat->revision = 1;
    return mat;
}

void RegisterRenderLoaders() {
    // Guards against a second registration, as the static object below and outside callers can
    // both get here.
    static bool done = false;
    if (done) return;
    done = true;
    Resources::RegisterLoader(typeid(Material), {".json"}, [](const std::string& file) -> std::shared_ptr<Asset> {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            LogError("Cannot read the material {}.", file);
            return nullptr;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        // The last argument turns parse exceptions off; bad input comes back as a discarded value.
        // An unreadable file yields nullptr, but a malformed one still yields a default material.
        auto parsed = nlohmann::json::parse(ss.str(), nullptr, false);
        if (parsed.is_discarded()) {
            LogError("Bad JSON in the material {}; using defaults.", file);
            return std::make_shared<Material>();
        }
        return Material::FromJson(parsed, file);
    });
}

namespace {
// Materials load through templates as soon as the engine library is linked in.
struct AutoRegister {
    AutoRegister() { RegisterRenderLoaders(); }
} autoRegister;
}  // namespace

}  // namespace hl
