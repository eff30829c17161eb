// `node ostra-http-probe.js URL TIMEOUT_MS`: one probe of URL with the web
// build's HttpProbe, polled once a frame by a browser-style main loop (the
// fetch only settles while the JavaScript event loop runs). Prints
// "reachable" or "unreachable: WHY" and how many frames it took; exit 0 either
// way, 2 on a usage error.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/HttpProbe.h"

namespace {

std::shared_ptr<Engine::HttpProbe> probe;
int frames = 0;

void Frame() {
  ++frames;
  if (!probe->Done()) return;
  if (probe->Reachable())
    std::printf("reachable frames=%d\n", frames);
  else
    std::printf("unreachable: %s frames=%d\n", probe->Error().c_str(), frames);
  std::fflush(stdout);
  probe.reset();
  emscripten_cancel_main_loop();
  emscripten_force_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ostra-http-probe URL TIMEOUT_MS\n");
    return 2;
  }
  probe = Engine::HttpProbe::Start(argv[1], {.timeoutMs = std::atol(argv[2])});
  emscripten_set_main_loop(Frame, 60, 0);
  return 0;
}
