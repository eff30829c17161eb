#pragma once
// A row of full-width pages shown one at a time, with next and previous
// buttons, a dot per page and horizontal swipes. A page change slides the old
// page out and the new one in (OutBack); further changes are refused until the
// outgoing page has left. The carousel does not wrap around.
//
// The owner calls Init() once, after setting the fields and before the
// carousel's first frame, so the dots exist when the first page opens.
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
#include "framework/ui/Slide.h"

namespace Halvik::UI::Slider {

class Slides : public Engine::Component {
 public:
  const char* TypeName() const override { return "Slides"; }

  std::vector<Engine::Ref<Slide>> m_Slides;
  Engine::Ref<Engine::Button> m_ButtonNext;
  Engine::Ref<Engine::Button> m_ButtonPrev;
  // Name of the dot template; its root carries a SlideIndexIndicator.
  std::string m_SliderIndicatorTemplate;
  Engine::Ref<Engine::GameObject> m_SliderIndicatorHolder;
  float m_SlideAnimationDuration = 0.35f;

 private:
  Engine::Event<> OnNextButtonClick_;
  Engine::Event<> OnPreviousButtonClick_;
  Engine::Event<int> OnSlideOpen_;
 public:
  Engine::Sink<> OnNextButtonClick{OnNextButtonClick_};
  Engine::Sink<> OnPreviousButtonClick{OnPreviousButtonClick_};
  Engine::Sink<int> OnSlideOpen{OnSlideOpen_};

  const std::vector<Engine::Ref<Slide>>& AllSlides() const { return m_Slides; }
  const std::vector<Engine::Ref<SlideIndexIndicator>>& Indicators() const { return _slideIndexIndicators; }
  int CurrentIndex() const { return CurrentIndex_; }
  bool IsAnimating() const { return _isAnimating; }

  void Init();
  // False when refused: while animating, out of range, or the current page with animation.
  bool GoTo(int index, bool doAnimation = true);
  bool Next() { return GoTo(CurrentIndex_ + 1, true); }
  bool Previous() { return GoTo(CurrentIndex_ - 1, true); }

  // A drag must exceed this many inches sideways to turn the page.
  static constexpr float SWIPE_INCHES = 0.15f;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void ButtonClicked(bool next);
  void HandleTouch(const Engine::Touch& touch);
  bool InOwnHierarchy(const Engine::Transform& t) const;

  std::vector<Engine::Ref<SlideIndexIndicator>> _slideIndexIndicators;
  bool _isAnimating = false;
  Engine::Ref<Slide> _currentSlide;
  int CurrentIndex_ = 0;
  Engine::Touch _touch;
  bool _touchStarted = false;
  Engine::Ref<Engine::Button> _touchedButton;
  glm::vec2 _touchStartedAt{0.0f};
};

}  // namespace Halvik::UI::Slider
