// Templates and scenes from data: objects, their components with bound fields, and children.
#include <algorithm>
#include <unordered_map>

#include "engine/core/engine_impl.h"

namespace hl {

struct ObjectSource {
    std::shared_ptr<Prefab> prefab;  // keeps the data alive
    const nlohmann::json* node = nullptr;
};

namespace {
std::unordered_map<std::string, ComponentRegistry::Factory>& Factories() {
    static std::unordered_map<std::string, ComponentRegistry::Factory> map;
    return map;
}

Vector3 ReadVec3(const nlohmann::json& j, Vector3 fallback) {
    if (!j.is_array() || j.size() < 2) return fallback;
    auto f = [&j](std::size_t i, float d) { return i < j.size() && j[i].is_number() ? j[i].get<float>() : d; };
    return {f(0, fallback.x), f(1, fallback.y), f(2, fallback.z)};
}
}  // namespace

void ComponentRegistry::Register(std::string_view typeName, Factory factory) {
    Factories()[std::string(typeName)] = factory;
}
std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    auto it = Factories().find(std::string(typeName));
    return it == Factories().end() ? nullptr : it->second();
}
bool ComponentRegistry::Has(std::string_view typeName) { return Factories().count(std::string(typeName)) > 0; }

// ---- FieldBinder ----

FieldBinder::FieldBinder(const nlohmann::json& data, GameObject& templateRoot, GameObject& self)
    : data_(data), root_(templateRoot), self_(self) {}

#define HL_FIELD_OR_RETURN(key)                          \
    const std::string k(key);                            \
    if (!data_.is_object() || !data_.contains(k)) return; \
    const nlohmann::json& j = data_[k];

void FieldBinder::BindValue(std::string_view key, bool& v) {
    HL_FIELD_OR_RETURN(key);
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number()) v = j.get<double>() != 0;
}
void FieldBinder::BindValue(std::string_view key, int& v) {
    HL_FIELD_OR_RETURN(key);
    if (j.is_number()) v = static_cast<int>(j.get<double>());
}
void FieldBinder::BindValue(std::string_view key, std::int64_t& v) {
    HL_FIELD_OR_RETURN(key);
    if (j.is_number_integer()) v = j.get<std::int64_t>();
    else if (j.is_number()) v = static_cast<std::int64_t>(j.get<double>());
}
void FieldBinder::BindValue(std::string_view key, float& v) {
    HL_FIELD_OR_RETURN(key);
    if (j.is_number()) v = j.get<float>();
}
void FieldBinder::BindValue(std::string_view key, std::string& v) {
    HL_FIELD_OR_RETURN(key);
    if (j.is_string()) v = j.get<std::string>();
}
void FieldBinder::BindValue(std::string_view key, Vector2& v) {
    HL_FIELD_OR_RETURN(key);
    const Vector3 r = ReadVec3(j, Vector3(v, 0));
    v = {r.x, r.y};
}
void FieldBinder::BindValue(std::string_view key, Vector3& v) {
    HL_FIELD_OR_RETURN(key);
    v = ReadVec3(j, v);
}
void FieldBinder::BindValue(std::string_view key, Color& v) {
    HL_FIELD_OR_RETURN(key);
    if (j.is_array() && j.size() >= 3) {
        v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
    } else if (j.is_object()) {
        v = {j.value("r", v.r), j.value("g", v.g), j.value("b", v.b), j.value("a", v.a)};
    }
}
void FieldBinder::BindValue(std::string_view key, std::vector<float>& v) {
    HL_FIELD_OR_RETURN(key);
    if (!j.is_array()) return;
    v.clear();
    for (const auto& e : j)
        if (e.is_number()) v.push_back(e.get<float>());
}
void FieldBinder::BindValue(std::string_view key, std::vector<std::string>& v) {
    HL_FIELD_OR_RETURN(key);
    if (!j.is_array()) return;
    v.clear();
    for (const auto& e : j)
        if (e.is_string()) v.push_back(e.get<std::string>());
}
void FieldBinder::BindValue(std::string_view key, GameObject*& v) {
    HL_FIELD_OR_RETURN(key);
    if (!j.is_string()) return;
    GameObject** slot = &v;
    pending_.push_back({j.get<std::string>(), [slot](GameObject* go) { *slot = go; }});
}
void FieldBinder::BindValue(std::string_view key, Transform*& v) {
    HL_FIELD_OR_RETURN(key);
    if (!j.is_string()) return;
    Transform** slot = &v;
    pending_.push_back({j.get<std::string>(), [slot](GameObject* go) { *slot = go ? &go->transform() : nullptr; }});
}
void FieldBinder::BindValue(std::string_view key, std::vector<GameObject*>& v) {
    HL_FIELD_OR_RETURN(key);
    if (!j.is_array()) return;
    v.assign(j.size(), nullptr);
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) continue;
        std::vector<GameObject*>* list = &v;
        pending_.push_back({j[i].get<std::string>(), [list, i](GameObject* go) { (*list)[i] = go; }});
    }
}
void FieldBinder::BindComponentRef(std::string_view key, std::function<bool(GameObject*)> assign) {
    HL_FIELD_OR_RETURN(key);
    if (!j.is_string()) return;
    const std::string path = j.get<std::string>();
    pending_.push_back({path, [assign = std::move(assign), path](GameObject* go) {
                            if (!assign(go) && go) LogWarning("{} has no component of the bound kind.", path);
                        }});
}
bool FieldBinder::BindAsset(std::string_view key, std::shared_ptr<Asset>& out, std::type_index kind) {
    const std::string k(key);
    if (!data_.is_object() || !data_.contains(k)) return false;
    const nlohmann::json& j = data_[k];
    if (!j.is_string()) return false;
    out = Resources::LoadOfKind(kind, j.get<std::string>());
    if (!out) LogWarning("Missing resource {} for field {}.", j.get<std::string>(), k);
    return true;
}
#undef HL_FIELD_OR_RETURN

GameObject* FieldBinder::ResolvePath(const std::string& path) const {
    if (path.empty() || path == ".") return &self_;
    if (path[0] == '/') return Scene::Find(std::string_view(path).substr(1));  // absolute scene path
    if (path.rfind("./", 0) == 0) {
        Transform* t = self_.transform().Find(std::string_view(path).substr(2));
        return t ? &t->gameObject() : nullptr;
    }
    Transform* t = root_.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

void FieldBinder::ResolveReferences() {
    for (PendingRef& ref : pending_) {
        GameObject* go = ResolvePath(ref.path);
        if (!go) LogWarning("Reference {} from {} not found.", ref.path, self_.name());
        ref.assign(go);
    }
    pending_.clear();
}

// ---- building objects from data ----

struct Instantiator {
    struct Bound {
        std::unique_ptr<FieldBinder> binder;
    };
    std::vector<Bound> binders;
    std::shared_ptr<Prefab> prefab;
    int depth = 0;

    GameObject* Build(const nlohmann::json& node, Transform* parent, GameObject* root) {
        if (!node.is_object()) {
            LogWarning("A template node is not an object; skipped.");
            return nullptr;
        }
        // A nested template: instantiate it, then apply this node's overrides.
        if (node.contains("prefab") && node["prefab"].is_string()) {
            if (++depth > 16) {
                LogError("Templates nest too deep at {}.", node["prefab"].get<std::string>());
                --depth;
                return nullptr;
            }
            auto inner = Resources::Load<Prefab>(node["prefab"].get<std::string>());
            if (!inner) {
                LogError("Missing template {}.", node["prefab"].get<std::string>());
                --depth;
                return nullptr;
            }
            std::shared_ptr<Prefab> outer = prefab;
            prefab = inner;
            GameObject* go = Build(inner->root, parent, nullptr);
            prefab = outer;
            --depth;
            if (go) ApplyTransform(node, *go);
            return go;
        }
        GameObject* go = GameObject::Create(node.value("name", std::string("GameObject")), parent);
        auto src = std::make_shared<ObjectSource>();
        src->prefab = prefab;
        src->node = &node;
        go->source_ = src;
        if (!root) root = go;
        ApplyTransform(node, *go);
        if (node.contains("components") && node["components"].is_array()) {
            for (const auto& cdata : node["components"]) {
                const std::string type = cdata.value("type", std::string());
                auto component = ComponentRegistry::Create(type);
                if (!component) {
                    LogWarning("Unknown component type \"{}\" on {}; skipped.", type, go->name());
                    continue;
                }
                Component* c = go->AddComponent(std::move(component));
                auto binder = std::make_unique<FieldBinder>(cdata, *root, *go);
                if (cdata.contains("enabled") && cdata["enabled"].is_boolean())
                    c->enabled_ = cdata["enabled"].get<bool>();
                c->Bind(*binder);
                binders.push_back({std::move(binder)});
            }
        }
        if (node.contains("children") && node["children"].is_array())
            for (const auto& child : node["children"]) Build(child, &go->transform(), root);
        return go;
    }

    static void ApplyTransform(const nlohmann::json& node, GameObject& go) {
        if (node.contains("name") && node["name"].is_string()) go.SetName(node["name"].get<std::string>());
        if (node.contains("layer") && node["layer"].is_number_integer()) go.SetLayer(node["layer"].get<int>());
        Transform& t = go.transform();
        if (node.contains("position")) t.SetLocalPosition(ReadVec3(node["position"], t.localPosition()));
        if (node.contains("rotation")) t.SetLocalEulerAngles(ReadVec3(node["rotation"], Vector3(0)));
        if (node.contains("scale")) t.SetLocalScale(ReadVec3(node["scale"], t.localScale()));
        if (node.contains("active") && node["active"].is_boolean()) go.activeSelf_ = node["active"].get<bool>();
    }

    // Awake runs once every field and reference of the whole tree is in place.
    static GameObject* Run(const nlohmann::json& node, std::shared_ptr<Prefab> prefab, Transform* parent) {
        Engine::Impl& impl = CurrentImpl();
        ++impl.awakeSuspended;
        Instantiator inst;
        inst.prefab = std::move(prefab);
        GameObject* go = inst.Build(node, parent, nullptr);
        for (auto& b : inst.binders) b.binder->ResolveReferences();
        if (go) {
            // Active flags were set quietly during the build; settle them top-down now.
            Transform* p = go->transform().parent();
            SettleActive(*go, p ? p->gameObject().activeInHierarchy() : true);
        }
        --impl.awakeSuspended;
        if (impl.awakeSuspended == 0) {
            std::vector<Component*> pending;
            pending.swap(impl.pendingAwake);
            for (Component* c : pending)
                if (c->gameObject().activeInHierarchy()) impl.RunAwake(c);
        }
        return go;
    }

    static void SettleActive(GameObject& go, bool parentActive) {
        go.activeInHierarchy_ = parentActive && go.activeSelf_;
        for (Transform* child : go.transform().children()) SettleActive(child->gameObject(), go.activeInHierarchy_);
    }
};

GameObject* GameObject::Instantiate(std::string_view templatePath, Transform* parent) {
    auto prefab = Resources::Load<Prefab>(templatePath);
    if (!prefab) {
        LogError("Missing template {}.", templatePath);
        return nullptr;
    }
    return Instantiator::Run(prefab->root, prefab, parent);
}

GameObject* GameObject::Instantiate(const GameObject& original, Transform* parent) {
    if (!original.source_ || !original.source_->node) {
        LogWarning("{} was not made from data; its copy is an empty object.", original.name());
        return Create(original.name(), parent);
    }
    GameObject* go = Instantiator::Run(*original.source_->node, original.source_->prefab, parent);
    if (go) {
        go->SetName(original.name());
        go->transform().SetLocalPosition(original.transform().localPosition());
        go->transform().SetLocalRotation(original.transform().localRotation());
        go->transform().SetLocalScale(original.transform().localScale());
    }
    return go;
}

// ---- scenes ----

bool Scene::LoadAdditive(std::string_view sceneName) {
    const std::string path = "Scenes/" + std::string(sceneName);
    auto prefab = Resources::Load<Prefab>(path);
    if (!prefab) {
        LogError("Missing scene {}.", sceneName);
        return false;
    }
    const nlohmann::json& objects = prefab->root.contains("objects") ? prefab->root["objects"] : prefab->root;
    Engine::Impl& impl = CurrentImpl();
    auto build = [&](const nlohmann::json& node) {
        if (GameObject* go = Instantiator::Run(node, prefab, nullptr)) impl.rootScene[go] = std::string(sceneName);
    };
    if (objects.is_array()) {
        for (const auto& node : objects) build(node);
    } else {
        build(objects);
    }
    return true;
}

bool Scene::Unload(std::string_view sceneName) {
    Engine::Impl& impl = CurrentImpl();
    bool any = false;
    std::vector<GameObject*> roots = impl.roots;
    for (GameObject* go : roots) {
        auto it = impl.rootScene.find(go);
        if (it != impl.rootScene.end() && it->second == sceneName) {
            GameObject::Destroy(go);
            any = true;
        }
    }
    return any;
}

const std::vector<GameObject*>& Scene::rootObjects() { return CurrentImpl().roots; }

GameObject* Scene::Find(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (GameObject* root : CurrentImpl().roots) {
        if (root->isDestroyed() || root->name() != first) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace hl
