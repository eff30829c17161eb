#pragma once
// Internal: fetching memory ahead of a walk over objects scattered on the
// heap (a board's renderers, each with its game object elsewhere again).
// Walked in turn, thousands of them wait on memory once or twice each as
// soon as they outgrow the caches; fetched a few steps ahead, the waits
// overlap.
#include <cstddef>

namespace Engine {

constexpr size_t kFetchAhead = 8;  // steps

// Lists walked this way may hold holes (a renderer that left): nothing to
// fetch for those.
inline void Prefetch(const void* p, size_t bytes) {
  if (!p) return;
  const char* at = static_cast<const char*>(p);
  for (size_t b = 0; b < bytes; b += 64) __builtin_prefetch(at + b);
}

}  // namespace Engine
