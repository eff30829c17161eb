#pragma once
// Something drawn on a canvas (Image, Text). The drawn colour is color x
// tint (buttons drive the tint) x the canvas groups' alpha.
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace Engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  const glm::vec4& Color() const { return color_; }
  virtual void SetColor(const glm::vec4& c) { color_ = c; }
  const glm::vec4& Tint() const { return tint_; }
  void SetTint(const glm::vec4& t) { tint_ = t; }
  const std::shared_ptr<Material>& GetMaterial() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
  bool raycastTarget = true;

  RectTransform* GetRectTransform() const;
  // The canvas this graphic draws on (nearest enabled one above), or null.
  Canvas* GetCanvas() const;
  // Adds this graphic's quads; alpha is the canvas groups' product.
  virtual void Populate(Overlay& out, float alpha) = 0;

  void Awake() override;

 protected:
  glm::vec4 DrawColor(float alpha) const { return color_ * tint_ * glm::vec4(1, 1, 1, alpha); }

 private:
  glm::vec4 color_{1.0f};
  glm::vec4 tint_{1.0f};
  std::shared_ptr<Material> material_;
  mutable RectTransform* rect_ = nullptr;  // found once per hierarchy change
  mutable uint64_t rectAt_ = 0;
};

}  // namespace Engine
