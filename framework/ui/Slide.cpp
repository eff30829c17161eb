/*
 * Fills references left unset from the component's own object and colours a dot by its state.
 */
#include "framework/ui/Slide.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Halvik::UI::Slider {

void Slide::Awake() {
  if (!m_Rect) m_Rect = GetComponent<Engine::RectTransform>();
}

void SlideIndexIndicator::Awake() {
  if (!m_Image) m_Image = GetComponent<Engine::Image>();
}

void SlideIndexIndicator::SetAsSelected(bool value) {
  // The state is kept even when there is no image to colour.
  IsSelected_ = value;
  if (Engine::Image* image = m_Image.Get()) image->SetColor(value ? m_SelectedColor : m_DeselectedColor);
}

}  // namespace Halvik::UI::Slider
