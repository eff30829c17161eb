#pragma once
// Internal: where Bullet's memory comes from. Every block Bullet asks for
// (its collision algorithms' child arrays, manifold lists, pair caches, the
// shapes and bodies themselves) is taken from free lists by size class that
// keep what is given back, so a collision that starts during play (a ragdoll
// tumbling over the board) reuses the blocks of the last one instead of
// calling the heap. The lists are filled at their first use and grow only
// when more blocks of a class are live at once than ever before.
#include <cstddef>

namespace Engine::PhysicsDetail::BulletPools {

// Makes the pools Bullet's allocator. Idempotent; it must run before Bullet
// allocates anything (the world's constructor calls it first).
void Install();

// The allocator itself (also for tests): size bytes aligned to alignment, a
// power of two. Free takes null.
void* Allocate(std::size_t size, std::size_t alignment);
void Free(void* block);

// Blocks of size up to this come from the pools; larger ones from the heap.
constexpr std::size_t kLargestPooled = 4096;

struct Stats {
  std::size_t heapCalls = 0;   // slabs and large blocks taken from the heap so far
  std::size_t liveBlocks = 0;  // pooled blocks handed out and not given back
};
Stats CurrentStats();

}  // namespace Engine::PhysicsDetail::BulletPools
