// Particle simulation and drawing preparation, and animator evaluation, per
// frame once warm: time and heap allocations.
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/animation/Animation.h"
#include "engine/core/Core.h"
#include "engine/particles/Particles.h"
#include "engine/render/Render.h"

namespace {

using namespace Engine;

// Ten looping effects of up to 500 particles each, pulled by a force field;
// draw:1 adds a camera and the headless renderer (everything but the GL calls),
// so its figures include the renderer's own work.
void BM_ParticleFrame(benchmark::State& state) {
  // The library may call this function several times while it settles on an iteration count, so
  // each call starts from an empty scene.
  Statics::ResetAll();
  const bool draw = state.range(0) != 0;
  if (draw) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->GetTransform().SetPosition({0, 3, -10});
  }
  auto* field = GameObject::Create("Field")->AddComponent<ParticleForceField>();
  field->SetGravity(4.0f);
  field->SetAbsorbRadius(0.2f);
  for (int i = 0; i < 10; ++i) {
    GameObject* o = GameObject::Create("Fx" + std::to_string(i));
    o->GetTransform().SetPosition({static_cast<float>(i) - 5.0f, 0, 0});
    auto* ps = o->AddComponent<ParticleSystem>();
    ParticleSettings& s = ps->Settings();
    s.looping = true;
    s.maxParticles = 500;
    // With lives of 1 to 1.5 s, 400 a second would sustain roughly 400 to 600 particles, so the
    // population presses against the cap of 500.
    s.rateOverTime = 400;
    s.bursts = {{0.0f, 50}};
    s.lifetime = {1.0f, 1.5f};
    s.coneAngle = 40;
    s.gravityModifier = 0.3f;
    s.externalForces = true;
    s.sizeOverLife.keys = {{0, 1}, {1, 0}};
    s.colorOverLife.keys = {{0, glm::vec4(1)}, {1, glm::vec4(1, 1, 1, 0)}};
    if (draw) o->AddComponent<ParticleRenderer>();
    ps->Play();
  }
  for (int i = 0; i < 180; ++i) Runtime::Frame(1.0 / 60.0);  // warm: every system at its cap
  // The population is summed once, before the timed loop, so the counter is a snapshot of the warm
  // state and costs the measured frames nothing.
  size_t particles = 0;
  for (ParticleSystem* ps : ParticleSystem::All()) particles += ps->ParticleCount();
  const size_t before = Bench::AllocationCount();
  size_t frames = 0;
  for (auto _ : state) {
    Runtime::Frame(1.0 / 60.0);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(frames);
  state.counters["particles"] = static_cast<double>(particles);
  Statics::ResetAll();
}
BENCHMARK(BM_ParticleFrame)->Arg(0)->Arg(1)->ArgName("draw")->Unit(benchmark::kMicrosecond);

class Sway : public PoseDriver {
 public:
  explicit Sway(Transform* bone) : bone_(bone) {}
  void Evaluate(Animator& a, float dt) override {
    // The reset comes before the advance, so a kicked frame ends at one step of phase, not at
    // zero. With a lean of 3, a 1/60 s frame and Fast off, the angle is 3 + 10 * sin(0.0167),
    // about 3.17 degrees.
    if (a.ConsumeTrigger(kKick)) phase_ = 0.0f;
    phase_ += dt * (a.GetBool(kFast) ? 4.0f : 1.0f);
    bone_->SetLocalEulerAngles({a.GetFloat(kLean) + 10.0f * std::sin(phase_), 0, 0});
  }
  // These are computed at compile time, so Evaluate passes integers and handles no strings. The
  // names must match those given to AddParameter.
  static constexpr int32_t kKick = NameToId("Kick"), kFast = NameToId("Fast"), kLean = NameToId("Lean");

 private:
  // Borrowed, not owned: the bone has to outlive this driver.
  Transform* bone_;
  float phase_ = 0.0f;
};

// A board's worth of characters: 50 animators of 4 parameters and 8 posed bones.
void BM_AnimatorFrame(benchmark::State& state) {
  Statics::ResetAll();
  std::vector<Animator*> animators;
  for (int i = 0; i < 50; ++i) {
    GameObject* body = GameObject::Create("Character" + std::to_string(i));
    auto* a = body->AddComponent<Animator>();
    a->AddParameter("Kick", AnimatorParameterType::Trigger);
    a->AddParameter("Fast", AnimatorParameterType::Bool);
    a->AddParameter("Lean", AnimatorParameterType::Float);
    a->AddParameter("Dance", AnimatorParameterType::Int);
    // Each bone is a child object of its character, which makes 400 Evaluate targets over the 50
    // animators.
    for (int b = 0; b < 8; ++b) a->AddPoseDriver<Sway>(&GameObject::Create("Bone", &body->GetTransform())->GetTransform());
    animators.push_back(a);
  }
  for (int i = 0; i < 10; ++i) Runtime::Frame(1.0 / 60.0);
  const size_t before = Bench::AllocationCount();
  size_t frames = 0;
  for (auto _ : state) {
    for (Animator* a : animators) {
      // The lean runs through 0 to 6, so it differs from the previous frame's value each time. The
      // kick falls on frames 0, 30, 60 and so on, every half second of simulated time.
      a->SetFloat(Sway::kLean, static_cast<float>(frames % 7));
      if (frames % 30 == 0) a->SetTrigger(Sway::kKick);
    }
    Runtime::Frame(1.0 / 60.0);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(frames);
  Statics::ResetAll();
}
BENCHMARK(BM_AnimatorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
