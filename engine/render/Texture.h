#pragma once
// RGBA8 images the renderer uploads on first use (sprites, glyph runs).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace Engine {

class Texture2D {
 public:
  Texture2D(int width, int height);
  ~Texture2D();
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  // A 1x1 texture of one colour.
  static std::shared_ptr<Texture2D> Solid(const glm::vec4& c);
  // Reads a PNG; nullptr with a log line when it cannot.
  static std::shared_ptr<Texture2D> LoadPng(const std::string& path);
  // A texture of width x height whose pixels draw paints (starting from
  // transparent black) when they are first needed: its upload, a read or a
  // change. A picture a run never shows (every picture, headless) is never
  // painted.
  static std::shared_ptr<Texture2D> Painted(int width, int height, std::function<void(Texture2D&)> draw);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Top row first, 4 bytes a pixel.
  std::vector<uint8_t>& Pixels() {
    Paint();
    return pixels_;
  }
  const std::vector<uint8_t>& Pixels() const {
    Paint();
    return pixels_;
  }
  // Resizes (contents undefined) and marks changed.
  void Resize(int width, int height);
  void SetPixel(int x, int y, const glm::vec4& c);
  void MarkChanged() { ++version_; }
  uint64_t Version() const {
    Paint();
    return version_;
  }
  // False while a painted texture's pixels are still to be drawn.
  bool IsPainted() const { return !draw_; }
  bool linearFilter = true;

  struct Gpu {
    uint32_t id = 0;
    uint64_t uploaded = 0;
    uint32_t generation = 0;
  };
  Gpu& GpuState() const { return gpu_; }

 private:
  void Paint() const {
    if (draw_) PaintNow();
  }
  void PaintNow() const;

  int width_, height_;
  mutable std::vector<uint8_t> pixels_;
  mutable uint64_t version_ = 1;
  mutable std::function<void(Texture2D&)> draw_;  // pending Painted pixels
  mutable Gpu gpu_;
};

}  // namespace Engine
