/*
 * Builds tweens for single UI values by giving the tween module a getter, a setter, an end value
 * and a duration. The lambdas hold a raw pointer to the component, so SetTarget on that same
 * component is what keeps a running tween from writing to it after it is gone.
 */
#include "engine/ui/UITweens.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

Tween UITweens::SizeDelta(RectTransform& rt, const glm::vec2& to, float duration) {
  RectTransform* p = &rt;
  return Tweens::To([p] { return p->SizeDelta(); }, [p](glm::vec2 v) { p->SetSizeDelta(v); }, to, duration)
      .SetTarget(p);
}

Tween UITweens::AnchoredPosition(RectTransform& rt, const glm::vec2& to, float duration) {
  RectTransform* p = &rt;
  return Tweens::To([p] { return p->AnchoredPosition(); }, [p](glm::vec2 v) { p->SetAnchoredPosition(v); }, to,
                    duration)
      .SetTarget(p);
}

Tween UITweens::Fade(CanvasGroup& group, float to, float duration) {
  CanvasGroup* g = &group;
  return Tweens::To([g] { return g->alpha; }, [g](float v) { g->alpha = v; }, to, duration).SetTarget(g);
}

Tween UITweens::Color(Graphic& graphic, const glm::vec4& to, float duration) {
  Graphic* g = &graphic;
  return Tweens::To([g] { return g->Color(); }, [g](glm::vec4 v) { g->SetColor(v); }, to, duration).SetTarget(g);
}

Tween UITweens::Fade(Graphic& graphic, float to, float duration) {
  Graphic* g = &graphic;
  return Tweens::To([g] { return g->Color().a; },
                    [g](float a) {
                      // The colour is read again at each step and only its alpha replaced, so a
                      // change to red, green or blue made during the fade is kept.
                      glm::vec4 c = g->Color();
                      c.a = a;
                      g->SetColor(c);
                    },
                    to, duration)
      .SetTarget(g);
}

}  // namespace Engine
