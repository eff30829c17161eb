// A frame of the full 9 x 16 board: draw calls, the renderer's CPU time and
// heap allocations once warm. Headless measures the batcher alone; windowed
// (a private Xvfb when there is no display, llvmpipe) adds the GL submission.
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "tests/engine/render/BoardScene.h"
#include "tests/engine/render/GlWindow.h"

namespace {

using namespace Engine;

void RunBoard(benchmark::State& state) {
  TestSupport::BoardScene board = TestSupport::BuildBoardScene();
  for (int i = 0; i < 30; ++i) Runtime::Frame(1.0 / 60.0);  // warm up: uploads, programs, buffers
  const size_t before = Bench::AllocationCount();
  size_t frames = 0;
  for (auto _ : state) {
    Renderer::RenderFrame();
    ++frames;
  }
  const RenderStats& s = Renderer::LastFrame();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["shadowCalls"] = s.shadowDrawCalls;
  state.counters["objects"] = s.instances;
  state.counters["allocsPerFrame"] =
      frames ? static_cast<double>(Bench::AllocationCount() - before) / static_cast<double>(frames) : 0.0;
}

void BM_BoardFrameHeadless(benchmark::State& state) {
  Statics::ResetAll();
  Screen::Set(1080, 1920, 420.0f);
  RunBoard(state);
  Statics::ResetAll();
}
BENCHMARK(BM_BoardFrameHeadless)->Unit(benchmark::kMicrosecond);

void BM_BoardFrameWindowed(benchmark::State& state) {
  Statics::ResetAll();
  TestSupport::GlWindow window;
  std::string why;
  if (!window.Open(540, 960, &why)) {
    state.SkipWithError(("no window: " + why).c_str());
    return;
  }
  RunBoard(state);
  Statics::ResetAll();
}
BENCHMARK(BM_BoardFrameWindowed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
