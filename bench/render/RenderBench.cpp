// A frame of the full 9 x 16 board: draw calls, the frame's CPU time (the
// whole frame loop, drawing included) and heap allocations once warm. Headless measures the batcher alone; windowed
// (a private Xvfb when there is no display, llvmpipe) adds the GL submission.
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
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
    Runtime::Frame(1.0 / 60.0);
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

// A HUD over the board: a panel, twelve images, three texts (one rich, with
// a sprite) and a button; layout, the event system and the overlay each frame.
void BM_BoardWithHudHeadless(benchmark::State& state) {
  Statics::ResetAll();
  Screen::Set(1080, 1920, 420.0f);
  GameObject* hud = GameObject::Create("HUD");
  hud->AddComponent<Canvas>()->referenceResolution = {1080, 1920};
  auto sprites = std::make_shared<SpriteAsset>();
  sprites->sprites.push_back({std::make_shared<Texture2D>(32, 32)});
  for (int i = 0; i < 12; ++i) {
    GameObject* o = CreateUIObject("Icon", &hud->GetTransform());
    o->GetComponent<RectTransform>()->SetAnchoredPosition({static_cast<float>(i) * 60.0f - 330.0f, 800.0f});
    o->AddComponent<Image>();
  }
  const char* texts[] = {"Level 12", "Gems <sprite=0> <size=+10>42</size>", "Next"};
  for (const char* t : texts) {
    GameObject* o = CreateUIObject("Text", &hud->GetTransform());
    o->GetComponent<RectTransform>()->SetSizeDelta({600, 100});
    auto* text = o->AddComponent<Text>();
    text->SetText(t);
    text->SetSpriteAsset(sprites);
  }
  GameObject* b = CreateUIObject("NextButton", &hud->GetTransform());
  b->AddComponent<Image>();
  b->AddComponent<Button>();
  RunBoard(state);
  state.counters["overlayCalls"] = Renderer::LastFrame().overlayDrawCalls;
  Statics::ResetAll();
}
BENCHMARK(BM_BoardWithHudHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
