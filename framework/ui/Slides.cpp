/*
 * Runs the carousel: buttons, swipes and outside callers all end in GoTo, which alone changes the
 * current page. GoTo updates the buttons and dots, then either tweens the old and new pages or
 * swaps them at once. While a tweened change runs, _isAnimating makes it refuse further calls.
 * Init must come before the first GoTo, since it numbers the pages, creates the dots and hides
 * every page.
 */
#include "framework/ui/Slides.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UITweens.h"
#include "framework/utilities/Helper.h"

namespace Halvik::UI::Slider {

using Halvik::Utilities::Helper;

namespace {
// How far off-screen a page waits, in widths of its own rectangle.
constexpr float kOffscreen = 1.2f;

void SetAnchoredX(Engine::RectTransform& rt, float x) { rt.SetAnchoredPosition({x, rt.AnchoredPosition().y}); }
}  // namespace

void Slides::Awake() {
  // The buttons may outlive the carousel, so the listeners hold a Ref and check it on each click.
  Engine::Ref<Slides> self(this);
  if (Engine::Button* b = m_ButtonNext.Get())
    b->onClick.AddListener([self] {
      if (Slides* s = self.Get()) s->ButtonClicked(true);
    });
  if (Engine::Button* b = m_ButtonPrev.Get())
    b->onClick.AddListener([self] {
      if (Slides* s = self.Get()) s->ButtonClicked(false);
    });
}

void Slides::Init() {
  _slideIndexIndicators.clear();
  Engine::Transform* holder = m_SliderIndicatorHolder ? &m_SliderIndicatorHolder->GetTransform() : &GetTransform();
  for (size_t i = 0; i < m_Slides.size(); ++i) {
    Slide* slide = m_Slides[i].Get();
    if (!slide) continue;
    slide->init(static_cast<int>(i));
    if (!m_SliderIndicatorTemplate.empty()) {
      Engine::GameObject* dot = Engine::Templates::Instantiate(m_SliderIndicatorTemplate, holder);
      dot->GetTransform().SetLocalScale(glm::vec3(1.0f));
      _slideIndexIndicators.emplace_back(dot->GetComponent<SlideIndexIndicator>());
    }
    slide->GetGameObject()->SetActive(false);
  }
}

// Index 0 can also mean that nothing has been opened yet. The call goes without animation because
// GoTo refuses the current index with it. If the owner has already opened another page, that
// choice stays.
void Slides::Start() {
  if (CurrentIndex_ == 0) GoTo(0, false);
}

bool Slides::GoTo(int index, bool doAnimation) {
  const int count = static_cast<int>(m_Slides.size());
  // An empty page list refuses every index, as none is below a count of 0.
  if (_isAnimating || index < 0 || index >= count || (doAnimation && index == CurrentIndex_)) return false;
  _isAnimating = true;
  // With three pages, index 0 hides Previous and index 2 hides Next; a single page hides both.
  if (Engine::Button* b = m_ButtonPrev.Get()) b->GetGameObject()->SetActive(index != 0);
  if (Engine::Button* b = m_ButtonNext.Get()) b->GetGameObject()->SetActive(index < count - 1);
  for (auto& dot : _slideIndexIndicators)
    if (SlideIndexIndicator* d = dot.Get()) d->SetAsSelected(false);

  // Before the first page opens _currentSlide is empty, so there is nothing to slide out and the
  // plain branch below is taken.
  Slide* last = _currentSlide ? m_Slides[static_cast<size_t>(CurrentIndex_)].Get() : nullptr;
  Engine::Log::Info("Current Index: " + std::to_string(index));
  CurrentIndex_ = index;
  Slide* next = m_Slides[static_cast<size_t>(index)].Get();
  _currentSlide = next;

  Engine::RectTransform* lastRect = last ? last->Rect() : nullptr;
  Engine::RectTransform* nextRect = next ? next->Rect() : nullptr;
  if (last && doAnimation && lastRect) {
    // Going from page 1 to 2 gives 1: with a width of 1000 the old page leaves to -1200 and the
    // new one enters from 1200. Going back gives -1 and mirrors both.
    const float dir = last->SlideIndex() < CurrentIndex_ ? 1.0f : -1.0f;
    Engine::Ref<Slides> self(this);
    Engine::Ref<Slide> leaving(last);
    Engine::UITweens::AnchoredPosition(*lastRect, {-dir * kOffscreen * lastRect->Size().x, lastRect->AnchoredPosition().y},
                                       m_SlideAnimationDuration)
        .SetEase(Engine::Ease::OutBack)
        .SetUnscaledTime()  // a page turns at its pace while the game is slowed or paused
        .OnComplete([self, leaving] {
          if (Slide* l = leaving.Get()) l->GetGameObject()->SetActive(false);
          // For an animated change the flag is cleared only here, so this tween must run to
          // completion before GoTo accepts another page.
          if (Slides* s = self.Get()) s->_isAnimating = false;
        });
    if (next) {
      next->GetGameObject()->SetActive(true);
      if (nextRect) {
        // Placed at its entry side before the tween is created, so that the movement starts there
        // and ends at 0.
        SetAnchoredX(*nextRect, dir * kOffscreen * nextRect->Size().x);
        Engine::UITweens::AnchoredPosition(*nextRect, {0.0f, nextRect->AnchoredPosition().y}, m_SlideAnimationDuration)
            .SetEase(Engine::Ease::OutBack)
            .SetUnscaledTime();
      }
    }
  } else {
    // Without animation the current page may be opened again, making last and next the same;
    // switching off first and on second leaves it visible.
    if (last) last->GetGameObject()->SetActive(false);
    if (next) {
      next->GetGameObject()->SetActive(true);
      if (nextRect) SetAnchoredX(*nextRect, 0.0f);
    }
    _isAnimating = false;
  }
  if (static_cast<size_t>(CurrentIndex_) < _slideIndexIndicators.size())
    if (SlideIndexIndicator* d = _slideIndexIndicators[static_cast<size_t>(CurrentIndex_)].Get()) d->SetAsSelected(true);
  // Raised as the change starts, not when the pages have settled; during an animated change a
  // listener that calls GoTo is refused.
  OnSlideOpen_.Invoke(CurrentIndex_);
  return true;
}

void Slides::ButtonClicked(bool next) {
  if (!GetGameObject()->ActiveInHierarchy()) return;
  // Raised even when the page change is then refused.
  if (next) {
    OnNextButtonClick_.Invoke();
    GoTo(CurrentIndex_ + 1, true);
  } else {
    OnPreviousButtonClick_.Invoke();
    GoTo(CurrentIndex_ - 1, true);
  }
}

// Walks up the parents; the carousel's own transform counts as inside.
bool Slides::InOwnHierarchy(const Engine::Transform& t) const {
  for (const Engine::Transform* p = &t; p; p = p->Parent())
    if (p == &GetTransform()) return true;
  return false;
}

void Slides::Update() {
  for (const Engine::Touch& touch : Engine::Input::Touches()) HandleTouch(touch);
}

void Slides::HandleTouch(const Engine::Touch& touch) {
  _touch = touch;
  if (_touch.phase == Engine::TouchPhase::Began) {
    Engine::Button* under = Helper::TopUIButtonUnderPointer(_touch.position);
    // A button outside the carousel is not remembered, so it cannot hold back a swipe.
    _touchedButton = under && InOwnHierarchy(under->GetTransform()) ? under : nullptr;
    if (Helper::IsTouchingUIElement(GetGameObject(), _touch.position)) _touchStarted = true;
    _touchStartedAt = _touch.position;
  } else if (_touch.phase == Engine::TouchPhase::Ended || _touch.phase == Engine::TouchPhase::Canceled) {
    if (_touchStarted && std::abs(_touchStartedAt.x - _touch.position.x) > SWIPE_INCHES * Engine::Screen::Dpi()) {
      Engine::Button* touched = _touchedButton.Get();
      // A release on the button that was pressed is left to that button, so a press on Next that
      // slips sideways is not also taken as a swipe.
      if (!touched || touched != Helper::TopUIButtonUnderPointer(_touch.position)) {
        // Dragging left, say from x 500 to 300, goes forward. At either end the index falls out of
        // range and GoTo refuses it.
        GoTo(_touchStartedAt.x > _touch.position.x ? CurrentIndex_ + 1 : CurrentIndex_ - 1, true);
      } else {
        Engine::Log::Info("Touched the same button " + touched->GetGameObject()->Name());
      }
    }
    _touchStarted = false;
  }
}

}  // namespace Halvik::UI::Slider
