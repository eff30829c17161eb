/*
 * Turns a drag into one of four directions and a short, still press into a tap, by looking at the
 * last entry of the touch list each frame. Both components record position, time and finger id
 * when a press begins, and judge the later phases against that record. A region, when set, is
 * tested against the point of the press, not of the release. It is measured at Start, so an
 * element that moves later is not followed by itself.
 */
#include "framework/input/SwipeEventListeners.h"

#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace Halvik::Utilities {

using Engine::Input;
using Engine::Key;
using Engine::TouchPhase;

float EffectiveDpi() {
  const float dpi = Engine::Screen::Dpi();
  return dpi > 0.0f ? dpi : kFallbackDpi;
}

const char* DirectionName(SwipeEventListeners::Direction d) {
  switch (d) {
    case SwipeEventListeners::Direction::Up: return "Up";
    case SwipeEventListeners::Direction::Right: return "Right";
    case SwipeEventListeners::Direction::Down: return "Down";
    case SwipeEventListeners::Direction::Left: return "Left";
    case SwipeEventListeners::Direction::None: break;
  }
  return "None";
}

// With a scale of 1, a size of 200 x 50 and a position of (500, 100), the rectangle starts at
// (300, 100): the width is subtracted to get from the right edge to the left one.
Engine::Rect RectTransformToScreenSpace(const Engine::RectTransform& element) {
  const glm::vec3 scale = element.GetTransform().LossyScale();
  const glm::vec2 size = element.Size() * glm::vec2(scale.x, scale.y);
  const glm::vec3 p = element.GetTransform().Position();
  return {p.x - size.x, p.y, size.x, size.y};
}

void SwipeEventListeners::Start() {
  if (m_TouchRegionRect) _touchRectScreenSpace = RectTransformToScreenSpace(*m_TouchRegionRect);
}

// Key swipes come through here too; they carry the last recorded start position, or zero before
// the first touch, so listeners cannot tell from it where a key swipe happened.
void SwipeEventListeners::Raise(Direction d) {
  if (Engine::Trace::On()) Engine::Trace::Begin("swipe").Str("dir", DirectionName(d));
  SwipeEvent_.Invoke(_touchStartedAtPos, d);
}

void SwipeEventListeners::Update() {
  if (Input::GetKeyDown(Key::W) || Input::GetKeyDown(Key::Up)) Raise(Direction::Up);
  else if (Input::GetKeyDown(Key::S) || Input::GetKeyDown(Key::Down)) Raise(Direction::Down);
  else if (Input::GetKeyDown(Key::D) || Input::GetKeyDown(Key::Right)) Raise(Direction::Right);
  else if (Input::GetKeyDown(Key::A) || Input::GetKeyDown(Key::Left)) Raise(Direction::Left);

  const int count = Input::TouchCount();
  if (count == 0) {
    // Reset only when no finger is left, so a second finger joining the first does not raise
    // TouchStartedEvent_ again.
    _firstTouch = false;
    return;
  }
  _touch = Input::GetTouch(count - 1);
  _currentTouchPos = _touch.position;
  switch (_touch.phase) {
    case TouchPhase::Began:
      _touchStartedAtPos = _touch.position;
      _touchStartedAtTime = Engine::Time::UnscaledTime();
      _gestureFinger = _touch.fingerId;
      if (!_firstTouch) {
        _firstTouch = true;
        TouchStartedEvent_.Invoke(_touchStartedAtPos);
      }
      break;
    case TouchPhase::Moved:
      // Without waiting for the release, a recognised swipe moves the start to the present point,
      // so one long drag can raise several swipes. The start time stays that of the press, and a
      // timeout therefore covers the whole drag.
      if (!m_FingerUpRequired && OwnsGesture() && SwipeTest(_touch.position)) _touchStartedAtPos = _touch.position;
      TouchMovedEvent_.Invoke(_touch.position);
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      if (OwnsGesture()) SwipeTest(_touch.position);
      if (_touch.fingerId == _gestureFinger) _gestureFinger = kNoFinger;
      // The lifting touch is still counted in its last frame, so a count of 1 means that no other
      // finger remains.
      if (count == 1) TouchEndedEvent_.Invoke(_touch.position);
      break;
    case TouchPhase::Stationary: break;
  }
}

// The start of the gesture is the press of this very touch; a touch whose
// press was not seen (it began before this recogniser ran, or it is a finger
// left down after a later one restarted the gesture and lifted) has none, and
// measuring it from another touch's start would raise a swipe no one made.
bool SwipeEventListeners::OwnsGesture() const { return _touch.fingerId == _gestureFinger; }

bool SwipeEventListeners::SwipeTest(const glm::vec2& p) {
  if (m_UseTimeout && !(Engine::Time::UnscaledTime() < _touchStartedAtTime + m_Timeout)) return false;
  const glm::vec2 d = p - _touchStartedAtPos;
  // At 160 dots per inch and the default 0.15 inches, a drag of 30 pixels (0.1875) passes and one
  // of 20 (0.125) does not.
  if (!(glm::length(d) / EffectiveDpi() > m_DistanceMin)) return false;
  if (m_TouchRegionRect && !_touchRectScreenSpace.Contains(_touchStartedAtPos)) return false;
  Direction dir;
  // The larger component wins and a tie counts as vertical: (40, -10) is Right, (30, 30) is Up.
  if (std::abs(d.x) > std::abs(d.y))
    dir = d.x > 0 ? Direction::Right : Direction::Left;
  else
    dir = d.y > 0 ? Direction::Up : Direction::Down;
  Raise(dir);
  return true;
}

void TapEventListeners::UpdateTouchPos() {
  // Screen-space canvases place elements in screen pixels, so the element's
  // world position is its screen point.
  if (!m_TouchRegionRect) return;
  const glm::vec3 s = m_TouchRegionRect->GetTransform().Position();
  const glm::vec2 size = m_TouchRegionRect->Size();
  _touchRectScreenSpace = {s.x - size.x, s.y, size.x, size.y};
}

void TapEventListeners::Update() {
  const int count = Input::TouchCount();
  if (count == 0) return;
  _touch = Input::GetTouch(count - 1);
  if (_touch.phase == TouchPhase::Began) {
    _touchStartedAtPos = _touch.position;
    _touchStartedAtTime = Engine::Time::UnscaledTime();
    _tapFinger = _touch.fingerId;
  } else if (_touch.phase == TouchPhase::Ended || _touch.phase == TouchPhase::Canceled) {
    // Only the touch whose start was recorded can end a tap.
    const bool ours = _touch.fingerId == _tapFinger;
    // Forgotten before the checks below, so a press can end in one tap at most, whatever their
    // outcome.
    _tapFinger = kNoFinger;
    if (!ours || _touch.phase == TouchPhase::Canceled) return;
    const bool quick = Engine::Time::UnscaledTime() < _touchStartedAtTime + m_Timeout;
    const bool still = glm::length(_touch.position - _touchStartedAtPos) / EffectiveDpi() < m_DistanceLimit;
    const bool inside = !m_TouchRegionRect || _touchRectScreenSpace.Contains(_touchStartedAtPos);
    if (quick && still && inside) TapEvent_.Invoke(_touch.position);
  }
}

}  // namespace Halvik::Utilities
