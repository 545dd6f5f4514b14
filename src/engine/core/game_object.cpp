/*
 * Carries a component through attaching, waking, enabling, disabling and destruction, following
 * its object's place in the transform tree. Attach registers the component and then wakes it,
 * queues it or leaves it asleep; a change of activity runs down the children and calls hooks only
 * where the effective state flips. Destruction marks a whole subtree at once and queues the top
 * object for later. These steps tolerate a missing engine state by skipping its bookkeeping, while
 * Create needs one because it hands the new object over to it.
 */
#include <algorithm>

#include "engine/core/engine_impl.h"

namespace hl {

// ---- Component ----

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name(); }

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    // Counted ahead of the return below, so enabling a component that is asleep or on an inactive
    // object is noticed too.
    if (value)
        if (Engine::Impl* impl = CurrentImplOrNull()) ++impl->activations;
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_) return;
    if (value) OnEnable();
    else OnDisable();
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Engine::Impl& impl = CurrentImpl();
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject* go = owned.get();
    impl.objects.push_back(std::move(owned));
    impl.roots.push_back(go);
    if (parent) go->transform_.SetParent(parent, false);
    return go;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    if (Engine::Impl* impl = CurrentImplOrNull()) {
        impl->RegisterComponent(c);
        Engine::Impl::ClaimSingleton(c);
        // While waking is suspended the component is queued whether or not its object is active.
        // Otherwise one on an inactive object stays asleep until UpdateActiveInHierarchy wakes it.
        if (impl->awakeSuspended > 0) impl->pendingAwake.push_back(c);
        else if (activeInHierarchy_) impl->RunAwake(c);
    }
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
}

void GameObject::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) return;
    activeSelf_ = active;
    // A root counts as having an active parent, so its own flag decides.
    Transform* p = transform_.parent();
    UpdateActiveInHierarchy(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Children depend on this object only through its effective state, so when that stands the
    // walk can stop here.
    if (now == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = now;
    Engine::Impl* impl = CurrentImplOrNull();
    if (impl && now) ++impl->activations;
    for (auto& c : components_) {
        if (c->destroyed_) continue;
        if (now) {
            if (!c->awoken_) {
                if (impl && impl->awakeSuspended == 0) impl->RunAwake(c.get());
                continue;  // RunAwake also enables
            }
            if (c->enabled_) c->OnEnable();
        } else {
            if (impl) impl->StopRoutinesOf(c.get());
            if (c->awoken_ && c->enabled_) c->OnDisable();
        }
    }
    for (Transform* child : transform_.children()) child->gameObject().UpdateActiveInHierarchy(now);
}

void GameObject::MarkDestroyed() {
    if (destroyed_) return;
    // Set before any hook runs, so a Destroy of this object from OnDisable or OnDestroy returns at
    // once.
    destroyed_ = true;
    Engine::Impl* impl = CurrentImplOrNull();
    for (auto& c : components_) {
        if (impl) {
            impl->StopRoutinesOf(c.get());
            impl->CancelInvokesOf(c.get());
        }
        if (c->awoken_ && c->enabled_ && activeInHierarchy_) c->OnDisable();
        if (c->awoken_) c->OnDestroy();
        Engine::Impl::ReleaseSingleton(c.get());  // after OnDestroy, which may still use it
        c->destroyed_ = true;
    }
    for (Transform* child : transform_.children()) child->gameObject().MarkDestroyed();
    // The children have finished by now, so listeners hear of a child before its parent.
    if (impl)
        for (FramePhaseListener* l : impl->listeners) l->OnObjectDestroyed(*this);
}

void GameObject::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    object->MarkDestroyed();
    // Only the object asked for is queued; its descendants are marked but not listed.
    if (Engine::Impl* impl = CurrentImplOrNull()) impl->pendingDestroy.push_back(object);
}

GameObject* GameObject::Find(std::string_view path) { return Scene::Find(path); }

void GameObject::BroadcastApplicationPause(bool paused) {
    ForEachInHierarchy([paused](GameObject& go) {
        for (auto& c : go.components())
            if (c->isActiveAndEnabled()) c->OnApplicationPause(paused);
    }, false);
}

void GameObject::BroadcastApplicationQuit() {
    ForEachInHierarchy([](GameObject& go) {
        for (auto& c : go.components())
            if (!c->destroyed_) c->OnApplicationQuit();
    });
}

}  // namespace hl
