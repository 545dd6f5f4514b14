/*
 * Turns linear tween progress into an eased fraction, with no state kept between calls. Both ends
 * are settled before the switch, so the formulas only see values strictly between 0 and 1. The
 * Back, Elastic and Shake curves leave the 0 to 1 range on the way, and callers have to accept
 * that.
 */
#include <cmath>

#include "platform/tween.h"

namespace hl {

namespace {
constexpr float Pi = 3.14159265358979f;
constexpr float BackOvershoot = 1.70158f;
constexpr float BackOvershootInOut = BackOvershoot * 1.525f;
constexpr float ElasticPeriod = 0.3f;
constexpr float ElasticPeriodInOut = 0.45f;
constexpr float ShakeCycles = 2.0f;
}  // namespace

float EaseValue(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // NaN lands here too
    // Shake ends where it began, so its final value is 0 while the other curves finish at 1.
    if (t >= 1.0f) return ease == Ease::Shake ? 0.0f : 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        // Both halves meet at 0.5: for t = 0.5 the second one gives -1 + 3 * 0.5 = 0.5.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            const float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
        }
        // The curve dips below zero first: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
        case Ease::InBack: return t * t * ((BackOvershoot + 1.0f) * t - BackOvershoot);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + u * u * ((BackOvershoot + 1.0f) * u + BackOvershoot);
        }
        case Ease::InOutBack: {
            const float s = BackOvershootInOut;
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return 0.5f * u * u * ((s + 1.0f) * u - s);
            }
            // Maps the second half onto -1 to 0, so the curve settles on 1 as u reaches 0.
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
        }
        case Ease::InElastic: {
            const float u = t - 1.0f;
            return -std::exp2(10.0f * u) * std::sin((u - ElasticPeriod / 4.0f) * 2.0f * Pi / ElasticPeriod);
        }
        case Ease::OutElastic:
            // The decaying wave swings past the target: t = 0.15 puts the sine at its peak and
            // gives about 1.35.
            return std::exp2(-10.0f * t) * std::sin((t - ElasticPeriod / 4.0f) * 2.0f * Pi / ElasticPeriod) + 1.0f;
        case Ease::InOutElastic: {
            const float p = ElasticPeriodInOut;
            const float u = 2.0f * t - 1.0f;
            const float wave = std::sin((u - p / 4.0f) * 2.0f * Pi / p);
            // At u = 0 the wave is -1, so both branches approach 0.5 and join without a jump.
            if (u < 0.0f) return -0.5f * std::exp2(10.0f * u) * wave;
            return 0.5f * std::exp2(-10.0f * u) * wave + 1.0f;
        }
        // Two sine cycles fade out linearly; t = 0.125 is the first quarter of a cycle and gives
        // 0.875.
        case Ease::Shake: return (1.0f - t) * std::sin(2.0f * Pi * ShakeCycles * t);
    }
    return t;
}

}  // namespace hl
