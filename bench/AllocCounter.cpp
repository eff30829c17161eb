#include "bench/AllocCounter.h"

#include <cerrno>
#include <cstdint>
#include <atomic>

// glibc's own entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
}

namespace {

std::atomic<size_t> g_allocations{0};
std::atomic<void (*)()> g_hook{nullptr};
thread_local bool t_inHook = false;

inline void Count() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  void (*hook)() = g_hook.load(std::memory_order_relaxed);
  if (!hook || t_inHook) return;
  t_inHook = true;
  hook();
  t_inHook = false;
}

}  // namespace

namespace Bench {
size_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
void SetAllocationHook(void (*hook)()) { g_hook.store(hook, std::memory_order_relaxed); }
}  // namespace Bench

extern "C" {

void* malloc(size_t n) {
  Count();
  return __libc_malloc(n);
}

void* calloc(size_t count, size_t n) {
  Count();
  return __libc_calloc(count, n);
}

// realloc(p, 0) frees and realloc(null, n) allocates; a resize in place is
// still a call into the heap, so every call with a size counts.
void* realloc(void* p, size_t n) {
  if (n) Count();
  return __libc_realloc(p, n);
}

void* memalign(size_t alignment, size_t n) {
  Count();
  return __libc_memalign(alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) {
  Count();
  return __libc_memalign(alignment, n);
}

int posix_memalign(void** out, size_t alignment, size_t n) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  Count();
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}

void* valloc(size_t n) {
  Count();
  return __libc_valloc(n);
}

void* pvalloc(size_t n) {
  Count();
  return __libc_pvalloc(n);
}

}  // extern "C"
