// Trail renderer: points recorded as the object moves, aged out after `time`, drawn as a ribbon.
#include <algorithm>

#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace hl {

void TrailRenderer::Awake() { points_.reserve(128); }

// Refreshing the clock here matters because BuildRibbon ages points against now_, which would
// otherwise stay stale until the next LateUpdate.
void TrailRenderer::OnEnable() {
    if (Engine::HasCurrent()) now_ = Time::time();
}

void TrailRenderer::Clear() { points_.clear(); }

void TrailRenderer::LateUpdate() {
    now_ = Time::time();
    // Drop expired points from the tail (oldest first in the list).
    const float cutoff = now_ - std::max(time, 0.0f);
    // Points are stored by rising birth time, so the expired ones form a prefix and a single erase
    // removes them all.
    auto firstAlive = std::find_if(points_.begin(), points_.end(), [cutoff](const Point& p) { return p.birth >= cutoff; });
    points_.erase(points_.begin(), firstAlive);
    // With emission off the existing points still age out above, so the ribbon shrinks away
    // instead of vanishing.
    if (!emitting) return;
    const Vector3 here = transform().position();
    if (points_.size() >= 2) {
        // The head point follows the object; a new one is laid once it has moved far enough.
        const Point& laid = points_[points_.size() - 2];
        // The distance is measured from the last laid point, not from the moving head, so slow
        // motion adds up until it passes the threshold.
        if (glm::distance(laid.position, here) < minVertexDistance) {
            points_.back() = {here, now_};
            return;
        }
    }
    // An empty trail gets two points at the same spot: one stays laid, the other becomes the head.
    if (points_.empty()) points_.push_back({here, now_});
    points_.push_back({here, now_});
}

void TrailRenderer::BuildRibbon(Vector3 viewPosition, std::vector<Vertex>& out) const {
    out.clear();
    const std::size_t n = points_.size();
    if (n < 2) return;
    const float life = std::max(time, 1e-4f);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = n - 1 - k;  // head first
        const Point& p = points_[i];
        const Vector3 prev = points_[i == 0 ? 0 : i - 1].position;
        const Vector3 next = points_[i + 1 < n ? i + 1 : n - 1].position;
        Vector3 along = next - prev;
        // Coinciding neighbours give no direction, so an arbitrary axis stands in for it and keeps
        // the cross product usable.
        if (glm::dot(along, along) < 1e-12f) along = Vector3(0, 1, 0);
        Vector3 toView = viewPosition - p.position;
        Vector3 side = glm::cross(along, toView);
        const float len = glm::length(side);
        // A view straight along the ribbon makes the cross product vanish; the fallback avoids
        // dividing by zero.
        side = len > 1e-8f ? side / len : Vector3(1, 0, 0);
        const float age = Mathf::Clamp01((now_ - p.birth) / life);
        // This is the half width: multiplier 2, end scale 0 and age 0.5 give 0.5 on either side.
        const float width = widthMultiplier * Mathf::LerpUnclamped(1.0f, endWidthScale, age) * 0.5f;
        const Color c = Lerp(startColor, endColor, age);
        const float u = static_cast<float>(k) / static_cast<float>(n - 1);
        out.push_back({p.position - side * width, {u, 0.0f}, c});
        out.push_back({p.position + side * width, {u, 1.0f}, c});
    }
}

void TrailRenderer::Bind(FieldBinder& f) {
    Renderer::Bind(f);
    f("time", time);
    f("widthMultiplier", widthMultiplier);
    f("endWidthScale", endWidthScale);
    f("minVertexDistance", minVertexDistance);
    f("startColor", startColor);
    f("endColor", endColor);
    f("emitting", emitting);
}

HL_REGISTER_COMPONENT(TrailRenderer);

}  // namespace hl
