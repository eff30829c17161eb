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

// A run in a window driven by real X input events, as a user's mouse makes them.
struct DrivenRun {
  bool ok = false;                 // the drive ran to its end and the game exited 0
  std::string log;                 // what the game and the drive printed
  std::vector<std::string> trace;  // the game's trace, one line each
};
bool HaveXdotool();
// Runs `ostra ARGS --trace DIR/trace.ndjson` in a window under a private
// Xvfb, then the shell commands `drive` with $WIN set to the game's window.
// The drive may call `await TEXT` (waits until a trace line holds TEXT; the
// run fails after 30 s) and xdotool; once it is done the game is ended as
// closing its window would. Coordinates for xdotool are window pixels, origin
// top left.
DrivenRun RunDriven(const std::string& args, const std::string& drive, const std::string& dir);

}  // namespace TestSupport
