// Solving the shipped pack: the level tool's solve and stats and the autoplay
// do this work; the whole pack is to take well under a second.
#include <benchmark/benchmark.h>

#include "game/flow/LevelLoader.h"
#include "game/solver/Solver.h"

namespace {

using namespace Halvik::Ostra;

const LevelCollection& Pack() {
  static const LevelCollection pack = [] {
    RegisterGameClasses();
    static const TemplateCatalogue catalogue = TemplateCatalogue::Load(std::string(OSTRA_SOURCE_DIR) + "/assets/templates.json");
    return LevelLoader(catalogue).LoadPack(std::string(OSTRA_SOURCE_DIR) + "/assets/levels/pack.json");
  }();
  return pack;
}

// Board conversion and solving of every level, as `ostra-levels stats` does.
void BM_SolveWholePack(benchmark::State& state) {
  const LevelCollection& pack = Pack();
  int states = 0;
  for (auto _ : state) {
    states = 0;
    for (const auto& level : pack.LevelList) {
      const Tools::Solution s = Tools::Solve(Tools::SolverBoard::FromLevel(*level));
      states += s.states;
      benchmark::DoNotOptimize(s.plan.data());
    }
  }
  state.counters["levels"] = static_cast<double>(pack.LevelList.size());
  state.counters["states"] = states;
}
BENCHMARK(BM_SolveWholePack)->Unit(benchmark::kMillisecond);

// The largest board of the pack alone.
void BM_SolveLargestLevel(benchmark::State& state) {
  const LevelCollection& pack = Pack();
  const LevelData* largest = pack.LevelList.front().get();
  for (const auto& l : pack.LevelList)
    if (l->BlockContainers().Columns() * l->BlockContainers().Rows() >
        largest->BlockContainers().Columns() * largest->BlockContainers().Rows())
      largest = l.get();
  const Tools::SolverBoard board = Tools::SolverBoard::FromLevel(*largest);
  for (auto _ : state) benchmark::DoNotOptimize(Tools::Solve(board).plan.data());
}
BENCHMARK(BM_SolveLargestLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
