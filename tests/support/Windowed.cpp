#include "tests/support/Windowed.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "engine/platform/PngWriter.h"

namespace TestSupport {

bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") == 0; }

Shot RunWindowed(const std::string& args, const std::string& pngPath) {
  Shot s;
  std::remove(pngPath.c_str());
  // Mesa keeps a few allocations for the life of the process; leak checks of
  // the windowed binary would only report those.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24' " +
                          std::string(OSTRA_BIN_DIR) + "/ostra " + args + " --screenshot " + pngPath + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return s;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) s.log.append(buf.data(), n);
  const int st = pclose(p);
  const bool exited0 = WIFEXITED(st) && WEXITSTATUS(st) == 0;
  s.ok = exited0 && Engine::ReadPng(pngPath, s.width, s.height, s.rgba);
  return s;
}

}  // namespace TestSupport
