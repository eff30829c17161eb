#pragma once
// Runs the game binary in a real window under a private Xvfb and reads back its
// screenshot, for tests that probe pixels.
#include <string>
#include <vector>

namespace TestSupport {

struct Shot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // top row first
  std::string log;                  // what the run printed
  bool ok = false;
  unsigned char* At(int x, int yFromTop) { return &rgba[(static_cast<size_t>(yFromTop) * width + x) * 4]; }
};

bool HaveXvfb();
// Runs `ostra ARGS --screenshot FILE` under xvfb-run; ok when it exits 0 and the PNG loads.
Shot RunWindowed(const std::string& args, const std::string& pngPath);

}  // namespace TestSupport
