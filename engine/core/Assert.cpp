/*
 * Prints a failed check to stderr, flushed because abort need not flush streams, then ends the
 * process.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Engine {

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: %s (failed: %s)\n", file, line, message, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace Engine
