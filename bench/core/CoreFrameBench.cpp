// One frame of the core with 1,000 objects of two components each.
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/core/Core.h"

namespace {

using namespace Engine;

// Update touches only this component's own field, whereas Drift's reads and writes the object's
// transform and adds a LateUpdate.
class Spin : public Component {
 public:
  void Update() override { angle += Time::DeltaTime() * 90.0f; }
  float angle = 0;
};

class Drift : public Component {
 public:
  void Update() override {
    glm::vec3 p = GetTransform().LocalPosition();
    p.x += Time::DeltaTime() * 0.1f;
    GetTransform().SetLocalPosition(p);
  }
  void LateUpdate() override { ++ticks; }
  int ticks = 0;
};

// Google Benchmark may call this several times while it settles on an iteration count, so each
// call resets the statics and builds its own objects.
void BM_CoreFrame1000(benchmark::State& state) {
  Statics::ResetAll();
  for (int i = 0; i < 1000; ++i) {
    GameObject* o = GameObject::Create("Object" + std::to_string(i));
    o->AddComponent<Spin>();
    o->AddComponent<Drift>();
  }
  for (int i = 0; i < 120; ++i) Runtime::Frame(1.0 / 60.0);  // warm up: Start, physics steps, queues
  // Taken after setup and warm-up, so their heap calls drop out of the difference below.
  const size_t before = Bench::AllocationCount();
  size_t frames = 0;
  for (auto _ : state) {
    Runtime::Frame(1.0 / 60.0);
    ++frames;
  }
  const size_t allocs = Bench::AllocationCount() - before;
  // Dividing as doubles keeps rare allocations visible: 30 over 120 frames gives 0.25, not 0.
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["components"] = static_cast<double>(Runtime::ComponentCount());
  Statics::ResetAll();
}
BENCHMARK(BM_CoreFrame1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
