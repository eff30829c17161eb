// A physics step with 20 bodies kept awake by a kinematic sweeper, four
// trigger zones and two moving triggers; a fan of 32 view rays among 200
// walls. Counters: heap calls per step (bench/AllocCounter: ours and
// Bullet's alike) once the pair caches are warm.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/AllocCounter.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

namespace {

using namespace Engine;

// Moves its object along x on a sine, every physics step.
class Sweeper : public Component {
 public:
  Sweeper(float amplitude, float speed) : amplitude_(amplitude), speed_(speed) {}
  // The position is computed from the accumulated time instead of being added to, so rounding
  // doesn't make the path drift; y and z stay as placed. Amplitude 4 and speed 1.3 swing x between
  // -4 and 4 in about 4.8 s.
  void FixedUpdate() override {
    t_ += Time::FixedDeltaTime();
    glm::vec3 p = GetTransform().Position();
    p.x = amplitude_ * std::sin(t_ * speed_);
    GetTransform().SetPosition(p);
  }

 private:
  float amplitude_, speed_, t_ = 0.0f;
};

// Gives the trigger objects a receiver, so a step's cost includes delivering the enter, stay and
// exit calls.
class Counter : public Component {
 public:
  void OnTriggerEnter(Collider*) override { ++calls; }
  void OnTriggerStay(Collider*) override { ++calls; }
  void OnTriggerExit(Collider*) override { ++calls; }
  size_t calls = 0;
};

void BuildYard() {
  GameObject* floor = GameObject::Create("Floor");
  // Half the floor's height below zero, which puts its top face at y = 0.
  floor->GetTransform().SetPosition({0, -0.5f, 0});
  floor->AddComponent<BoxCollider>(glm::vec3(20, 1, 20));
  for (int i = 0; i < 20; ++i) {
    GameObject* o = GameObject::Create("Body" + std::to_string(i));
    // Integer division stacks the bodies in four layers of five. Body 7, for example, starts at x
    // = 0, y = 1.5, z = 0.3.
    o->GetTransform().SetPosition({static_cast<float>(i % 5) - 2.0f, 0.5f + static_cast<float>(i / 5), 0.3f * static_cast<float>(i % 3)});
    if (i % 2)
      o->AddComponent<BoxCollider>(glm::vec3(0.6f));
    else
      o->AddComponent<CapsuleCollider>(0.2f, 0.8f, i % 3);
    o->AddComponent<Rigidbody>()->SetMass(1.0f + 0.1f * static_cast<float>(i));
  }
  GameObject* sweeper = GameObject::Create("Sweeper");
  sweeper->GetTransform().SetPosition({0, 0.5f, -1.5f});
  sweeper->AddComponent<BoxCollider>(glm::vec3(0.5f, 1, 0.5f));
  sweeper->AddComponent<Rigidbody>()->SetIsKinematic(true);
  sweeper->AddComponent<Sweeper>(4.0f, 1.3f);
  for (int i = 0; i < 4; ++i) {
    GameObject* zone = GameObject::Create("Zone" + std::to_string(i));
    // The centres are at x = -3, -1, 1 and 3 and each zone is 1 wide, so gaps of 1 lie between
    // them. The sweeper, 0.5 wide, leaves one zone before it reaches the next, which keeps enter
    // and exit events coming.
    zone->GetTransform().SetPosition({static_cast<float>(i) * 2.0f - 3.0f, 0.5f, 0});
    zone->AddComponent<BoxCollider>(glm::vec3(1, 2, 3))->SetIsTrigger(true);
    zone->AddComponent<Counter>();
  }
  for (int i = 0; i < 2; ++i) {
    GameObject* blade = GameObject::Create("Blade" + std::to_string(i));
    blade->GetTransform().SetPosition({0, 0.4f, i ? 0.6f : -0.6f});
    blade->AddComponent<SphereCollider>(0.3f)->SetIsTrigger(true);
    // Speeds of 2 and 3 keep the two blades from moving in step.
    blade->AddComponent<Sweeper>(3.5f, 2.0f + static_cast<float>(i));
    blade->AddComponent<Counter>();
  }
}

void BM_StepTwentyBodiesAndTriggers(benchmark::State& state) {
  Statics::ResetAll();
  BuildYard();
  // One frame of 0.02 s is one physics step (FixedUpdate, world, triggers).
  for (int i = 0; i < 600; ++i) Runtime::Frame(0.02);
  const size_t before = Bench::AllocationCount();
  const uint64_t steps = Physics::StepCount();
  for (auto _ : state) Runtime::Frame(0.02);
  // Dividing by the steps physics itself counted, not by the iterations, keeps the figure per step
  // even if a frame were to run none or two.
  const double n = static_cast<double>(Physics::StepCount() - steps);
  state.counters["allocs_per_step"] = static_cast<double>(Bench::AllocationCount() - before) / n;
  // Read before the reset below, while the bodies and pairs still exist.
  state.counters["bodies"] = static_cast<double>(Physics::BodyCount());
  state.counters["trigger_pairs"] = static_cast<double>(Physics::TriggerPairCount());
  Statics::ResetAll();
}
BENCHMARK(BM_StepTwentyBodiesAndTriggers)->Unit(benchmark::kMicrosecond);

// The view cone's fan: 32 rays against a board's walls, nearest hit each.
void BM_ViewConeFan(benchmark::State& state) {
  Statics::ResetAll();
  // The outer ring takes 46 cells and the remainder test picks 20 inner ones, 66 walls in all. Row
  // 1, column 3 gets one, since 7 + 3 is divisible by 5.
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 9; ++c)
      if (r == 0 || r == 15 || c == 0 || c == 8 || (r * 7 + c) % 5 == 0) {
        GameObject* wall = GameObject::Create("Wall");
        wall->GetTransform().SetPosition({static_cast<float>(c) * 0.7f, 0.3f, static_cast<float>(r) * 0.7f});
        wall->AddComponent<BoxCollider>(glm::vec3(0.7f, 0.6f, 0.7f));
      }
  Runtime::Frame(0.02);
  const glm::vec3 eye(2.8f, 0.3f, 5.6f);
  size_t hits = 0;
  const size_t before = Bench::AllocationCount();
  for (auto _ : state)
    for (int i = 0; i < 32; ++i) {
      // Dividing by 31, not 32, puts the first ray at -0.6 and the last at exactly 0.6 radians,
      // about 2.2 degrees apart. Angle 0 looks along +z, and sine and cosine give a direction of
      // unit length.
      const float a = -0.6f + 1.2f * static_cast<float>(i) / 31.0f;
      hits += Physics::Raycast(eye, {std::sin(a), 0, std::cos(a)}, 5.0f).has_value();
    }
  state.counters["allocs_per_fan"] =
      static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations());
  // An average per fan, at most 32.
  state.counters["hits_per_fan"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  Statics::ResetAll();
}
BENCHMARK(BM_ViewConeFan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
