#pragma once
// Checks on the engine's own invariants, each with a message that says what
// went wrong. A failed check prints FILE:LINE, the message and the condition,
// then aborts; builds with NDEBUG (release) compile the checks out.
//
//   ENGINE_ASSERT(i < children_.size(), "child index out of range");

namespace Engine {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace Engine

#ifdef NDEBUG
#define ENGINE_ASSERT(condition, message) ((void)0)
#else
#define ENGINE_ASSERT(condition, message) \
  ((condition) ? (void)0 : ::Engine::AssertFailed(#condition, message, __FILE__, __LINE__))
#endif
