// The theme maps' first-fit lookup over a typical map, and a theme change
// reaching a scene's worth of subscribers.
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/core/Resources.h"
#include "engine/core/Statics.h"
#include "game/themes/ThemeManager.h"
#include "game/themes/ThemeRendererMap.h"

namespace {

using namespace Halvik::Ostra;

// Every colour x environment pair, the fallback last: the current theme fits late.
ThemeRendererMap TypicalMap() {
  ThemeRendererMap map;
  for (int c = 1; c <= 3; ++c)
    for (int e = 1; e <= 2; ++e)
      map.Set(std::make_shared<TriggerKey>(TriggerKey{static_cast<ColorCombinations>(c), CameraStyle::CreateNew,
                                                      static_cast<EnvironmentStyle>(e)}),
              c % 2 == 0);
  // Under a first-fit lookup the order of insertion matters: set before the six specific keys, the
  // fallback could answer in their place.
  map.Set(std::make_shared<TriggerKey>(), true);
  return map;
}

void BM_ThemeKeyLookup(benchmark::State& state) {
  const ThemeRendererMap map = TypicalMap();
  const TriggerKey current{ColorCombinations::LightBlue, CameraStyle::TiltedView, EnvironmentStyle::RoofTop1};
  const size_t before = Bench::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(map.GetTargetKeyBasedOnCurrentTheme(current));
  // A total over the whole run, not a share per lookup, so even a single allocation shows as 1.
  state.counters["allocs"] = static_cast<double>(Bench::AllocationCount() - before);
}
BENCHMARK(BM_ThemeKeyLookup);

void BM_ThemeChangeTo40Subscribers(benchmark::State& state) {
  Engine::Statics::ResetAll();
  // Registered before the manager is asked for below. Purple is the starting colour, so the loop's
  // first change, to GreenField, is a real one.
  ThemeManager::RegisterAssetFromText(
      R"({"ThemeManager": {"m_DefaultColorCombination": "Purple", "m_DefaultCameraStyle": "FrontView",
          "m_DefaultEnvironmentStyle": "OpenField1"}})",
      "bench-themes.json");
  ThemeManager* theme = ThemeManager::Instance();
  std::vector<Engine::Subscription> subs;
  int heard = 0;
  // The returned subscriptions are kept in subs for the length of the run; the handlers hold a
  // reference to the local counter.
  for (int i = 0; i < 40; ++i) subs.push_back(theme->ThemeChanged.Subscribe([&heard](VisualConfigType, int) { ++heard; }));
  bool flip = false;
  for (auto _ : state) {
    // Alternating two colours makes each iteration differ from the current theme, so none repeats
    // the colour already set.
    theme->ChangeColorCombination(flip ? ColorCombinations::Purple : ColorCombinations::GreenField);
    flip = !flip;
  }
  benchmark::DoNotOptimize(heard);
  // Dropped before the resources are cleared and before the counter the handlers refer to goes out
  // of scope.
  subs.clear();
  Engine::Resources::Clear();
}
BENCHMARK(BM_ThemeChangeTo40Subscribers);

}  // namespace

BENCHMARK_MAIN();
