#pragma once
// Counts the heap calls of this process: malloc, calloc, realloc and the
// aligned forms (memalign, posix_memalign, aligned_alloc, valloc, pvalloc),
// which also covers operator new and every library that allocates through
// the C allocator (Bullet, SDL, FreeType). Linking the counter replaces those
// functions in the executable; the blocks still come from glibc's allocator,
// so free stays glibc's own.
#include <cstddef>

namespace Bench {
size_t AllocationCount();
// Called on every counted heap call, on the calling thread, before the
// block is made (bench_game_alloc_sites records call stacks with it).
// Null: none. The hook must not rely on the heap being reentrant-safe: a
// heap call made inside it is counted but does not call the hook again.
void SetAllocationHook(void (*hook)());
}  // namespace Bench
