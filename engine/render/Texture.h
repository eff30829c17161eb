#pragma once
// RGBA8 images the renderer uploads on first use (sprites, glyph runs).
#include <cstdint>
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

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Top row first, 4 bytes a pixel.
  std::vector<uint8_t>& Pixels() { return pixels_; }
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // Resizes (contents undefined) and marks changed.
  void Resize(int width, int height);
  void SetPixel(int x, int y, const glm::vec4& c);
  void MarkChanged() { ++version_; }
  uint64_t Version() const { return version_; }
  bool linearFilter = true;

  struct Gpu {
    uint32_t id = 0;
    uint64_t uploaded = 0;
    uint32_t generation = 0;
  };
  Gpu& GpuState() const { return gpu_; }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
  mutable Gpu gpu_;
};

}  // namespace Engine
