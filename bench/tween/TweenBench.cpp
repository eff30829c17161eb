// The tween phase with 10,000 running tweens, and the cost of making one
// once the pool is warm. Counters: allocations per frame and per creation.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/AllocCounter.h"
#include "engine/core/Core.h"
#include "engine/tween/Tween.h"

namespace {

using namespace Engine;

constexpr int kTweens = 10000;

void Warm() {
  for (int i = 0; i < 120; ++i) Runtime::Frame(1.0 / 60.0);
}

void RunFrames(benchmark::State& state) {
  const size_t before = Bench::AllocationCount();
  size_t frames = 0;
  for (auto _ : state) {
    Runtime::Frame(1.0 / 60.0);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(Bench::AllocationCount() - before) /
                                       static_cast<double>(frames);
  state.counters["tweens"] = static_cast<double>(Tweens::ActiveCount());
}

// Plain values through a getter and a setter, endless so they keep running.
void BM_Frame10kValueTweens(benchmark::State& state) {
  Statics::ResetAll();
  std::vector<float> values(kTweens, 0.0f);
  for (int i = 0; i < kTweens; ++i) {
    float* v = &values[static_cast<size_t>(i)];
    Tweens::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f + 0.0001f * static_cast<float>(i))
        .SetEase(static_cast<Ease>(i % kEaseCount))
        .SetLoops(-1, LoopType::Yoyo)
        .OnUpdate([v] { benchmark::DoNotOptimize(*v); });
  }
  Warm();
  RunFrames(state);
  Statics::ResetAll();
}
BENCHMARK(BM_Frame10kValueTweens)->Unit(benchmark::kMicrosecond);

// Transforms: local moves, world moves of children, rotations and scales.
void BM_Frame10kTransformTweens(benchmark::State& state) {
  Statics::ResetAll();
  GameObject* board = GameObject::Create("Board");
  for (int i = 0; i < kTweens; ++i) {
    GameObject* o = GameObject::Create("Block", &board->GetTransform());
    Transform& t = o->GetTransform();
    const float f = static_cast<float>(i);
    switch (i % 4) {
      case 0: Tweens::LocalMove(t, {f, 1, 0}, 0.5f).SetLoops(-1, LoopType::Yoyo); break;
      case 1: Tweens::MoveZ(t, f, 0.5f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutBounce); break;
      case 2: Tweens::LocalRotate(t, {360, 0, 0}, 1.0f, RotateMode::Add).SetLoops(-1, LoopType::Incremental); break;
      default: Tweens::Scale(t, 1.5f, 0.3f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::OutBack); break;
    }
  }
  Warm();
  RunFrames(state);
  Statics::ResetAll();
}
BENCHMARK(BM_Frame10kTransformTweens)->Unit(benchmark::kMicrosecond);

// Sequences of the hammer's shape, 2,500 of them (10,000 steps).
void BM_Frame2500Sequences(benchmark::State& state) {
  Statics::ResetAll();
  for (int i = 0; i < kTweens / 4; ++i) {
    Transform& t = GameObject::Create("Hammer")->GetTransform();
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::LocalRotate(t, {0, 0, 90}, 0.2f).SetEase(Ease::OutBounce))
        .AppendInterval(0.1f)
        .Append(Tweens::LocalRotate(t, {0, 0, 0}, 0.2f).SetEase(Ease::InQuint))
        .Join(Tweens::LocalMoveY(t, 0.2f, 0.2f))
        .AppendCallback([&t] { benchmark::DoNotOptimize(&t); })
        .Append(Tweens::Scale(t, 1.1f, 0.1f))
        .SetLoops(-1);
  }
  Warm();
  RunFrames(state);
  Statics::ResetAll();
}
BENCHMARK(BM_Frame2500Sequences)->Unit(benchmark::kMicrosecond);

// Making a tween (and a small sequence) once the pool is warm.
void BM_CreateAfterWarmUp(benchmark::State& state) {
  Statics::ResetAll();
  GameObject* o = GameObject::Create("Key");
  Transform& t = o->GetTransform();
  int done = 0;
  auto make = [&] {
    Tweens::Move(t, {1, 2, 3}, 0.4f).SetDelay(0.1f).OnComplete([&done, o] {
      ++done;
      benchmark::DoNotOptimize(o);
    });
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::LocalMoveY(t, 1.0f, 0.1f)).AppendInterval(0.1f).AppendCallback([&done] { ++done; });
    Tweens::DelayedCall(1.2f, [&done] { ++done; }, true);
  };
  for (int i = 0; i < 64; ++i) make();  // warm the pool and its lists
  Tweens::KillAll();
  for (int i = 0; i < 64; ++i) make();
  Tweens::KillAll();
  const size_t before = Bench::AllocationCount();
  size_t made = 0;
  for (auto _ : state) {
    make();
    made += 4;  // a move, a sequence with one step, a delayed call
    if (made % 256 == 0) Tweens::KillAll();
  }
  state.counters["allocs_per_tween"] = static_cast<double>(Bench::AllocationCount() - before) /
                                       static_cast<double>(made);
  Statics::ResetAll();
}
BENCHMARK(BM_CreateAfterWarmUp)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
