// Bullet's allocator: every size it may ask for comes back aligned and
// usable, and a block given back is what the next request of its size gets,
// so steady play never reaches the heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/physics/BulletPools.h"

namespace {

using namespace Engine::PhysicsDetail;

bool Aligned(const void* p, std::size_t a) { return reinterpret_cast<std::uintptr_t>(p) % a == 0; }

TEST(BulletPoolsTest, EverySizeIsAlignedUsableAndReusedWithoutTheHeap) {
  struct Case {
    std::size_t size, alignment;
  };
  const Case cases[] = {{0, 16},   {1, 16},    {16, 16},   {17, 16},   {100, 16},
                        {4095, 16}, {4096, 16}, {4097, 16}, {100000, 16}, {64, 64}, {24, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size) + ", alignment " + std::to_string(c.alignment));
    std::vector<void*> live;
    for (int i = 0; i < 40; ++i) {  // more than a slab of the larger classes
      void* p = BulletPools::Allocate(c.size, c.alignment);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(Aligned(p, c.alignment));
      std::memset(p, 0xab, c.size);  // the sanitizer build checks the whole block is ours
      live.push_back(p);
    }
    for (void* p : live) BulletPools::Free(p);
    // Given back: the same number again comes from the pools.
    const auto before = BulletPools::CurrentStats();
    const bool pooled = c.size <= BulletPools::kLargestPooled && c.alignment <= 16;
    for (auto& p : live) p = BulletPools::Allocate(c.size, c.alignment);
    const auto after = BulletPools::CurrentStats();
    if (pooled) {
      EXPECT_EQ(after.heapCalls, before.heapCalls);
    }
    EXPECT_EQ(after.liveBlocks - before.liveBlocks, pooled ? live.size() : 0u);
    for (void* p : live) BulletPools::Free(p);
  }
  BulletPools::Free(nullptr);  // as free() takes it
}

}  // namespace
