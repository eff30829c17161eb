#pragma once
// A solid or sprite rectangle, optionally drawn with its own material (the
// wipe is an Image whose material uses the "Wipe" shader).
#include <memory>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace Engine {

struct Sprite {
  std::shared_ptr<Texture2D> texture;
  glm::vec4 uv{0, 0, 1, 1};  // u0, v0, u1, v1 with v0 at the bottom
  // Pixel size of the sprite's region.
  glm::vec2 Size() const;
};

// Numbered sprites for <sprite=N> in texts.
struct SpriteAsset {
  std::vector<Sprite> sprites;
};

class Image : public Graphic {
 public:
  const char* TypeName() const override { return "Image"; }
  const Sprite& GetSprite() const { return sprite_; }
  void SetSprite(Sprite s) { sprite_ = std::move(s); }
  bool preserveAspect = false;
  void Populate(Overlay& out, float alpha) override;

 private:
  Sprite sprite_;
};

}  // namespace Engine
