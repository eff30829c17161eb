/*
 * Turns pointer down and up into 0.1 second scale tweens of the root rectangle, both passing the
 * same MayPop test.
 */
#include "framework/ui/ButtonClickPop.h"

#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace Halvik::UI {

// With the check switched on, a missing button counts as not interactable, so nothing pops.
bool ButtonClickPop::MayPop() const {
  if (!m_DisableWhenNotInteractable) return true;
  const Engine::Button* b = m_Button.Get();
  return b && b->Interactable();
}

void ButtonClickPop::PopTo(float scale) {
  Engine::RectTransform* rt = m_RootRect.Get();
  if (!rt || !MayPop()) return;
  Engine::Tweens::Scale(rt->GetTransform(), scale, 0.1f).SetUnscaledTime();
}

void ButtonClickPop::OnPointerDown(const Engine::PointerEventData&) { PopTo(m_ClickScale); }
void ButtonClickPop::OnPointerUp(const Engine::PointerEventData&) { PopTo(1.0f); }

}  // namespace Halvik::UI
