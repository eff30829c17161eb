// The game's own figures, on the real level scene (every part app/scene adds):
//   BM_BusiestLevelFrame   one frame of the busiest bench level in its first
//                          second after the player and an enemy died into
//                          their ragdolls (UI screens, tweens, physics)
//   BM_PlayAllocations     heap allocations per frame while the autoplayer
//                          plays the pack, counted on its second round
//   BM_BoardBuild/N        loading an N x N level file and building its board
//   BM_BoardUnload/N       destroying that board again (a restart's other half)
//   BM_FrameGrowth/N       one frame of an N x N board with its hazards running
// scripts/bench runs these and prints them beside their targets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/AllocCounter.h"
#include "bench/game/GameScene.h"
#include "engine/core/Core.h"
#include "game/flow/LevelLoader.h"

namespace {

using BenchGame::GameRun;
using Halvik::Ostra::LevelState;

constexpr int kRagdollFrames = 60;  // a second of the bodies falling and tumbling

void BM_BusiestLevelFrame(benchmark::State& state) {
  const BenchGame::LevelChoice busiest = BenchGame::BusiestLevel();
  GameRun run;
  const std::string file = BenchGame::WithEnemy(busiest, run.Dir());
  run.Start(file);
  int left = 0, died = 0;
  for (auto _ : state) {
    if (left == 0) {
      state.PauseTiming();
      run.Reload();
      if (!run.UntilStarted()) {
        state.SkipWithError("the level did not start");
        break;
      }
      died = GameRun::KillPlayerAndEnemy();
      if (died != 2) {
        state.SkipWithError("the player and the enemy did not both die");
        break;
      }
      left = kRagdollFrames;
      state.ResumeTiming();
    }
    Engine::Runtime::Frame(1.0 / 60.0);
    --left;
  }
  state.counters["non_wall_blocks"] = busiest.nonWallBlocks;
  state.counters["ragdolls"] = died;
  state.counters["enemy_added"] = busiest.hasEnemy ? 0 : 1;
  state.SetLabel(busiest.file);
}
BENCHMARK(BM_BusiestLevelFrame)->Unit(benchmark::kMicrosecond);

// The autoplayer plays the pack through the real input path (swipes, deaths,
// restarts, the next level), in two rounds from the first level: a round ends
// with the pack's last level or after a quarter hour of game time. The first
// round warms every path up; in the second every frame of play is counted:
// one that begins and ends in Started with no state entered in between
// (frames that load a level or change its state are not). Every heap call
// counts (bench/AllocCounter), Bullet's and the libraries' too.
void BM_PlayAllocations(benchmark::State& state) {
  GameRun run;
  run.Start();
  constexpr long kRoundLimit = 60L * 60 * 15;
  for (auto _ : state) {
    run.PlayRound(kRoundLimit, [] { Engine::Runtime::Frame(1.0 / 60.0); });
    long frames = 0, allocations = 0, allocatingFrames = 0, worst = 0;
    const GameRun::Round round = run.PlayRound(kRoundLimit, [&] {
      const GameRun::FrameStart before = run.BeforeFrame();
      const size_t a0 = Bench::AllocationCount();
      Engine::Runtime::Frame(1.0 / 60.0);
      const long n = static_cast<long>(Bench::AllocationCount() - a0);
      if (!run.WasPlayFrame(before)) return;
      ++frames;
      allocations += n;
      allocatingFrames += n > 0 ? 1 : 0;
      worst = std::max(worst, n);
    });
    state.counters["levels_completed"] = round.levelsCompleted;
    state.counters["attempts"] = round.attempts;
    state.counters["play_frames"] = static_cast<double>(frames);
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : -1.0;
    state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
    state.counters["worst_frame_allocs"] = static_cast<double>(worst);
    if (frames == 0) state.SkipWithError("no frame of play in the measured round");
  }
}
BENCHMARK(BM_PlayAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

// Starts the generated n x n board (state.range(0)) in run; false, with the
// benchmark skipped, when it does not start.
bool StartBoard(GameRun& run, benchmark::State& state, std::string& file) {
  file = BenchGame::WriteGeneratedBoard(static_cast<int>(state.range(0)), run.Dir());
  run.Start(file);
  if (run.UntilStarted()) return true;
  state.SkipWithError("the board did not start");
  return false;
}

void BM_BoardBuild(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  GameRun run;
  std::string file;
  if (!StartBoard(run, state, file)) return;
  static const Halvik::Ostra::TemplateCatalogue catalogue =
      Halvik::Ostra::TemplateCatalogue::Load(BenchGame::Assets() + "/templates.json");
  const Halvik::Ostra::LevelLoader loader(catalogue);
  Halvik::Ostra::LevelController* level = GameRun::Level();
  for (auto _ : state) {
    state.PauseTiming();
    level->UnloadLevel();
    state.ResumeTiming();
    level->m_CurrentLevelData = loader.LoadLevel(file);
    level->BuildLevel();
    benchmark::DoNotOptimize(level->Blocks.At(0, 0).Get());
  }
  state.counters["cells"] = n * n;
}
BENCHMARK(BM_BoardBuild)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

// The other half of a restart: destroying the board (no target; it shows
// whether unloading grows with the cells as building does).
void BM_BoardUnload(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  GameRun run;
  std::string file;
  if (!StartBoard(run, state, file)) return;
  Halvik::Ostra::LevelController* level = GameRun::Level();
  for (auto _ : state) {
    state.PauseTiming();
    level->BuildLevel();
    state.ResumeTiming();
    level->UnloadLevel();
  }
  state.counters["cells"] = n * n;
}
BENCHMARK(BM_BoardUnload)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_FrameGrowth(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  GameRun run;
  std::string file;
  if (!StartBoard(run, state, file)) return;
  GameRun::Frames(60);
  for (auto _ : state) Engine::Runtime::Frame(1.0 / 60.0);
  state.counters["cells"] = n * n;
}
BENCHMARK(BM_FrameGrowth)->Arg(10)->Arg(30)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
