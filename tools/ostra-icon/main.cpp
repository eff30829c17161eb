// ostra-icon: draws the game's app icon (the web page's home-screen icon) at a
// given size, so that, like every other asset, it is made by code.
//
//   ostra-icon OUT.png SIZE
//
// The picture: the player's block sliding towards the goal, its trail behind
// it, on the night-blue ground of the page. Everything that matters lies in
// the middle 80 %, the part a launcher's mask always shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/PngWriter.h"

namespace {

struct Rgb {
  float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Signed distance to a rounded box centred at (cx, cy); units of the icon's side.
float RoundedBox(float x, float y, float cx, float cy, float half, float radius) {
  const float qx = std::fabs(x - cx) - half + radius, qy = std::fabs(y - cy) - half + radius;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Ring(float x, float y, float cx, float cy, float radius, float width) {
  return std::fabs(std::hypot(x - cx, y - cy) - radius) - width / 2;
}

// Coverage of a shape from its distance, smoothed over about one pixel.
float Cover(float distance, float pixel) { return std::clamp(0.5f - distance / pixel, 0.0f, 1.0f); }

Rgb Shade(float x, float y, float pixel) {
  const Rgb groundTop{0.13f, 0.16f, 0.25f}, groundBottom{0.07f, 0.08f, 0.13f};
  const Rgb goal{0.35f, 0.85f, 0.62f}, trail{0.98f, 0.62f, 0.25f}, block{1.0f, 0.78f, 0.32f};
  Rgb c = Mix(groundTop, groundBottom, y);
  c = Mix(c, goal, Cover(Ring(x, y, 0.5f, 0.24f, 0.095f, 0.04f), pixel));
  // The trail below the block, fading with distance.
  for (int i = 1; i <= 3; ++i) {
    const float fade = 0.55f / static_cast<float>(i);
    const float half = 0.10f - 0.018f * static_cast<float>(i);
    c = Mix(c, trail, fade * Cover(RoundedBox(x, y, 0.5f, 0.56f + 0.095f * static_cast<float>(i), half, 0.03f), pixel));
  }
  c = Mix(c, block, Cover(RoundedBox(x, y, 0.5f, 0.52f, 0.12f, 0.035f), pixel));
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ostra-icon OUT.png SIZE\n");
    return 2;
  }
  char* end = nullptr;
  const long size = std::strtol(argv[2], &end, 10);
  if (*argv[2] == '\0' || *end != '\0' || size < 16 || size > 4096) {
    std::fprintf(stderr, "ostra-icon: SIZE must be a whole number of pixels from 16 to 4096, not \"%s\"\n", argv[2]);
    return 2;
  }
  const int n = static_cast<int>(size);
  std::vector<unsigned char> rgba(static_cast<size_t>(n) * n * 4);
  const float pixel = 1.0f / static_cast<float>(n);
  for (int py = 0; py < n; ++py)
    for (int px = 0; px < n; ++px) {
      const Rgb c = Shade((static_cast<float>(px) + 0.5f) * pixel, (static_cast<float>(py) + 0.5f) * pixel, pixel);
      unsigned char* out = &rgba[(static_cast<size_t>(py) * n + px) * 4];
      out[0] = static_cast<unsigned char>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
      out[1] = static_cast<unsigned char>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
      out[2] = static_cast<unsigned char>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
      out[3] = 255;
    }
  std::string error;
  if (!Engine::WritePng(argv[1], n, n, rgba, false, &error)) {
    std::fprintf(stderr, "ostra-icon: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
