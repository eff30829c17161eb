/*
 * Keeps a texture's pixels in CPU memory, four bytes each, filled at once or, for a painted
 * texture, by a callback held until PaintNow runs it. Resizing and setting pixels raise version_.
 */
#include "engine/render/Texture.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/PngWriter.h"
#include "engine/render/GpuResources.h"

namespace Engine {

Texture2D::Texture2D(int width, int height) : width_(std::max(1, width)), height_(std::max(1, height)) {
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
}

Texture2D::~Texture2D() { GpuResources::ReleaseTexture(gpu_); }

std::shared_ptr<Texture2D> Texture2D::Solid(const glm::vec4& c) {
  auto t = std::make_shared<Texture2D>(1, 1);
  t->SetPixel(0, 0, c);
  return t;
}

std::shared_ptr<Texture2D> Texture2D::LoadPng(const std::string& path) {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  if (!ReadPng(path, w, h, rgba)) {
    Log::Warning("cannot read the image " + path);
    return nullptr;
  }
  auto t = std::make_shared<Texture2D>(w, h);
  t->pixels_.assign(rgba.begin(), rgba.end());
  return t;
}

std::shared_ptr<Texture2D> Texture2D::Painted(int width, int height, std::function<void(Texture2D&)> draw) {
  // The size is known at once, while pixels_ stays empty until the callback is run.
  auto t = std::make_shared<Texture2D>(1, 1);
  t->width_ = std::max(1, width);
  t->height_ = std::max(1, height);
  t->pixels_.clear();  // made with the pixels
  t->draw_ = std::move(draw);
  return t;
}

void Texture2D::PaintNow() const {
  auto draw = std::move(draw_);
  // Moving from a std::function leaves its state unspecified, so it is emptied explicitly, and
  // before the callback runs, whose own SetPixel calls reach Paint() again.
  draw_ = nullptr;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  draw(const_cast<Texture2D&>(*this));
}

void Texture2D::Resize(int width, int height) {
  draw_ = nullptr;  // the contents are undefined from here anyway
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  ++version_;
}

void Texture2D::SetPixel(int x, int y, const glm::vec4& c) {
  Paint();
  // Pixels outside the texture are ignored and leave version_ as it was.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  // Clamped, then rounded to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to
  // 255.
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
  ++version_;
}

}  // namespace Engine
