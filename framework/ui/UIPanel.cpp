/*
 * Runs a panel's appearance and disappearance as chains of tweens. Show leads to ShowAfterDelay,
 * directly or through a delayed call, which switches the canvas object on and starts PopIn or
 * AnimateIn; their completion makes the panel interactable. Hide withdraws interaction first and
 * switches the canvas object off only once PopOut or AnimateOut has completed.
 */
#include "framework/ui/UIPanel.h"

#include "engine/core/Trace.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"

namespace Halvik::UI {

using Engine::Tweens;
using Engine::UITweens;

namespace {
// A tween callback from an optional completion step.
Engine::TweenCallback Then(std::function<void()> f) {
  // Calling an empty std::function throws, so the test lets callers pass none.
  return [f = std::move(f)] {
    if (f) f();
  };
}
}  // namespace

void UIPanel::Awake() {
  if (Engine::CanvasGroup* g = m_Panel.Get()) g->interactable = false;
  SetCanvasObjectActive(false);
}

bool UIPanel::IsVisible() const {
  const Engine::Canvas* c = m_Canvas.Get();
  return c && c->GetGameObject()->ActiveSelf();
}

void UIPanel::SetCanvasObjectActive(bool on) {
  if (Engine::Canvas* c = m_Canvas.Get()) c->GetGameObject()->SetActive(on);
}

void UIPanel::Show() {
  if (Engine::Trace::On()) Engine::Trace::Begin("panel").Str("name", GetGameObject()->Name()).Bool("show", true);
  // Cleared before any wait, so that AnimateIn fades up from nothing; PopIn sets it back to 1
  // because it shows the panel by scale alone.
  if (Engine::CanvasGroup* g = m_Panel.Get()) g->alpha = 0.0f;
  if (m_ShowDelay > 0.0f) {
    Engine::Ref<UIPanel> self(this);
    Tweens::DelayedCall(m_ShowDelay, [self] { if (self) self->ShowAfterDelay(); }, /*unscaled=*/true).SetTarget(this);
  } else {
    ShowAfterDelay();
  }
  // At once, not after the delay: the panel draws over its siblings from now on.
  GetTransform().SetAsLastSibling();
}

void UIPanel::ShowAfterDelay() {
  SetCanvasObjectActive(true);
  if (Engine::Canvas* c = m_Canvas.Get()) c->SetEnabled(true);
  if (Engine::CanvasGroup* g = m_Panel.Get()) g->blocksRaycasts = true;
  if (m_HasModal)
    if (Engine::CanvasGroup* modal = m_ModalCanvasGroup.Get()) {
      // A popping panel gets its backdrop at full strength at once; otherwise the backdrop fades
      // up alongside the panel, over the same duration.
      if (m_UsePopAnimation) {
        modal->alpha = 1.0f;
      } else {
        modal->alpha = 0.0f;
        UITweens::Fade(*modal, 1.0f, m_AnimateInDuration).SetUnscaledTime();
      }
    }
  Engine::Ref<UIPanel> self(this);
  auto done = [self] {
    // The panel may be destroyed while the tween runs, so the handle is tested before use.
    if (!self) return;
    if (Engine::CanvasGroup* g = self->m_Panel.Get()) g->interactable = true;
    self->PostAnimateIn();
  };
  if (m_UsePopAnimation)
    PopIn(done);
  else
    AnimateIn(done);
}

void UIPanel::PostAnimateIn() {
  if (Engine::Canvas* c = m_Canvas.Get()) c->SetEnabled(true);
}

void UIPanel::Hide() {
  if (Engine::Trace::On()) Engine::Trace::Begin("panel").Str("name", GetGameObject()->Name()).Bool("show", false);
  // Interaction ends before the animation starts, so a leaving panel takes no more input.
  // blocksRaycasts stays on until the end, which keeps pointers from reaching what lies behind.
  if (Engine::CanvasGroup* g = m_Panel.Get()) g->interactable = false;
  // The backdrop leaves over the in-duration, whichever animation the panel uses.
  if (m_HasModal)
    if (Engine::CanvasGroup* modal = m_ModalCanvasGroup.Get())
      UITweens::Fade(*modal, 0.0f, m_AnimateInDuration).SetUnscaledTime();
  Engine::Ref<UIPanel> self(this);
  auto done = [self] {
    if (!self) return;
    if (Engine::CanvasGroup* g = self->m_Panel.Get()) g->blocksRaycasts = false;
    self->SetCanvasObjectActive(false);
  };
  if (m_UsePopAnimation)
    PopOut(done);
  else
    AnimateOut(done);
}

void UIPanel::PopIn(std::function<void()> onComplete) {
  if (Engine::CanvasGroup* g = m_Panel.Get()) g->alpha = 1.0f;
  Engine::RectTransform* rt = m_PopRect.Get();
  if (!rt) {
    // With no rectangle to scale, the completion step runs at once, so the panel still becomes
    // interactable.
    if (onComplete) onComplete();
    return;
  }
  // Reset on each appearance, since PopOut leaves the scale at zero and the first appearance finds
  // whatever was authored. OutBack then overshoots full size a little before settling.
  rt->GetTransform().SetLocalScale(glm::vec3(0.0f));
  Tweens::Scale(rt->GetTransform(), glm::vec3(1.0f), m_AnimateInDuration)
      .SetEase(Engine::Ease::OutBack)
      .SetUnscaledTime()
      .OnComplete(Then(std::move(onComplete)));
}

void UIPanel::PopOut(std::function<void()> onComplete) {
  Engine::RectTransform* rt = m_PopRect.Get();
  if (!rt) {
    // Completes without a tween, so Hide still switches the canvas object off.
    if (onComplete) onComplete();
    return;
  }
  Tweens::Scale(rt->GetTransform(), glm::vec3(0.0f), m_AnimateOutDuration)
      .SetEase(Engine::Ease::InBack)
      .SetUnscaledTime()
      .OnComplete(Then(std::move(onComplete)));
}

void UIPanel::AnimateIn(std::function<void()> onComplete) {
  Engine::CanvasGroup* g = m_Panel.Get();
  if (!g) {
    if (onComplete) onComplete();
    return;
  }
  UITweens::Fade(*g, 1.0f, m_AnimateInDuration).SetUnscaledTime().OnComplete(Then(std::move(onComplete)));
}

void UIPanel::AnimateOut(std::function<void()> onComplete) {
  Engine::CanvasGroup* g = m_Panel.Get();
  if (!g) {
    if (onComplete) onComplete();
    return;
  }
  UITweens::Fade(*g, 0.0f, m_AnimateOutDuration).SetUnscaledTime().OnComplete(Then(std::move(onComplete)));
}

}  // namespace Halvik::UI
