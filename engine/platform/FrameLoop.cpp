// The frame loop and the vibrator of every platform but the browser's (see
// Browser.cpp for that one).
#ifndef __EMSCRIPTEN__
#include "engine/platform/Platform.h"

namespace Engine {

void RunFrames(Platform& platform, std::function<std::optional<double>()> frame, std::function<void()> done) {
  while (const std::optional<double> wait = frame())
    if (*wait > 0) platform.Sleep(*wait);
  done();
}

// Android's vibrator is reached through the Java bridge; a desktop has none.
bool VibrateDevice(const std::vector<int64_t>&) { return false; }

}  // namespace Engine
#endif
