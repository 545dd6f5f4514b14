#pragma once
// Scene objects, their transforms and the component base with its hooks.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/function.h"
#include "platform/engine/math.h"
#include "platform/engine/routine.h"

namespace hl {

class GameObject;
class Component;
class Collider2D;
struct Collision2D;
class FieldBinder;
class Engine;
struct ObjectSource;  // the template data an object was made from, for copies

// Physics layers by number (0..31), as the collision matrix uses them.
using LayerMask = std::uint32_t;

namespace detail {
// A singleton class's shared instance, read and written as a Component by the engine.
struct SingletonSlot {
    Component* (*get)();
    void (*set)(Component*);
};
}  // namespace detail

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localEulerAngles() const { return EulerFromQuaternion(localRotation_); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(QuaternionFromEuler(degrees)); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return EulerFromQuaternion(rotation()); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(QuaternionFromEuler(degrees)); }
    Vector3 lossyScale() const;

    const Matrix4& localToWorldMatrix() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    void Translate(Vector3 delta) { SetLocalPosition(localPosition_ + delta); }

    Transform* parent() const { return parent_; }
    // Keeps the world pose when worldPositionStays, else keeps the local pose.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Child lookup by name path ("Content/Character Icon"); nullptr when missing.
    Transform* Find(std::string_view path) const;
    Transform* root();

    // Bumped on every change of this transform or an ancestor; renderers cache on it.
    std::uint32_t version() const;

private:
    friend class GameObject;
    void MarkDirty();

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    // World pose, kept until this transform or an ancestor changes: the same values as computed afresh.
    const Matrix4& worldToLocalMatrix() const;
    mutable Matrix4 world_{1.0f};
    mutable Matrix4 worldInverse_{1.0f};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable bool worldDirty_ = true;
    mutable bool inverseDirty_ = true;
    mutable bool rotationDirty_ = true;
    std::uint32_t version_ = 0;
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;  // inline below: the frame loop asks it of every component

    // Engine hooks. Overrides never call the base: the base per-frame hooks tell the frame loop that
    // this class has no such hook, so it stops calling them.
    virtual void Awake() {}
    virtual void Start() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Update() { hasUpdate_ = false; }
    virtual void LateUpdate() { hasLateUpdate_ = false; }
    virtual void FixedUpdate() { hasFixedUpdate_ = false; }
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
    virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}
    // Fields the templates and scenes set, and references they resolve, by name.
    virtual void Bind(FieldBinder& /*fields*/) {}

    // Timed routines owned by this component; deactivating the object stops them.
    RoutineHandle StartRoutine(Routine routine, std::string_view name = {});
    void StopRoutine(RoutineHandle handle);
    void StopRoutine(std::string_view name);
    void StopAllRoutines();
    bool IsRoutineRunning(std::string_view name) const;

    // Delayed calls by name on scaled time.
    void Invoke(std::string_view name, float delaySeconds, Function<void()> call);
    void InvokeRepeating(std::string_view name, float delaySeconds, float repeatSeconds, Function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // For a component of class T, before it is attached: the per-frame hooks that neither T nor a class
    // between it and Component declares are known absent, so the frame loop never visits them.
    template <typename T>
    void NoteDeclaredHooks() {
        hasUpdate_ = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        hasLateUpdate_ = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
        hasFixedUpdate_ = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    }

protected:
    // Called by SingletonComponent's constructor: the engine claims and clears this slot.
    void SetSingletonSlot(const detail::SingletonSlot* slot) { singleton_ = slot; }
    bool singletonDuplicate() const { return singletonDuplicate_; }

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    friend struct Instantiator;
    GameObject* gameObject_ = nullptr;
    const detail::SingletonSlot* singleton_ = nullptr;
    bool singletonDuplicate_ = false;  // another copy held the shared instance when this one was attached
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool hasUpdate_ = true;
    bool hasLateUpdate_ = true;
    bool hasFixedUpdate_ = true;
    std::uint32_t serial_ = 0;  // creation order, set by the engine
};

class GameObject {
public:
    explicit GameObject(std::string name = "GameObject");
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    // Creates an object in the current scene (at its root, or under parent).
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // Instantiates a template loaded by path ("Prefabs/TD/Obstacle"); nullptr with a log line when missing.
    static GameObject* Instantiate(std::string_view templatePath, Transform* parent = nullptr);
    // Deep copy of an existing object, its components (through their registered fields) and children.
    static GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    // Destroyed at the end of the frame; its hooks stop at once.
    static void Destroy(GameObject* object);
    static GameObject* Find(std::string_view path);

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool isDestroyed() const { return destroyed_; }

    int layer() const { return layer_; }
    void SetLayer(int layer);

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        owned->template NoteDeclaredHooks<T>();
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    // Adds a component made elsewhere (the registry, a copy).
    Component* AddComponent(std::unique_ptr<Component> component);
    template <typename T>
    T* GetComponent() const {
        if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
            // Nothing derives from a final class: comparing types finds it, at a fraction of a cast's cost.
            for (const auto& c : components_)
                if (typeid(*c) == typeid(T)) return static_cast<T*>(c.get());
        } else {
            for (const auto& c : components_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Walks this object and its descendants in hierarchy order.
    template <typename F>
    void ForEachInHierarchy(F&& visit, bool includeInactive = true) const;

    // Hook dispatch for the engine's frame loop and the runtimes.
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationQuit();

private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    friend struct Instantiator;
    void Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parentActive);
    void MarkDestroyed();

    std::string name_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<const ObjectSource> source_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    int layer_ = 0;
};

// One shared instance per class, kept by the engine: a component takes `T::Instance` when it is
// attached to an object, unless another copy holds it; such a second copy destroys its own object
// before its Awake would run (no hook of it runs). The engine clears the instance when its holder is
// destroyed, when the app quits and when the engine itself goes, so no `Instance` outlives its engine.
// `Base` lets a singleton extend another component class:
//   class KSTDCamera : public hl::SingletonComponent<KSTDCamera> { ... };
//   class KSUIHomePanel : public hl::SingletonComponent<KSUIHomePanel, KSUIScenePanel> { ... };
template <typename T, typename Base = Component>
class SingletonComponent : public Base {
    static_assert(std::is_base_of_v<Component, Base>);

public:
    static inline T* Instance = nullptr;
    // A duplicate runs no hook of its own, so inside its hooks this is always false.
    bool isDuplicate() const { return this->singletonDuplicate(); }

protected:
    SingletonComponent() { Component::SetSingletonSlot(&Slot); }

private:
    static Component* Get() { return Instance; }
    static void Set(Component* c) { Instance = static_cast<T*>(c); }
    static constexpr detail::SingletonSlot Slot{&Get, &Set};
};

// ---- inline and template definitions ----

inline bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}

template <typename F>
void GameObject::ForEachInHierarchy(F&& visit, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    visit(const_cast<GameObject&>(*this));
    for (Transform* child : transform_.children()) child->gameObject().ForEachInHierarchy(visit, includeInactive);
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (Transform* child : transform_.children())
        if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
}

template <typename T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    ForEachInHierarchy(
        [&out](GameObject& go) {
            for (const auto& c : go.components())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        },
        includeInactive);
}

}  // namespace hl
