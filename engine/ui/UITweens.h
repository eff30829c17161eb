#pragma once
// Tweens of UI values, built on the tween module's getter/setter tweens. Each
// tween is targeted at the component it animates, so it dies with it and
// Tweens::KillTarget(component) stops it.
#include <glm/glm.hpp>

#include "engine/tween/Tween.h"

namespace Engine {

class RectTransform;
class CanvasGroup;
class Graphic;

class UITweens {
 public:
  static Tween SizeDelta(RectTransform& rt, const glm::vec2& to, float duration);
  static Tween AnchoredPosition(RectTransform& rt, const glm::vec2& to, float duration);
  static Tween Fade(CanvasGroup& group, float to, float duration);
  static Tween Color(Graphic& graphic, const glm::vec4& to, float duration);
  // The graphic's colour alpha only.
  static Tween Fade(Graphic& graphic, float to, float duration);
};

}  // namespace Engine
