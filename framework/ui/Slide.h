/*
 * Holds the two small components that Slides drives: a page that knows its rectangle and its place
 * in the row, and a dot with a selected flag and a colour for each state. Slides::Init numbers the
 * pages, and Slides::GoTo moves the selection from dot to dot.
 */
#pragma once
// The carousel's pages, their dots, and the carousel itself.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"


namespace Halvik::UI::Slider {

// One full-width page.
class Slide : public Engine::Component {
 public:
  const char* TypeName() const override { return "Slide"; }
  Engine::Ref<Engine::RectTransform> m_Rect;
  Engine::RectTransform* Rect() const { return m_Rect.Get(); }
  // GoTo compares this with the new index to choose the direction of movement, so it must match
  // the page's position in m_Slides.
  int SlideIndex() const { return SlideIndex_; }
  void init(int index) { SlideIndex_ = index; }
  void Awake() override;

 private:
  int SlideIndex_ = 0;
};

// One dot of the row under the pages.
class SlideIndexIndicator : public Engine::Component {
 public:
  const char* TypeName() const override { return "SlideIndexIndicator"; }
  Engine::Ref<Engine::Image> m_Image;
  glm::vec4 m_SelectedColor{1.0f};
  glm::vec4 m_DeselectedColor{1.0f, 1.0f, 1.0f, 0.35f};
  bool IsSelected() const { return IsSelected_; }
  void SetAsSelected(bool value);
  void Awake() override;

 private:
  bool IsSelected_ = false;
};

}  // namespace Halvik::UI::Slider
