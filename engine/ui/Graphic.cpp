/*
 * Ties a graphic to its surroundings: its rectangle, cached against the hierarchy version, and the
 * nearest Canvas from its own object upward; waking adds a RectTransform where the object has
 * none.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

RectTransform* Graphic::GetRectTransform() const {
  if (rectAt_ != HierarchyVersion()) {
    rect_ = GetComponent<RectTransform>();
    rectAt_ = HierarchyVersion();
  }
  return rect_;
}

Canvas* Graphic::GetCanvas() const {
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    if (auto* c = t->GetGameObject()->GetComponent<Canvas>()) return c;
  return nullptr;
}

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) GetGameObject()->AddComponent<RectTransform>();
}

}  // namespace Engine
