#pragma once
// A real window with an OpenGL ES 3.0 context for tests that probe pixels.
// Without a display it starts a private Xvfb (and stops it at exit); when no
// Xvfb can be started, Open() fails with a reason and the test skips.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/platform/Platform.h"

namespace TestSupport {

class GlWindow {
 public:
  ~GlWindow();
  bool Open(int width, int height, std::string* why);
  // Reads the drawn frame (before presenting); origin bottom left.
  void Grab();
  glm::ivec4 Pixel(int x, int y) const;
  int Width() const { return width_; }
  // The window's backend, for tests that feed its event queue.
  Engine::Platform& platform() { return *platform_; }
  int Height() const { return height_; }

 private:
  std::unique_ptr<Engine::Platform> platform_;
  std::vector<unsigned char> pixels_;
  int width_ = 0, height_ = 0;
};

// "(r, g, b, a)" for failure messages.
std::string Str(const glm::ivec4& c);
// Colours within tolerance, per channel (0-255).
bool Near(const glm::ivec4& a, const glm::ivec4& b, int tolerance = 6);

}  // namespace TestSupport
