/*
 * Keeps a tree of transforms whose local position, rotation and scale are the stored truth, while
 * world matrix, inverse and world rotation are caches rebuilt on demand. Setters change local
 * values and mark the whole subtree dirty; getters climb through the parents and refresh what is
 * stale. World setters convert into the parent's space and end in the local setters. Transforms
 * without a parent are ordered in the engine's list of roots instead of a children list.
 */
#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine_impl.h"

namespace hl {

// Goes through the whole subtree without stopping at nodes that are already dirty, so version_
// also rises in descendants each time an ancestor changes. A saved version number therefore
// reveals any later world change that came through here.
void Transform::MarkDirty() {
    worldDirty_ = inverseDirty_ = rotationDirty_ = true;
    ++version_;
    for (Transform* child : children_) child->MarkDirty();
}

std::uint32_t Transform::version() const { return version_; }

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = q;
    MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

// Scale applies first, then rotation, then translation, and the parent's matrix last. The const
// getters write their caches, so even reading changes the object.
const Matrix4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(Matrix4(1.0f), localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

const Matrix4& Transform::worldToLocalMatrix() const {
    if (inverseDirty_) {
        worldInverse_ = glm::inverse(localToWorldMatrix());
        inverseDirty_ = false;
    }
    return worldInverse_;
}

// The fourth column of the matrix holds the world translation.
Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

void Transform::SetPosition(Vector3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    SetLocalPosition(Vector3(parent_->worldToLocalMatrix() * Vector4(p, 1.0f)));
}

// Multiplies quaternions up the chain instead of extracting the rotation from the matrix, so scale
// cannot distort it.
Quaternion Transform::rotation() const {
    if (rotationDirty_) {
        worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
        rotationDirty_ = false;
    }
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

// A per-axis product up the chain that ignores rotation, so it is only approximate under a rotated
// parent with uneven scale.
Vector3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    return Vector3(worldToLocalMatrix() * Vector4(world, 1.0f));
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
    if (!parent_) {
        if (auto* impl = CurrentImplOrNull()) {
            auto it = std::find(impl->roots.begin(), impl->roots.end(), &owner_);
            return it == impl->roots.end() ? 0 : static_cast<int>(it - impl->roots.begin());
        }
        return 0;
    }
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

// The item is removed before the index is clamped, so index means the final position. Moving A to
// 2 in A, B, C, D leaves B, C, D and then gives B, C, A, D. No matrix depends on the order, so
// nothing is marked dirty.
void Transform::SetSiblingIndex(int index) {
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + clamped, item);
    };
    if (parent_) {
        move(parent_->children_, this);
    } else if (auto* impl = CurrentImplOrNull()) {
        move(impl->roots, &owner_);
    }
}

// Relies on the clamp in SetSiblingIndex to turn the huge index into the end of the list.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return;  // never parent under our own child

    // Read while the old parent is still linked; after the switch these would be computed against
    // the new one.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    Engine::Impl* impl = CurrentImplOrNull();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else if (impl) {
        impl->roots.erase(std::remove(impl->roots.begin(), impl->roots.end(), &owner_), impl->roots.end());
    }
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
    } else if (impl) {
        impl->roots.push_back(&owner_);
    }
    if (worldPositionStays) {
        const Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3(1);
        // Divides out the parent's scale per axis: world 2 under a parent of 4 gives local 0.5. A
        // zero parent axis keeps the world value to avoid dividing by zero. The field is written
        // directly, and the setters below mark it dirty.
        localScale_ = Vector3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                              parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                              parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
        SetRotation(worldRot);
        SetPosition(worldPos);
    }
    // Needed when worldPositionStays is false, since no setter has run and the local values now
    // mean a different place.
    MarkDirty();
    owner_.UpdateActiveInHierarchy(parent_ ? parent_->owner_.activeInHierarchy() : true);
}

// Walks one name per step through direct children, and the first match wins without backtracking.
// An empty path returns this transform, and "a/" finds the same node as "a".
Transform* Transform::Find(std::string_view path) const {
    const Transform* node = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : node->children_)
            if (child->owner_.name() == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        node = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(node);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

}  // namespace hl
