// Solving and measuring the shipped pack: the level tool's solve and stats
// and the autoplay do this work. Solving the whole pack is to take well under
// a second, the designer's measures of a 120-level pack well under a minute.
#include <benchmark/benchmark.h>

#include "game/flow/LevelLoader.h"
#include "game/solver/Measures.h"
#include "game/solver/Solver.h"
#include "tools/ostra-levels/LevelMeasures.h"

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

// The measures without the camera: each kind walled up and solved again, and
// the random players' share (`stats --no-view`).
void BM_MeasureBoardsOfWholePack(benchmark::State& state) {
  const LevelCollection& pack = Pack();
  for (auto _ : state)
    for (const auto& level : pack.LevelList)
      benchmark::DoNotOptimize(Tools::MeasureBoard(Tools::SolverBoard::FromLevel(*level)).randomWin);
  state.counters["levels"] = static_cast<double>(pack.LevelList.size());
}
BENCHMARK(BM_MeasureBoardsOfWholePack)->Unit(benchmark::kMillisecond);

// Every measure, the camera's among them: each level built headless and
// looked at from every camera placement (`stats`).
void BM_MeasureWholePack(benchmark::State& state) {
  const LevelCollection& pack = Pack();
  int placements = 0;
  for (auto _ : state) {
    placements = 0;
    for (const auto& level : pack.LevelList) placements += Tools::MeasureLevel(*level).view->placements;
  }
  state.counters["levels"] = static_cast<double>(pack.LevelList.size());
  state.counters["placements"] = placements;
}
BENCHMARK(BM_MeasureWholePack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
