#pragma once
// Marks memory that the engine keeps for reuse (freed pool blocks, freed
// task frames) as off limits in the AddressSanitizer build, so a read or a
// write through a stale pointer is still reported; nothing in other builds.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_HAS_ASAN 1
#endif
#endif
#ifdef ENGINE_HAS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace Engine {

inline void PoisonMemory([[maybe_unused]] const void* p, [[maybe_unused]] size_t n) {
#ifdef ENGINE_HAS_ASAN
  ASAN_POISON_MEMORY_REGION(p, n);
#endif
}

inline void UnpoisonMemory([[maybe_unused]] const void* p, [[maybe_unused]] size_t n) {
#ifdef ENGINE_HAS_ASAN
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#endif
}

}  // namespace Engine
