// Where play allocates: the autoplayer's rounds of BM_PlayAllocations, with
// every heap call (bench/AllocCounter: malloc, calloc, realloc, the aligned
// forms and so operator new) during a counted frame of the second round
// recorded by its call stack. Prints the call stacks, most frequent first:
//   build-rel/bin/bench_game_alloc_sites [how many stacks, default 15]
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/AllocCounter.h"
#include "bench/game/GameScene.h"
#include "engine/core/Core.h"

namespace {

constexpr int kDepth = 14;
constexpr int kSkip = 2;  // Record and the heap call
constexpr int kSites = 4096;

struct Site {
  void* pcs[kDepth];
  int depth;
  long count;
};
Site g_sites[kSites];
int g_siteCount = 0;
long g_unrecorded = 0;
std::atomic<bool> g_recording{false};

__attribute__((noinline)) void Record() {
  if (!g_recording.load(std::memory_order_relaxed)) return;
  void* pcs[kDepth + kSkip];
  const int n = backtrace(pcs, kDepth + kSkip) - kSkip;
  int i = 0;
  for (; i < g_siteCount; ++i)
    if (g_sites[i].depth == n && std::memcmp(g_sites[i].pcs, pcs + kSkip, sizeof(void*) * static_cast<size_t>(n)) == 0) break;
  if (i < g_siteCount) {
    ++g_sites[i].count;
  } else if (g_siteCount < kSites) {
    Site& s = g_sites[g_siteCount++];
    std::memcpy(s.pcs, pcs + kSkip, sizeof(void*) * static_cast<size_t>(n));
    s.depth = n;
    s.count = 1;
  } else {
    ++g_unrecorded;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int show = argc > 1 ? std::atoi(argv[1]) : 15;
  void* warm[4];
  backtrace(warm, 4);  // loads the unwinder before anything is recorded
  Bench::SetAllocationHook(Record);
  BenchGame::GameRun run;
  run.Start();
  constexpr long kRoundLimit = 60L * 60 * 15;
  run.PlayRound(kRoundLimit, [] { Engine::Runtime::Frame(1.0 / 60.0); });
  long frames = 0;
  run.PlayRound(kRoundLimit, [&] {
    // A frame that is not one of play is not counted by the bench: drop what it recorded.
    const BenchGame::GameRun::FrameStart before = run.BeforeFrame();
    const int sitesBefore = g_siteCount;
    long counts[kSites];
    for (int i = 0; i < g_siteCount; ++i) counts[i] = g_sites[i].count;
    g_recording = before.started;
    Engine::Runtime::Frame(1.0 / 60.0);
    g_recording = false;
    if (run.WasPlayFrame(before)) {
      ++frames;
      return;
    }
    for (int i = 0; i < sitesBefore; ++i) g_sites[i].count = counts[i];
    g_siteCount = sitesBefore;
  });
  std::sort(g_sites, g_sites + g_siteCount, [](const Site& a, const Site& b) { return a.count > b.count; });
  long total = g_unrecorded;
  for (int i = 0; i < g_siteCount; ++i) total += g_sites[i].count;
  std::printf("%ld allocations in %ld frames of play, %d call stacks\n", total, frames, g_siteCount);
  for (int i = 0; i < std::min(show, g_siteCount); ++i) {
    std::printf("\n%ld x\n", g_sites[i].count);
    char** names = backtrace_symbols(g_sites[i].pcs, g_sites[i].depth);
    for (int k = 0; k < g_sites[i].depth; ++k) {
      // The offset in its file too, for addr2line -f -i -C -e FILE OFFSET.
      Dl_info info{};
      const bool known = dladdr(g_sites[i].pcs[k], &info) != 0 && info.dli_fbase;
      const auto offset = known ? static_cast<unsigned long>(static_cast<char*>(g_sites[i].pcs[k]) - static_cast<char*>(info.dli_fbase)) - 1 : 0ul;
      std::printf("  %s  @0x%lx\n", names ? names[k] : "?", offset);
    }
    std::free(names);
  }
  return 0;
}
