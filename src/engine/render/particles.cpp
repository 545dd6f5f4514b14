// The particle module: emission by rate and bursts, simple motion under gravity, life and death on the CPU.
#include <algorithm>
#include <cmath>

#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace hl {

namespace {
constexpr float Gravity = -9.81f;
// Shared by all systems and stepped once in every Awake, so each seed depends on how many systems
// woke before.
std::uint32_t g_seedCounter = 0x2545f491u;
}  // namespace

float ParticleSystem::Random01() {
    // xorshift32: each system has its own stream, so effects never disturb the game's seeded random.
    rng_ ^= rng_ << 13;
    // These shifts turn a zero state into zero again, so rng_ must never be 0; the seeding in
    // Awake sees to that.
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // Keeps the top 24 bits, which a float holds exactly. The largest result is 16777215 /
    // 16777216, so 1 is never returned.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

template <typename F>
void ParticleSystem::ForEachChild(F&& fn) {
    static std::vector<ParticleSystem*> scratch;  // Play/Stop never nest, so one scratch list serves
    scratch.clear();
    gameObject().GetComponentsInChildren<ParticleSystem>(scratch, true);
    // The search can return this system too; callers have already handled it, so it is skipped
    // here.
    for (ParticleSystem* ps : scratch)
        if (ps != this) fn(*ps);
}

void ParticleSystem::Awake() {
    g_seedCounter = g_seedCounter * 1664525u + 1013904223u;
    // Only a state still at this constant is seeded; another value keeps its stream. Setting the
    // lowest bit rules out a zero state.
    if (rng_ == 0x9e3779b9u) rng_ = g_seedCounter | 1u;
    // The clamp bounds only the memory reserved up front and keeps a negative limit from becoming
    // a huge size. EmitOne applies maxParticles itself, so the list may grow past 1000.
    particles_.reserve(static_cast<std::size_t>(std::clamp(main.maxParticles, 0, 1000)));
    if (main.playOnAwake) PlaySelf();
}

void ParticleSystem::PlaySelf() {
    // Playing while already emitting changes nothing. Once emission has ended, a new call restarts
    // the cycle and leaves particles that are still alive in place.
    if (emitting_) return;
    time_ = 0;
    emitAccumulator_ = 0;
    nextBurst_ = 0;
    emitting_ = true;
    playing_ = true;
    auto byTime = [](const Burst& a, const Burst& b) { return a.time < b.time; };
    // Simulate walks the bursts with a single index and stops at the first one not yet due, so
    // they must be in time order.
    if (!std::is_sorted(emission.bursts.begin(), emission.bursts.end(), byTime))
        std::sort(emission.bursts.begin(), emission.bursts.end(), byTime);
}

void ParticleSystem::Play(bool withChildren) {
    PlaySelf();
    if (withChildren) ForEachChild([](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    auto stop = [clear](ParticleSystem& ps) {
        ps.emitting_ = false;
        if (clear) ps.particles_.clear();
        // Without clear, live particles play out: playing_ stays true until Simulate has removed
        // the last one.
        ps.playing_ = !ps.particles_.empty();
    };
    stop(*this);
    if (withChildren) ForEachChild(stop);
}

void ParticleSystem::Clear(bool withChildren) {
    auto clear = [](ParticleSystem& ps) {
        ps.particles_.clear();
        // Clearing does not end emission, so an emitting system goes on playing with an empty
        // list.
        ps.playing_ = ps.emitting_;
    };
    clear(*this);
    if (withChildren) ForEachChild(clear);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
    // Emission stays as it was: a stopped system only ages and moves these particles, then falls
    // back to not playing.
    if (!particles_.empty()) playing_ = true;
}

void ParticleSystem::EmitOne() {
    // At the limit a new particle is dropped, not queued, and the live ones are untouched.
    if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
    Vector3 pos(0), dir(0, 1, 0);
    switch (shape.shapeType) {
        case ShapeType::None: break;
        case ShapeType::Cone: {
            const float phi = Random01() * 2.0f * Mathf::PI;
            const float f = std::sqrt(Random01());  // uniform over the disc
            // The same f sets place and tilt, so the centre shoots straight up and the rim leans
            // out fully: angle 30 with f 0.5 tilts by 15 degrees.
            const float tilt = shape.angle * Mathf::Deg2Rad * f;
            pos = Vector3(std::cos(phi), 0, std::sin(phi)) * (shape.radius * f);
            dir = {std::cos(phi) * std::sin(tilt), std::cos(tilt), std::sin(phi) * std::sin(tilt)};
            break;
        }
        case ShapeType::Sphere: {
            // An even height with an even turn about z spreads directions evenly over the sphere,
            // with no crowding at the poles.
            const float z = Random01() * 2.0f - 1.0f;
            const float phi = Random01() * 2.0f * Mathf::PI;
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = {r * std::cos(phi), r * std::sin(phi), z};
            // Volume grows with the cube of the radius, so the cube root fills the ball evenly: a
            // draw of 0.125 lands at half the radius.
            pos = dir * (shape.radius * std::cbrt(Random01()));
            break;
        }
    }
    Particle p;
    p.velocity = dir * main.startSpeed;
    p.position = pos;
    // World particles are converted once at birth and no longer follow the object. Velocity is
    // only rotated, so the object's scale does not change startSpeed.
    if (main.simulationSpace == SimulationSpace::World) {
        const Transform& t = transform();
        p.position = t.TransformPoint(pos);
        p.velocity = t.rotation() * p.velocity;
    }
    const MinMaxColor& c = main.startColor;
    p.color = c.randomBetweenTwo ? Lerp(c.min, c.max, Random01()) : c.min;
    p.size = main.startSize;
    p.age = 0;
    // CurrentColor and CurrentSize divide by the lifetime, so it must stay above zero.
    p.lifetime = std::max(main.startLifetime, 1e-4f);
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move what is out.
    Vector3 gravity(0, Gravity * main.gravityModifier, 0);
    // Local particles are later turned by the object's rotation. Turning gravity the opposite way
    // first makes them still fall straight down in the world.
    if (main.simulationSpace == SimulationSpace::Local && main.gravityModifier != 0)
        gravity = glm::inverse(transform().rotation()) * gravity;
    // Survivors slide to the front in their old order. The write index never passes the read
    // index, so no unread particle is overwritten.
    std::size_t alive = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        particles_[alive++] = p;
    }
    particles_.resize(alive);

    if (emitting_) {
        float remaining = dt;
        // A step is cut at each cycle end so bursts and loops are not missed: with duration 1,
        // time_ 0.75 and dt 0.5, it runs 0.25 to the end, then 0.25 of the next cycle.
        while (remaining > 0 && emitting_) {
            // The floor stops a zero duration from giving zero-length steps, which would loop for
            // ever.
            const float duration = std::max(main.duration, 1e-3f);
            const float step = std::min(remaining, duration - time_);
            time_ += step;
            remaining -= step;
            if (emission.enabled) {
                // The fraction carries over to later steps: rate 10 over 0.16 s gives 1.6, so one
                // particle is emitted and 0.6 is kept.
                emitAccumulator_ += emission.rateOverTime * step;
                const int n = static_cast<int>(emitAccumulator_);
                emitAccumulator_ -= static_cast<float>(n);
                for (int i = 0; i < n; ++i) EmitOne();
                // nextBurst_ moves on after each burst, so one fires once per cycle. The small
                // margin catches a sum that lands just short of the burst's time.
                while (nextBurst_ < emission.bursts.size() && emission.bursts[nextBurst_].time <= time_ + 1e-6f) {
                    for (int i = 0; i < emission.bursts[nextBurst_].count; ++i) EmitOne();
                    ++nextBurst_;
                }
            }
            if (time_ >= duration - 1e-6f) {
                if (main.looping) {
                    time_ = 0;
                    nextBurst_ = 0;
                } else {
                    // Clearing emitting_ also ends the outer loop, so what remains of dt is not
                    // used for emission.
                    time_ = duration;
                    emitting_ = false;
                }
            }
        }
    }
    playing_ = emitting_ || !particles_.empty();
}

// Particles only draw (their random is their own, and no game code reads them), so unseen they stand still.
void ParticleSystem::Update() {
    // Skipping the step also holds the emission clock, so bursts resume where they stopped and do
    // not arrive all at once.
    if (!Application::nothingDrawn()) Simulate(Time::deltaTime());
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    return main.simulationSpace == SimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    Color c = p.color;
    // Fades from full to endAlpha over the life: with endAlpha 0, a particle at a quarter of its
    // lifetime keeps 0.75 of its alpha.
    c.a *= Mathf::LerpUnclamped(1.0f, endAlpha, p.age / p.lifetime);
    return c;
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    return p.size * Mathf::LerpUnclamped(1.0f, endSizeScale, p.age / p.lifetime);
}

void ParticleSystem::Bind(FieldBinder& f) {
    Renderer::Bind(f);
    f("duration", main.duration);
    f("looping", main.looping);
    f("startLifetime", main.startLifetime);
    f("startSpeed", main.startSpeed);
    f("startSize", main.startSize);
    Color single = main.startColor.min;
    if (f.data().contains("startColor")) {
        f("startColor", single);
        main.startColor = MinMaxColor::Single(single);
    }
    // Read after startColor, so a range wins when the data has both. If only one end is given, the
    // other keeps its current value.
    if (f.data().contains("startColorMin") || f.data().contains("startColorMax")) {
        Color a = main.startColor.min, b = main.startColor.max;
        f("startColorMin", a);
        f("startColorMax", b);
        main.startColor = MinMaxColor::RandomBetween(a, b);
    }
    f("gravityModifier", main.gravityModifier);
    f("maxParticles", main.maxParticles);
    std::string space;
    f("simulationSpace", space);
    // An empty name keeps the current space; an unknown one keeps it too, with a warning.
    if (space == "World") main.simulationSpace = SimulationSpace::World;
    else if (space == "Local") main.simulationSpace = SimulationSpace::Local;
    else if (!space.empty()) LogWarning("Unknown particle simulationSpace \"{}\".", space);
    f("playOnAwake", main.playOnAwake);
    f("emission", emission.enabled);
    f("rateOverTime", emission.rateOverTime);
    if (f.data().contains("bursts") && f.data()["bursts"].is_array()) {
        // An array in the data replaces the old bursts. Entries that are not objects are dropped,
        // and a missing number keeps the default of Burst. Order is free, since PlaySelf sorts.
        emission.bursts.clear();
        for (const auto& b : f.data()["bursts"]) {
            Burst burst;
            if (b.is_object()) {
                if (b.contains("time") && b["time"].is_number()) burst.time = b["time"].get<float>();
                if (b.contains("count") && b["count"].is_number()) burst.count = b["count"].get<int>();
                emission.bursts.push_back(burst);
            }
        }
    }
    std::string shapeName;
    f("shape", shapeName);
    if (shapeName == "Cone") shape.shapeType = ShapeType::Cone;
    else if (shapeName == "Sphere") shape.shapeType = ShapeType::Sphere;
    else if (shapeName == "None") shape.shapeType = ShapeType::None;
    else if (!shapeName.empty()) LogWarning("Unknown particle shape \"{}\".", shapeName);
    f("angle", shape.angle);
    f("radius", shape.radius);
    f("endSizeScale", endSizeScale);
    f("endAlpha", endAlpha);
}

HL_REGISTER_COMPONENT(ParticleSystem);

}  // namespace hl
