#pragma once
// Component types by name, and binding of their fields from template and scene data.
//
//   class KSTDCoin : public Component {
//       void Bind(FieldBinder& f) override { f("value", value); f("model", modelObj); }
//   };
//   HL_REGISTER_COMPONENT(KSTDCoin);
//
// Data: {"type": "KSTDCoin", "value": 5, "model": "Model"}  — references are paths from the template's root.
// A value of the wrong type keeps the field's default and is logged with the file, object and field
// (null is "none" for references and resources); binding never throws.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/resources.h"

namespace hl {

class FieldBinder {
public:
    enum class Mode { Read, Copy };

    template <typename T>
    void operator()(std::string_view key, T& field) {
        if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Component, std::remove_pointer_t<T>>) {
            using C = std::remove_pointer_t<T>;
            // The field is written as its own type: a component whose Component base is not first stays right.
            BindComponentRef(key, [slot = &field](GameObject* go) {
                *slot = go ? go->GetComponent<C>() : nullptr;
                return *slot != nullptr;
            });
        } else {
            BindValue(key, field);
        }
    }

    // Values from data.
    void BindValue(std::string_view key, bool& v);
    void BindValue(std::string_view key, int& v);
    void BindValue(std::string_view key, std::int64_t& v);
    void BindValue(std::string_view key, float& v);
    void BindValue(std::string_view key, std::string& v);
    void BindValue(std::string_view key, Vector2& v);
    void BindValue(std::string_view key, Vector3& v);
    void BindValue(std::string_view key, Color& v);
    void BindValue(std::string_view key, std::vector<float>& v);
    void BindValue(std::string_view key, std::vector<std::string>& v);
    void BindValue(std::string_view key, GameObject*& v);
    void BindValue(std::string_view key, Transform*& v);
    void BindValue(std::string_view key, std::vector<GameObject*>& v);
    template <typename A, typename = std::enable_if_t<std::is_base_of_v<Asset, A>>>
    void BindValue(std::string_view key, std::shared_ptr<A>& v) {
        std::shared_ptr<Asset> loaded;
        if (BindAsset(key, loaded, typeid(A))) v = std::dynamic_pointer_cast<A>(loaded);
    }
    template <typename E, typename = std::enable_if_t<std::is_enum_v<E>>, typename = void>
    void BindValue(std::string_view key, E& v) {
        int raw = static_cast<int>(v);
        BindValue(key, raw);
        v = static_cast<E>(raw);
    }

    // Implementation entry points for the instantiator.
    FieldBinder(const nlohmann::json& data, GameObject& templateRoot, GameObject& self);
    const nlohmann::json& data() const { return data_; }
    void ResolveReferences();  // second pass, after the whole tree exists
    // Where the data came from, for error lines ("Scenes/Splash.json: Splash/Logo: Image"); and how many
    // values were of the wrong type.
    void SetWhere(std::string where) { where_ = std::move(where); }
    int faults() const { return faults_; }

private:
    // `assign` writes the component of the field's type found on the object (nullptr for none) and
    // says whether there was one.
    void BindComponentRef(std::string_view key, std::function<bool(GameObject*)> assign);
    // False when the data has no such key (the field keeps its value); else `out` is the loaded asset or null.
    bool BindAsset(std::string_view key, std::shared_ptr<Asset>& out, std::type_index kind);
    GameObject* ResolvePath(const std::string& path) const;
    void WrongType(const std::string& key, std::string_view wants);

    const nlohmann::json& data_;
    std::string where_;
    int faults_ = 0;
    GameObject& root_;
    GameObject& self_;
    struct PendingRef {
        std::string path;
        std::function<void(GameObject*)> assign;
    };
    std::vector<PendingRef> pending_;
};

class ComponentRegistry {
public:
    using Factory = std::unique_ptr<Component> (*)();
    static void Register(std::string_view typeName, Factory factory);
    static std::unique_ptr<Component> Create(std::string_view typeName);
    static bool Has(std::string_view typeName);
};

namespace detail {
template <typename T>
struct ComponentRegistration {
    explicit ComponentRegistration(std::string_view name) {
        ComponentRegistry::Register(name, []() -> std::unique_ptr<Component> {
            auto c = std::make_unique<T>();
            c->template NoteDeclaredHooks<T>();
            return c;
        });
    }
};
// Registration lives in static libraries; this forces the object file in when a translation unit
// that registers components is linked.
}  // namespace detail

#define HL_REGISTER_COMPONENT(Type) \
    static const ::hl::detail::ComponentRegistration<Type> hl_registration_##Type{#Type}

}  // namespace hl
