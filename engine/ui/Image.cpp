/*
 * Turns an image into one quad: its local rectangle, narrowed to the sprite's aspect on request,
 * goes through the object's matrix and is added with the tinted colour.
 */
#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"

namespace Engine {

glm::vec2 Sprite::Size() const {
  // The absolute differences keep the size positive for a mirrored uv, where u1 is below u0.
  if (!texture) return {0, 0};
  return {std::abs(uv.z - uv.x) * static_cast<float>(texture->Width()),
          std::abs(uv.w - uv.y) * static_cast<float>(texture->Height())};
}

void Image::Populate(Overlay& out, float alpha) {
  RectTransform* rt = GetRectTransform();
  if (!rt) return;
  Rect r = rt->GetRect();
  if (preserveAspect && sprite_.texture) {
    const glm::vec2 s = sprite_.Size();
    if (s.x > 0 && s.y > 0) {
      // The smaller ratio fits both axes: a 200x100 sprite in a 100x100 rectangle gets k = 0.5 and
      // becomes 100x50, centred.
      const float k = std::min(r.width / s.x, r.height / s.y);
      const glm::vec2 fit = s * k, c = r.Center();
      r = {c.x - fit.x * 0.5f, c.y - fit.y * 0.5f, fit.x, fit.y};
    }
  }
  const glm::mat4 m = GetTransform().LocalToWorld();
  const glm::vec2 local[4] = {r.Min(), {r.x, r.y + r.height}, r.Max(), {r.x + r.width, r.y}};
  glm::vec2 corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = glm::vec2(m * glm::vec4(local[i], 0.0f, 1.0f));
  out.AddQuad(corners, sprite_.uv, DrawColor(alpha), sprite_.texture.get(), GetMaterial().get());
}

}  // namespace Engine
