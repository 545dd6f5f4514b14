// Templates and scenes from data: objects, their components with bound fields, and children.
// Data files are outside input: every value is type-checked, and a wrong one is logged with the file, the
// object and the field instead of throwing.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "engine/core/engine_impl.h"

namespace hl {

// Ties a built object to the JSON node it came from, so Instantiate(const GameObject&) can build
// it again. The node is a plain pointer into the prefab's JSON, so it stays valid only while the
// prefab held beside it does.
struct ObjectSource {
    std::shared_ptr<Prefab> prefab;  // keeps the data alive
    const nlohmann::json* node = nullptr;
};

namespace {
// The map is a function-local static, made on first use, so Register works from static
// initialisers in other source files whatever order those run in.
std::unordered_map<std::string, ComponentRegistry::Factory>& Factories() {
    static std::unordered_map<std::string, ComponentRegistry::Factory> map;
    return map;
}

// A JSON number that fits a float.
bool IsFloat(const nlohmann::json& j) { return j.is_number() && std::abs(j.get<double>()) <= FLT_MAX; }

// Two or three numbers; true when the value had that shape.
bool ReadVec3(const nlohmann::json& j, Vector3& v) {
    // With two numbers v.z keeps the value it came in with, so the caller chooses the default by
    // setting v first: [3, 4] read into (0, 0, 5) gives (3, 4, 5). On failure v is untouched.
    if (!j.is_array() || j.size() < 2 || j.size() > 3 || !std::all_of(j.begin(), j.end(), IsFloat)) return false;
    v = {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : v.z};
    return true;
}

// "Prefabs/UI/Canvas.json", or what made the data when it did not come from a file.
std::string FileOf(const Prefab* prefab) {
    return prefab && !prefab->path().empty() ? prefab->path() + ".json" : std::string("template data");
}
}  // namespace

// A second registration under the same name replaces the first.
void ComponentRegistry::Register(std::string_view typeName, Factory factory) {
    Factories()[std::string(typeName)] = factory;
}
// An unknown name gives nullptr rather than an error; AddComponent below turns that into a logged
// fault.
std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) {
    auto it = Factories().find(std::string(typeName));
    return it == Factories().end() ? nullptr : it->second();
}
bool ComponentRegistry::Has(std::string_view typeName) { return Factories().count(std::string(typeName)) > 0; }

// ---- FieldBinder ----

FieldBinder::FieldBinder(const nlohmann::json& data, GameObject& templateRoot, GameObject& self)
    : data_(data), root_(templateRoot), self_(self) {}

// Declares k and j for the rest of the calling method, or returns from that method when the key is
// absent. An absent key is no fault: the field silently keeps its value. The contains test must
// come first, because indexing const JSON with a missing key is undefined.
#define HL_FIELD_OR_RETURN(key)                          \
    const std::string k(key);                            \
    if (!data_.is_object() || !data_.contains(k)) return; \
    const nlohmann::json& j = data_[k];

// The fault count is what later makes a scene load report failure, so a refused value has to come
// through here and not just be logged.
void FieldBinder::WrongType(const std::string& key, std::string_view wants) {
    ++faults_;
    LogError("{}: \"{}\" wants {}; keeping its default.", where_.empty() ? std::string("template data") : where_,
             key, wants);
}

void FieldBinder::BindValue(std::string_view key, bool& v) {
    HL_FIELD_OR_RETURN(key);
    // A number is accepted too: 0 is false and anything else, such as 0.5, is true.
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number()) v = j.get<double>() != 0;
    else WrongType(k, "true or false");
}
void FieldBinder::BindValue(std::string_view key, int& v) {
    HL_FIELD_OR_RETURN(key);
    // The range is tested on the double before the cast, because converting an out-of-range double
    // to int is undefined. Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (j.is_number() && std::abs(j.get<double>()) < 2147483648.0) v = static_cast<int>(j.get<double>());
    else WrongType(k, "a whole number");
}
void FieldBinder::BindValue(std::string_view key, std::int64_t& v) {
    HL_FIELD_OR_RETURN(key);
    // Whole numbers are read directly, since a double is exact only up to 2^53. The parser stores
    // large positive numbers as unsigned, and one above INT64_MAX would turn negative if it were
    // not refused here.
    if (j.is_number_integer() && !(j.is_number_unsigned() && j.get<std::uint64_t>() > INT64_MAX)) v = j.get<std::int64_t>();
    else if (j.is_number_float() && std::abs(j.get<double>()) < 9.2e18) v = static_cast<std::int64_t>(j.get<double>());
    else WrongType(k, "a whole number");
}
void FieldBinder::BindValue(std::string_view key, float& v) {
    HL_FIELD_OR_RETURN(key);
    if (IsFloat(j)) v = j.get<float>();
    else WrongType(k, "a number");
}
void FieldBinder::BindValue(std::string_view key, std::string& v) {
    HL_FIELD_OR_RETURN(key);
    if (j.is_string()) v = j.get<std::string>();
    else WrongType(k, "a string");
}
void FieldBinder::BindValue(std::string_view key, Vector2& v) {
    HL_FIELD_OR_RETURN(key);
    // ReadVec3 works on a copy, so v changes only on success. A third number in the data is
    // accepted and dropped.
    Vector3 r(v, 0);
    if (ReadVec3(j, r)) v = {r.x, r.y};
    else WrongType(k, "[x, y]");
}
void FieldBinder::BindValue(std::string_view key, Vector3& v) {
    HL_FIELD_OR_RETURN(key);
    if (!ReadVec3(j, v)) WrongType(k, "[x, y, z]");
}
void FieldBinder::BindValue(std::string_view key, Color& v) {
    HL_FIELD_OR_RETURN(key);
    // A channel that is missing or not a number keeps its present value, so {"a": 0.5} changes the
    // opacity alone.
    auto channel = [&j](const char* name, float d) { return j.contains(name) && IsFloat(j[name]) ? j[name].get<float>() : d; };
    if (j.is_array() && (j.size() == 3 || j.size() == 4) && std::all_of(j.begin(), j.end(), IsFloat)) {
        // A three-number colour is opaque, whatever alpha the field had before.
        v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
    } else if (j.is_object()) {
        v = {channel("r", v.r), channel("g", v.g), channel("b", v.b), channel("a", v.a)};
    } else {
        WrongType(k, "a colour [r, g, b] or [r, g, b, a]");
    }
}
void FieldBinder::BindValue(std::string_view key, std::vector<float>& v) {
    HL_FIELD_OR_RETURN(key);
    // The whole list is checked before v is cleared, so one bad entry leaves the default list
    // complete instead of half replaced.
    if (!j.is_array() || !std::all_of(j.begin(), j.end(), IsFloat)) return WrongType(k, "a list of numbers");
    v.clear();
    for (const auto& e : j) v.push_back(e.get<float>());
}
void FieldBinder::BindValue(std::string_view key, std::vector<std::string>& v) {
    HL_FIELD_OR_RETURN(key);
    if (!j.is_array() || !std::all_of(j.begin(), j.end(), [](auto& e) { return e.is_string(); }))
        return WrongType(k, "a list of strings");
    v.clear();
    for (const auto& e : j) v.push_back(e.get<std::string>());
}
// Object references cannot be filled in while binding, as the target may not be built yet. The
// path is queued together with the field's address, and ResolveReferences writes the pointer
// later. The component must therefore stay at the same address until then.
void FieldBinder::BindValue(std::string_view key, GameObject*& v) {
    HL_FIELD_OR_RETURN(key);
    if (j.is_null()) return;
    if (!j.is_string()) return WrongType(k, "an object path");
    GameObject** slot = &v;
    pending_.push_back({j.get<std::string>(), [slot](GameObject* go) { *slot = go; }});
}
void FieldBinder::BindValue(std::string_view key, Transform*& v) {
    HL_FIELD_OR_RETURN(key);
    if (j.is_null()) return;
    if (!j.is_string()) return WrongType(k, "an object path");
    Transform** slot = &v;
    // The queued path yields an object, and its transform is taken only at that point; a path that
    // was not found stores nullptr.
    pending_.push_back({j.get<std::string>(), [slot](GameObject* go) { *slot = go ? &go->transform() : nullptr; }});
}
void FieldBinder::BindValue(std::string_view key, std::vector<GameObject*>& v) {
    HL_FIELD_OR_RETURN(key);
    if (!j.is_array()) return WrongType(k, "a list of object paths");
    // The list gets its full size now, and the queued writes go in by index. ["A", null, "B"]
    // gives three slots with A in 0 and B in 2, so positions match the data even around nulls and
    // bad entries. The vector must not shrink before ResolveReferences runs.
    v.assign(j.size(), nullptr);
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (j[i].is_null()) continue;
        if (!j[i].is_string()) {
            WrongType(k + "[" + std::to_string(i) + "]", "an object path");
            continue;
        }
        std::vector<GameObject*>* list = &v;
        pending_.push_back({j[i].get<std::string>(), [list, i](GameObject* go) { (*list)[i] = go; }});
    }
}
// The typed lookup is left to the assign callback, which returns false when the object lacks the
// wanted component. It is also called with nullptr for a path that was not found.
void FieldBinder::BindComponentRef(std::string_view key, std::function<bool(GameObject*)> assign) {
    HL_FIELD_OR_RETURN(key);
    if (j.is_null()) return;
    if (!j.is_string()) return WrongType(k, "an object path");
    const std::string path = j.get<std::string>();
    pending_.push_back({path, [assign = std::move(assign), path](GameObject* go) {
                            // The test of go avoids a second warning for a missing object, which
                            // ResolveReferences has already reported.
                            if (!assign(go) && go) LogWarning("{} has no component of the bound kind.", path);
                        }});
}
// The result says whether the data named a resource, not whether it loaded: a path that fails to
// load returns true with out empty. An absent key, null or a value of the wrong type returns false
// and leaves out alone.
bool FieldBinder::BindAsset(std::string_view key, std::shared_ptr<Asset>& out, std::type_index kind) {
    const std::string k(key);
    if (!data_.is_object() || !data_.contains(k)) return false;
    const nlohmann::json& j = data_[k];
    if (j.is_null()) return false;
    if (!j.is_string()) {
        WrongType(k, "a resource path");
        return false;
    }
    out = Resources::LoadOfKind(kind, j.get<std::string>());
    if (!out)
        LogWarning("{}: missing resource {} for \"{}\".", where_.empty() ? std::string("template data") : where_,
                   j.get<std::string>(), k);
    return true;
}
#undef HL_FIELD_OR_RETURN

// The prefix picks where the search starts: "" or "." is the bound object itself, "/Canvas/Ok"
// starts at the scene's roots, "./Icon" below the bound object, and a plain "Panel/Ok" below the
// root of the template. In a nested template that root is the nested one's own top object.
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

// Must run after the whole tree is built. A failed lookup still calls assign with nullptr, so the
// field ends up null and not stale. It is a warning only and does not raise the fault count.
void FieldBinder::ResolveReferences() {
    for (PendingRef& ref : pending_) {
        GameObject* go = ResolvePath(ref.path);
        if (!go) LogWarning("Reference {} from {} not found.", ref.path, self_.name());
        ref.assign(go);
    }
    // Emptying the queue drops the stored field addresses, so a second call does nothing.
    pending_.clear();
}

// ---- building objects from data ----

struct Instantiator {
    // Kept until the tree is complete, because the binders hold the references still to be
    // resolved.
    std::vector<std::unique_ptr<FieldBinder>> binders;
    // The template being read at the moment; BuildNested swaps it while inside another one.
    std::shared_ptr<Prefab> prefab;
    std::vector<std::string> names;  // the object being built, from its template's root
    int depth = 0;
    int faults = 0;  // values and templates that could not be used; each logged

    // Gives, for example, "Prefabs/UI/Canvas.json: Root/Panel/Ok" for names Root, Panel and Ok.
    std::string Where() const {
        std::string where = FileOf(prefab.get());
        for (std::size_t i = 0; i < names.size(); ++i) where += (i == 0 ? ": " : "/") + names[i];
        return where;
    }
    void Fault(std::string_view what) {
        ++faults;
        LogError("{}: {}", Where(), what);
    }

    // Creates the object for node and then, recursively, its children. The root is null for the
    // top object of a template, which then becomes the root that plain reference paths are
    // searched from. Returns nullptr when the node is unusable; the siblings are still built.
    GameObject* Build(const nlohmann::json& node, Transform* parent, GameObject* root) {
        if (!node.is_object()) {
            Fault(std::string("a template object must be a JSON object, not ") + node.type_name() + "; skipped");
            return nullptr;
        }
        // A nested template: instantiate it, then apply this node's overrides.
        if (node.contains("prefab")) return BuildNested(node, parent);
        std::string name = "GameObject";
        if (node.contains("name")) {
            if (node["name"].is_string()) name = node["name"].get<std::string>();
            else Fault("\"name\" wants a string; using \"GameObject\"");
        }
        GameObject* go = GameObject::Create(name, parent);
        // Pushed once the name is known and popped before returning, so Where() shows the chain
        // down to the current object. A faulty name is therefore reported under the parent.
        names.push_back(name);
        auto src = std::make_shared<ObjectSource>();
        src->prefab = prefab;
        // Points into the loaded JSON, so node must be a reference into the prefab's own data and
        // never a temporary copy.
        src->node = &node;
        go->source_ = src;
        if (!root) root = go;
        // Comes before the components so that they are bound on an object already named and
        // placed.
        ApplyTransform(node, *go);
        if (node.contains("components")) {
            const nlohmann::json& components = node["components"];
            if (!components.is_array()) Fault("\"components\" wants a list");
            else
                for (std::size_t i = 0; i < components.size(); ++i) AddComponent(components[i], i, *go, *root);
        }
        if (node.contains("children")) {
            const nlohmann::json& children = node["children"];
            if (!children.is_array()) Fault("\"children\" wants a list");
            else
                for (const auto& child : children) Build(child, &go->transform(), root);
        }
        names.pop_back();
        return go;
    }

    // Of the outer node, only the keys ApplyTransform reads are used as overrides; components and
    // children listed beside "prefab" are not read.
    GameObject* BuildNested(const nlohmann::json& node, Transform* parent) {
        if (!node["prefab"].is_string()) {
            Fault("\"prefab\" wants a template path; skipped");
            return nullptr;
        }
        const std::string path = node["prefab"].get<std::string>();
        // Stops a template that contains itself, directly or through others, from recursing
        // without end. Depth 0 to 15 may go one deeper, so sixteen nested levels are built and the
        // seventeenth is skipped.
        if (depth >= 16) {
            Fault("\"prefab\": templates nest too deep at " + path + "; skipped");
            return nullptr;
        }
        auto inner = Resources::Load<Prefab>(path);
        if (!inner) {
            Fault("\"prefab\": missing template " + path);
            return nullptr;
        }
        // Faults inside the nested template name its own file.
        std::shared_ptr<Prefab> outer = std::exchange(prefab, inner);
        std::vector<std::string> outerNames = std::exchange(names, {});
        ++depth;
        // The null root makes the nested template's top object its own root, so paths inside it
        // mean the same wherever it is placed.
        GameObject* go = Build(inner->root, parent, nullptr);
        --depth;
        // Restored before the overrides are applied, so that a bad override is blamed on the outer
        // file which holds it.
        prefab = std::move(outer);
        names = std::move(outerNames);
        if (go) ApplyTransform(node, *go);
        return go;
    }

    void AddComponent(const nlohmann::json& cdata, std::size_t index, GameObject& go, GameObject& root) {
        // Faults found before the type is known can only name the component by its position in the
        // list.
        const std::string slot = "components[" + std::to_string(index) + "]";
        if (!cdata.is_object()) return Fault(slot + " must be an object with a \"type\"; skipped");
        if (!cdata.contains("type") || !cdata["type"].is_string())
            return Fault(slot + ": \"type\" wants a component name; skipped");
        const std::string type = cdata["type"].get<std::string>();
        auto component = ComponentRegistry::Create(type);
        if (!component) {
            Fault("unknown component type \"" + type + "\"; skipped");
            // Data naming classes the program lacks is most often a program built before its resources.
            static bool hinted = false;
            if (!hinted) {
                hinted = true;
                LogError("The templates name component types this program does not have: it is probably older "
                         "than its resources; rebuild it.");
            }
            return;
        }
        // Ownership moves to the object here, so the raw pointer is kept for binding.
        Component* c = go.AddComponent(std::move(component));
        // The binder gets the template's root as well as the object, as reference paths may start
        // from either.
        auto binder = std::make_unique<FieldBinder>(cdata, root, go);
        binder->SetWhere(Where() + ": " + type);
        if (cdata.contains("enabled")) {
            // Written straight to the field, so no setter runs while the tree is still incomplete.
            if (cdata["enabled"].is_boolean()) c->enabled_ = cdata["enabled"].get<bool>();
            else Fault(type + ": \"enabled\" wants true or false");
        }
        try {
            c->Bind(*binder);
        } catch (const std::exception& e) {
            // A component reading its data by hand; its fields keep their defaults.
            Fault(type + ": its data could not be read: " + e.what());
        }
        // Read after Bind, also when Bind threw, so values refused before the exception still
        // count.
        faults += binder->faults();
        binders.push_back(std::move(binder));
    }

    // Serves both plain nodes and the overrides on a nested template. A key that is absent changes
    // nothing, which is what lets the nested template's own values show through.
    void ApplyTransform(const nlohmann::json& node, GameObject& go) {
        if (node.contains("name")) {
            if (node["name"].is_string()) go.SetName(node["name"].get<std::string>());
            else if (node.contains("prefab")) Fault("\"name\" wants a string");  // plain nodes reported it already
        }
        if (node.contains("layer")) {
            const auto& layer = node["layer"];
            // The integer test has to come first, since get throws on a string or a list. A layer
            // written as 3.0 is stored as a float and is refused.
            if (layer.is_number_integer() && layer.get<std::int64_t>() >= 0 && layer.get<std::int64_t>() < 32)
                go.SetLayer(layer.get<int>());
            else Fault("\"layer\" wants a layer number from 0 to 31");
        }
        Transform& t = go.transform();
        // Starting from the present position lets [x, y] keep the z that is already there; scale
        // works the same way.
        Vector3 v = t.localPosition();
        if (node.contains("position")) {
            if (ReadVec3(node["position"], v)) t.SetLocalPosition(v);
            else Fault("\"position\" wants [x, y] or [x, y, z]");
        }
        // Rotation starts from zero instead, so [x, y] also sets the turn about z to 0.
        v = Vector3(0);
        if (node.contains("rotation")) {
            if (ReadVec3(node["rotation"], v)) t.SetLocalEulerAngles(v);
            else Fault("\"rotation\" wants [x, y] or [x, y, z] degrees");
        }
        v = t.localScale();
        if (node.contains("scale")) {
            if (ReadVec3(node["scale"], v)) t.SetLocalScale(v);
            else Fault("\"scale\" wants [x, y] or [x, y, z]");
        }
        if (node.contains("active")) {
            // Only the object's own flag is set; activeInHierarchy_ is worked out by SettleActive
            // once the tree is complete.
            if (node["active"].is_boolean()) go.activeSelf_ = node["active"].get<bool>();
            else Fault("\"active\" wants true or false");
        }
    }

    // Awake runs once every field and reference of the whole tree is in place. `faults` (when given) gets
    // how many values could not be used.
    static GameObject* Run(const nlohmann::json& node, std::shared_ptr<Prefab> prefab, Transform* parent,
                           int* faults = nullptr) {
        Engine::Impl& impl = CurrentImpl();
        // A counter and not a flag, because a Run can start inside another one, for example from a
        // component's Bind. Only the outermost Run brings it back to zero and starts Awake.
        ++impl.awakeSuspended;
        Instantiator inst;
        inst.prefab = std::move(prefab);
        GameObject* go = inst.Build(node, parent, nullptr);
        // By now the nested templates are built too, so a reference may point to an object that
        // comes later in the data.
        for (auto& b : inst.binders) b->ResolveReferences();
        if (go) {
            // Active flags were set quietly during the build; settle them top-down now.
            Transform* p = go->transform().parent();
            // An object without a parent counts as having an active one.
            SettleActive(*go, p ? p->gameObject().activeInHierarchy() : true);
        }
        --impl.awakeSuspended;
        if (impl.awakeSuspended == 0) {
            std::vector<Component*> pending;
            // The list is taken out before it is walked, because an Awake may instantiate more
            // objects, and that inner Run would change or empty impl.pendingAwake during the loop.
            pending.swap(impl.pendingAwake);
            for (Component* c : pending)
                if (c->gameObject().activeInHierarchy()) impl.RunAwake(c);
        }
        if (faults) *faults += inst.faults;
        return go;
    }

    // An object is active in the hierarchy only when it and all its ancestors are. With the parent
    // off, a child whose own flag is true still ends up inactive. The parent's result must be
    // stored before the children read it.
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

// Rebuilds from the source data and does not clone the live object: component values changed or
// children added since then are not carried over. Only the name and the local transform are taken
// from the original.
GameObject* GameObject::Instantiate(const GameObject& original, Transform* parent) {
    if (!original.source_ || !original.source_->node) {
        LogWarning("{} was not made from data; its copy is an empty object.", original.name());
        return Create(original.name(), parent);
    }
    GameObject* go = Instantiator::Run(*original.source_->node, original.source_->prefab, parent);
    if (go) {
        // Set after Run, so an Awake that ran inside it saw the template's name and placement.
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
    // Accepts {"objects": [...]}, a bare list or one single object. It has to stay a reference,
    // since the built objects keep pointers into this JSON.
    const nlohmann::json& objects = prefab->root.contains("objects") ? prefab->root["objects"] : prefab->root;
    Engine::Impl& impl = CurrentImpl();
    int faults = 0;
    auto build = [&](const nlohmann::json& node) {
        // A separate Run for each entry means that its references are resolved before the next
        // entry is built. The recorded scene name is what Unload looks for.
        if (GameObject* go = Instantiator::Run(node, prefab, nullptr, &faults)) impl.rootScene[go] = std::string(sceneName);
    };
    if (objects.is_array()) {
        for (const auto& node : objects) build(node);
    } else if (objects.is_object()) {
        build(objects);
    } else {
        ++faults;
        LogError("{}.json: \"objects\" wants a list of objects.", path);
    }
    if (faults > 0) {
        LogError("{}.json is damaged ({} {}); the scene did not load cleanly.", path, faults,
                 faults == 1 ? "fault" : "faults");
        // The objects that could be built stay in the scene and remain recorded, so Unload can
        // still remove them.
        return false;
    }
    return true;
}

bool Scene::Unload(std::string_view sceneName) {
    Engine::Impl& impl = CurrentImpl();
    bool any = false;
    // A copy, so the loop stays valid if Destroy changes the list of roots.
    std::vector<GameObject*> roots = impl.roots;
    for (GameObject* go : roots) {
        auto it = impl.rootScene.find(go);
        // Roots with no recorded scene, or another one, are left alone.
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
    // "Canvas/Panel/Ok" splits into the root name "Canvas" and the rest "Panel/Ok". Without a
    // slash the whole path is the root's name.
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (GameObject* root : CurrentImpl().roots) {
        if (root->isDestroyed() || root->name() != first) continue;
        if (slash == std::string_view::npos) return root;
        // When this root lacks the rest of the path the loop goes on, so a later root of the same
        // name can still match.
        if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
}

}  // namespace hl
