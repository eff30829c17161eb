/*
 * Simulates particles on the CPU and writes them out as quads. LateUpdate passes the frame time to
 * Simulate, which moves the live particles in Integrate and then lets AdvanceEmission add new
 * ones, so a newborn particle first moves on the following step. Enabled systems and force fields
 * enter themselves in shared lists, and Integrate samples the fields from there. The cycle clock,
 * the rate carry and the burst counters belong together: PlaySelf resets all three before a cycle
 * starts.
 */
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/particles/Particles.h"

namespace Engine {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265f;

// Holds raw pointers, so a system has to leave the list before it dies.
std::vector<ParticleSystem*>& Systems() {
  static std::vector<ParticleSystem*> v;
  return v;
}
std::vector<ParticleForceField*>& Fields() {
  static std::vector<ParticleForceField*> v;
  return v;
}
uint32_t& SeedCounter() {
  static uint32_t n = 0;
  return n;
}

// Resetting the counter as well makes systems without a seed of their own draw the same sequence
// of seeds again.
const StaticReset reset_([] {
  Systems().clear();
  Fields().clear();
  SeedCounter() = 0;
});

// A field as one system sees it this frame, in that system's space.
struct FieldSample {
  glm::vec3 centre;
  float gravity, range, absorb, drag;
};

// Calls fn on every ParticleSystem of obj and its active descendants.
template <class Fn>
void ForEachInTree(GameObject* obj, Fn&& fn) {
  // An inactive object ends the walk for its whole subtree.
  if (!obj->ActiveInHierarchy()) return;
  for (auto& c : obj->Components())
    if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) fn(*ps);
  for (Transform* child : obj->GetTransform().Children()) ForEachInTree(child->GetGameObject(), fn);
}

glm::vec3 Perpendicular(const glm::vec3& axis) {
  // The helper axis must not be nearly parallel to the input, or the cross product would be close
  // to zero. An upright axis (0, 1, 0) therefore uses X and yields (0, 0, -1).
  const glm::vec3 other = std::fabs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  return glm::normalize(glm::cross(axis, other));
}

// The distance from c to the segment a-b is within r.
bool SegmentTouches(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, float r) {
  const glm::vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // Position of the closest point along the segment, clamped to its ends; a zero-length step tests
  // the point a alone. From (0, 0, 0) to (10, 0, 0) with c = (4, 1, 0), t is 0.4 and the squared
  // distance 1.
  const float t = len2 > 0.0f ? std::clamp(glm::dot(c - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  const glm::vec3 d = a + ab * t - c;
  return glm::dot(d, d) <= r * r;
}

// Scratch for Integrate, kept between calls so its memory is reused; one per thread.
thread_local std::vector<FieldSample> t_fields;

}  // namespace

namespace {

// Linear between keys, flat beyond the ends; `none` with no keys.
template <class T>
T EvaluateKeys(const std::vector<std::pair<float, T>>& keys, float t, const T& none) {
  if (keys.empty()) return none;
  if (t <= keys.front().first) return keys.front().second;
  // Expects keys in ascending time. Keys (0, 1) and (1, 0) give 0.75 at t = 0.25. Two keys at one
  // time make a jump: the earlier value holds at that time, the later one just after it.
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].first) {
      const auto& [t0, v0] = keys[i - 1];
      const auto& [t1, v1] = keys[i];
      return t1 > t0 ? v0 + (v1 - v0) * ((t - t0) / (t1 - t0)) : v1;
    }
  return keys.back().second;
}

}  // namespace

float LifeCurve::Evaluate(float t) const { return EvaluateKeys(keys, t, 1.0f); }
glm::vec4 LifeGradient::Evaluate(float t) const { return EvaluateKeys(keys, t, glm::vec4(1.0f)); }

void ParticleSystem::OnEnable() { Systems().push_back(this); }

// At the first frame rather than at creation, so settings written right after
// AddComponent count.
void ParticleSystem::Start() {
  // Room for a full system now rather than at its first emission during play.
  particles_.reserve(static_cast<size_t>(std::max(settings_.maxParticles, 0)));
  burstCyclesDone_.reserve(settings_.bursts.size());
  if (settings_.playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() { std::erase(Systems(), this); }
// Erasing an absent pointer does nothing, so running after OnDisable is harmless.
void ParticleSystem::OnDestroy() { std::erase(Systems(), this); }

std::span<ParticleSystem* const> ParticleSystem::All() { return Systems(); }

void ParticleSystem::Play(bool withChildren) {
  if (!withChildren) return PlaySelf();
  ForEachInTree(GetGameObject(), [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::PlaySelf() {
  if (emitting_) return;
  emitting_ = true;
  time_ = 0.0f;
  rateCarry_ = 0.0f;
  burstCyclesDone_.assign(settings_.bursts.size(), 0);
}

// The cycle clock is left as it is; the next PlaySelf rewinds it.
void ParticleSystem::Stop(bool withChildren, ParticleStop how) {
  auto stop = [how](ParticleSystem& ps) {
    ps.emitting_ = false;
    if (how == ParticleStop::EmittingAndClear) ps.particles_.clear();
  };
  if (!withChildren) return stop(*this);
  ForEachInTree(GetGameObject(), stop);
}

void ParticleSystem::Clear(bool withChildren) {
  if (!withChildren) return particles_.clear();
  ForEachInTree(GetGameObject(), [](ParticleSystem& ps) { ps.particles_.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (!withChildren) return emitting_ || !particles_.empty();
  bool alive = false;
  ForEachInTree(GetGameObject(), [&alive](ParticleSystem& ps) { alive = alive || ps.emitting_ || !ps.particles_.empty(); });
  return alive;
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  // World particles are born through the emitter's position and rotation, without its scale. Local
  // ones stay in the emitter's frame, and WorldPosition applies the pose when they are read.
  const glm::mat4 toSpace = settings_.space == ParticleSpace::World
                                ? glm::translate(glm::mat4(1.0f), GetTransform().Position()) *
                                      glm::mat4_cast(GetTransform().Rotation())
                                : glm::mat4(1.0f);
  for (int i = 0; i < count; ++i) EmitOne(toSpace);
}

void ParticleSystem::EmitOne(const glm::mat4& toSpace) {
  const size_t cap = static_cast<size_t>(std::max(settings_.maxParticles, 0));
  if (particles_.size() >= cap) return;
  // Covers a cap raised after Start: one reservation instead of repeated growth.
  if (particles_.capacity() < cap) particles_.reserve(cap);
  if (!seeded_) {
    // Happens once, at the first emission, so a later change to the seed setting has no effect.
    // The odd multiplier gives different counter values different seeds.
    rng_.Seed(settings_.seed ? settings_.seed : 0x9E3779B9u * ++SeedCounter());
    seeded_ = true;
  }

  glm::vec3 axis = settings_.direction;
  // Normalising a zero direction would give NaN, so it falls back to straight up.
  axis = glm::dot(axis, axis) > 1e-12f ? glm::normalize(axis) : glm::vec3(0, 1, 0);
  const glm::vec3 u = Perpendicular(axis), v = glm::cross(axis, u);
  // Uniform over the cone's cap of the unit sphere.
  const float cosMax = std::cos(std::clamp(settings_.coneAngle, 0.0f, 180.0f) * kPi / 180.0f);
  // Area on a sphere grows evenly with the cosine, so drawing the cosine, not the angle, avoids
  // crowding at the axis. A cone of 0 gives only the axis, 90 a hemisphere, 180 the full sphere.
  const float cosT = rng_.Range(cosMax, 1.0f);
  const float sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
  const float phi = rng_.Range(0.0f, 2.0f * kPi);
  const glm::vec3 dir = axis * cosT + (u * std::cos(phi) + v * std::sin(phi)) * sinT;
  // Uniform over the disc across the axis.
  const float r = settings_.radius * std::sqrt(rng_.Value());
  const float psi = rng_.Range(0.0f, 2.0f * kPi);
  // The square root in r evens out the density: a draw of 0.25 gives half the radius, which
  // encloses a quarter of the disc.
  const glm::vec3 offset = (u * std::cos(psi) + v * std::sin(psi)) * r;

  Particle p;
  p.position = glm::vec3(toSpace * glm::vec4(offset, 1.0f));
  // The 0 in w keeps the emitter's position out of the velocity; only its rotation applies.
  p.velocity = glm::vec3(toSpace * glm::vec4(dir, 0.0f)) * rng_.Range(settings_.speed.min, settings_.speed.max);
  // The order of the draws is part of what a seed reproduces; an extra draw would shift all later
  // values.
  p.lifetime = rng_.Range(settings_.lifetime.min, settings_.lifetime.max);
  p.startSize = rng_.Range(settings_.size.min, settings_.size.max);
  p.startColor = glm::mix(settings_.colorA, settings_.colorB, rng_.Value());
  particles_.push_back(p);
}

void ParticleSystem::FireBursts(float upTo) {
  for (size_t b = 0; b < settings_.bursts.size() && b < burstCyclesDone_.size(); ++b) {
    const ParticleBurst& burst = settings_.bursts[b];
    int& done = burstCyclesDone_[b];
    // Catches up on each repeat due by upTo, and the counter keeps one from firing twice. With
    // time 0, interval 0.1 and 3 cycles, upTo = 0.15 fires two and leaves the third for 0.2. An
    // interval of 0 fires all at once.
    while (done < std::max(burst.cycles, 1) &&
           burst.time + static_cast<float>(done) * std::max(burst.interval, 0.0f) <= upTo) {
      Emit(burst.count);
      ++done;
    }
  }
}

void ParticleSystem::AdvanceEmission(float dt) {
  // A looping cycle needs a positive length, or the loop below would never use up the time.
  const float duration = std::max(settings_.duration, settings_.looping ? 0.01f : 0.0f);
  auto rate = [this](float seconds) {
    if (settings_.rateOverTime <= 0.0f || seconds <= 0.0f) return;
    // Carries the fraction over to the next step: at 10 per second, 0.25 s makes 2.5, so 2 are
    // emitted and 0.5 is kept; the next 0.25 s emits 3.
    rateCarry_ += settings_.rateOverTime * seconds;
    const int n = static_cast<int>(rateCarry_);
    rateCarry_ -= static_cast<float>(n);
    Emit(n);
  };
  if (burstCyclesDone_.size() != settings_.bursts.size()) burstCyclesDone_.assign(settings_.bursts.size(), 0);

  float end = time_ + dt;
  // Splits a step at cycle ends. With duration 1, time 0.9 and dt 0.3, it emits for 0.1 s,
  // restarts the cycle and emits for the remaining 0.2 s. Without looping, the time past the end
  // emits nothing.
  while (end >= duration) {
    FireBursts(duration);
    rate(duration - time_);
    if (!settings_.looping) {
      time_ = duration;
      emitting_ = false;
      return;
    }
    end -= duration;
    time_ = 0.0f;
    std::fill(burstCyclesDone_.begin(), burstCyclesDone_.end(), 0);
  }
  FireBursts(end);
  rate(end - time_);
  time_ = end;
}

void ParticleSystem::Integrate(float dt) {
  if (particles_.empty()) return;
  // Gravity and fields in the space the particles live in.
  glm::mat4 toSpace(1.0f);
  // Undoes the emitter's pose, translation first and then rotation, to bring world positions into
  // local space.
  if (settings_.space == ParticleSpace::Local)
    toSpace = glm::mat4_cast(glm::inverse(GetTransform().Rotation())) *
              glm::translate(glm::mat4(1.0f), -GetTransform().Position());
  const glm::vec3 gravity = glm::vec3(toSpace * glm::vec4(0.0f, -kGravity * settings_.gravityModifier, 0.0f, 0.0f));

  std::vector<FieldSample>& fields = t_fields;
  fields.clear();
  if (settings_.externalForces)
    for (ParticleForceField* f : Fields()) {
      const int layer = f->GetGameObject()->Layer();
      // The range test comes first because shifting by a negative amount or by 32 or more is
      // undefined.
      if (layer < 0 || layer > 31 || !(settings_.forceFieldLayers & (1u << layer))) continue;
      fields.push_back({glm::vec3(toSpace * glm::vec4(f->GetTransform().Position(), 1.0f)), f->Gravity(), f->Range(),
                        f->AbsorbRadius(), f->Drag()});
    }

  // Runs backwards because a dead particle is overwritten by the last one, which has already been
  // handled; none is skipped or moved twice. Particle order is not kept.
  for (size_t i = particles_.size(); i-- > 0;) {
    Particle& p = particles_[i];
    p.age += dt;
    bool dead = p.age >= p.lifetime;
    glm::vec3 accel = gravity;
    float drag = settings_.drag;
    for (const FieldSample& f : fields) {
      const glm::vec3 d = f.centre - p.position;
      const float dist = glm::length(d);
      if (f.range > 0.0f && dist > f.range) continue;
      // Dividing by the distance makes the pull equally strong everywhere in range: gravity 8 at
      // offset (0, 0, 4) adds (0, 0, 8). At the centre there is no direction, so nothing is added.
      if (dist > 1e-5f) accel += d * (f.gravity / dist);
      drag += f.drag;
    }
    if (!dead) {
      const glm::vec3 from = p.position;
      p.velocity += accel * dt;
      // Clamped so that strong drag stops a particle instead of reversing it: drag 3 at dt 0.5
      // would otherwise give a factor of -0.5.
      p.velocity *= std::max(0.0f, 1.0f - drag * dt);
      p.position += p.velocity * dt;
      // Checked along the step, so fast particles cannot jump over the target.
      for (const FieldSample& f : fields)
        if (f.absorb > 0.0f && SegmentTouches(from, p.position, f.centre, f.absorb)) dead = true;
    }
    if (dead) {
      p = particles_.back();
      particles_.pop_back();
    }
  }
}

void ParticleSystem::Simulate(float dt) {
  dt = std::max(dt, 0.0f);
  Integrate(dt);
  if (emitting_) AdvanceEmission(dt);
}

void ParticleSystem::LateUpdate() {
  Simulate(settings_.unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

glm::vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (settings_.space == ParticleSpace::World) return p.position;
  return GetTransform().Position() + GetTransform().Rotation() * p.position;
}

size_t ParticleSystem::WriteQuads(const glm::vec3& right, const glm::vec3& up, std::vector<ParticleVertex>& out,
                                  const glm::mat4& toSpace) const {
  static constexpr glm::vec2 kCorners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (const Particle& p : particles_) {
    const glm::vec3 c = WorldPosition(p);
    const float half = 0.5f * SizeOf(p);
    const glm::vec4 colour = ColorOf(p);
    for (const glm::vec2& k : kCorners) {
      const glm::vec3 world = c + (right * k.x + up * k.y) * half;
      // Maps the corner from -1..1 to texture coordinates 0..1. The vertices are appended, so the
      // caller clears out when it wants only this system's.
      out.push_back({glm::vec3(toSpace * glm::vec4(world, 1.0f)), (k + 1.0f) * 0.5f, colour});
    }
  }
  return particles_.size();
}

void ParticleSystem::QuadIndices(size_t quads, std::vector<uint32_t>& out) {
  for (uint32_t q = 0; q < quads; ++q) {
    const uint32_t b = q * 4;
    // Both triangles share the diagonal from the first to the third corner; quad 1 gives 4, 5, 6
    // and 4, 6, 7.
    out.insert(out.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
}

// Integrate reads this list at each step, so enabling or disabling a field takes effect at a
// system's next step.
void ParticleForceField::OnEnable() { Fields().push_back(this); }
void ParticleForceField::OnDisable() { std::erase(Fields(), this); }
std::span<ParticleForceField* const> ParticleForceField::All() { return Fields(); }

}  // namespace Engine
