// The view cone's per-frame rebuild among walls: rays, edge searches and the
// mesh refill. Counters: allocations per rebuild (the budget says none), rays
// worth of work shown as the outline size.
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "framework/utilities/ViewCone.h"

namespace {

using namespace Engine;
using Halvik::ViewCone::ViewCone;

// A guard turning in a yard of pillars, so edges come and go every frame.
void BM_ViewConeRebuild(benchmark::State& state) {
  Statics::ResetAll();
  for (int x = -3; x <= 3; ++x)
    for (int z = -3; z <= 3; ++z) {
      if (x == 0 && z == 0) continue;
      GameObject* pillar = GameObject::Create("Pillar");
      pillar->SetLayer(8);
      pillar->GetTransform().SetPosition({static_cast<float>(x) * 2.0f, 0, static_cast<float>(z) * 2.0f});
      pillar->AddComponent<BoxCollider>(glm::vec3(0.6f, 2, 0.6f));
    }
  GameObject* guard = GameObject::Create("Guard");
  guard->SetActive(false);
  auto* cone = guard->AddComponent<ViewCone>();
  cone->viewAngle = static_cast<float>(state.range(0));
  cone->meshResolution = 1.0f;
  cone->awarenessMeshResolution = 0.1f;
  cone->viewDistance = 8.0f;
  cone->edgeResolveIteration = 6;
  cone->setLayerMask(LayerMask(8));
  cone->m_Filter = GameObject::Create("ViewMesh", &guard->GetTransform())->AddComponent<MeshRenderer>();
  guard->SetActive(true);
  for (int i = 0; i < 10; ++i) Runtime::Frame(1.0 / 60.0);

  float yaw = 0.0f;
  size_t rebuilds = 0;
  const size_t before = Bench::AllocationCount();
  for (auto _ : state) {
    yaw += 1.7f;
    guard->GetTransform().SetEulerAngles({0, yaw, 0});
    cone->DrawFieldOfView();
    benchmark::DoNotOptimize(cone->ViewPoints().data());
    ++rebuilds;
  }
  state.counters["allocs_per_rebuild"] =
      static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(rebuilds);
  state.counters["vertices"] = cone->VertexCount();
  Statics::ResetAll();
}
BENCHMARK(BM_ViewConeRebuild)->Arg(90)->Arg(120)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
