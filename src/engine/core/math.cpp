/*
 * Smooths values toward a target and converts between Euler angles in degrees and quaternions.
 * Both SmoothDamp forms keep their motion in the caller's velocity, which must be passed back
 * unchanged on the next step. The two conversions share one axis order, so a change to one needs
 * the matching change in the other.
 */
#include "platform/engine/math.h"

#include <glm/gtc/quaternion.hpp>

namespace hl {

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    // Critically damped spring, solved with the usual rational approximation of exp.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits the distance treated as remaining, which caps the speed; target is then moved to
    // match. From 0 to 10 with smoothTime 1, deltaTime 0.1, no velocity and no effective cap, the
    // result is about 0.17 and the velocity about 3.28.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the step passed the target, from either side; it then stops exactly there with no
    // velocity left.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = deltaTime > 0 ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

Vector3 Mathf::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                          float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    const Vector3 originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    const float len = glm::length(change);
    // Scales the whole vector, so the cap shortens the step without turning it.
    if (len > maxChange && len > 0) change *= maxChange / len;
    target = current - change;
    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    Vector3 output = target + (change + temp) * exp;
    // A positive dot product means the output lies beyond the target as seen from the start.
    if (glm::dot(originalTarget - current, output - originalTarget) > 0) {
        output = originalTarget;
        velocity = deltaTime > 0 ? (output - originalTarget) / deltaTime : Vector3(0);
    }
    return output;
}

Quaternion QuaternionFromEuler(Vector3 d) {
    const Vector3 r = d * Mathf::Deg2Rad;
    if (r.x == 0.0f && r.y == 0.0f) {  // the play plane's common case: a turn about z only
        const float h = r.z * 0.5f;
        return {std::cos(h), 0.0f, 0.0f, std::sin(h)};
    }
    const Quaternion qx = glm::angleAxis(r.x, Vector3(1, 0, 0));
    const Quaternion qy = glm::angleAxis(r.y, Vector3(0, 1, 0));
    const Quaternion qz = glm::angleAxis(r.z, Vector3(0, 0, 1));
    return qy * qx * qz;  // z first, then x, then y
}

Vector3 EulerFromQuaternion(const Quaternion& qIn) {
    const Quaternion q = glm::normalize(qIn);
    // Inverse of y * x * z: read the rotation matrix.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    const float sx = -m[2][1];
    float x, y, z;
    // Near x = ±90 degrees, y and z turn about the same axis and cannot be told apart, so the
    // other branch gives the whole turn to y and sets z to 0.
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(Mathf::Clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        x = sx > 0 ? Mathf::PI / 2 : -Mathf::PI / 2;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    // Brings an angle into 0 up to 360: -90 becomes 270. Values a rounding error below 360 become
    // 0, so an unturned object does not read as 359.9999.
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        if (deg >= 359.9995f) deg = 0.0f;
        return deg;
    };
    return {wrap(x * Mathf::Rad2Deg), wrap(y * Mathf::Rad2Deg), wrap(z * Mathf::Rad2Deg)};
}

}  // namespace hl
