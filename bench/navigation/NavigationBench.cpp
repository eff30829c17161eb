// Path queries on a walled yard: the navigation mesh's build, one path round
// the walls, and Helper.GetNavPathLength with its reused path (no allocation).
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/core/Statics.h"
#include "engine/navigation/Navigation.h"
#include "framework/utilities/Helper.h"

namespace {

using namespace Engine;

NavMeshGeometry Yard() {
  NavMeshGeometry g;
  g.AddBox({-10, -0.2f, -10}, {10, 0, 10});
  for (int i = 0; i < 6; ++i) {
    const float z = -8.0f + 3.0f * static_cast<float>(i);
    const bool left = i % 2 == 0;
    g.AddBox({left ? -10.0f : -6.0f, 0, z}, {left ? 6.0f : 10.0f, 1, z + 0.4f});  // a zig-zag of walls
  }
  return g;
}

void BM_NavMeshBuild(benchmark::State& state) {
  const NavMeshGeometry g = Yard();
  for (auto _ : state) benchmark::DoNotOptimize(NavMesh::Build(g));
  NavMesh::Clear();
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

void BM_NavPathLengthZigZag(benchmark::State& state) {
  Statics::ResetAll();
  NavMesh::Build(Yard());
  const glm::vec3 from(-8, 0, -9.5f), to(8, 0, 9.5f);
  benchmark::DoNotOptimize(Halvik::Utilities::Helper::GetNavPathLength(from, to));  // warm the path's storage
  const size_t before = Bench::AllocationCount();
  float length = 0;
  for (auto _ : state) benchmark::DoNotOptimize(length = Halvik::Utilities::Helper::GetNavPathLength(from, to));
  state.counters["length"] = length;
  state.counters["allocs_per_query"] =
      static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(state.iterations());
  NavMesh::Clear();
}
BENCHMARK(BM_NavPathLengthZigZag)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
