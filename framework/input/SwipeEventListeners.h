#pragma once
// Turns touch drags (a mouse drag on desktop is one finger) and the arrow and
// W, A, S, D keys into swipes with a main direction. Distances are compared in
// inches: pixels divided by the screen's dots per inch.
#include <glm/vec2.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

namespace Halvik::Utilities {

// Density used when the display reports 0 dots per inch, instead of dividing by zero.
inline constexpr float kFallbackDpi = 160.0f;
float EffectiveDpi();
// No touch: finger ids are never negative.
inline constexpr int kNoFinger = -1;

class SwipeEventListeners : public Engine::Component {
 public:
  enum class Direction { None = 0, Up = 1, Right = 2, Down = 3, Left = 4 };
  const char* TypeName() const override { return "SwipeEventListeners"; }

  bool m_FingerUpRequired = true;
  bool m_UseTimeout = false;
  float m_Timeout = 0.5f;
  float m_DistanceMin = 0.15f;
  Engine::Ref<Engine::RectTransform> m_TouchRegionRect;

 private:
  Engine::Event<glm::vec2, Direction> SwipeEvent_;
  Engine::Event<glm::vec2> TouchStartedEvent_;
  Engine::Event<glm::vec2> TouchMovedEvent_;
  Engine::Event<glm::vec2> TouchEndedEvent_;
 public:
  Engine::Sink<glm::vec2, Direction> SwipeEvent{SwipeEvent_};
  Engine::Sink<glm::vec2> TouchStartedEvent{TouchStartedEvent_};
  Engine::Sink<glm::vec2> TouchMovedEvent{TouchMovedEvent_};
  Engine::Sink<glm::vec2> TouchEndedEvent{TouchEndedEvent_};

  glm::vec2 CurrentTouchPos() const { return _currentTouchPos; }

  void Start() override;
  void Update() override;

 private:
  bool SwipeTest(const glm::vec2& p);
  bool OwnsGesture() const;
  void Raise(Direction d);

  bool _firstTouch = false;
  glm::vec2 _touchStartedAtPos{0.0f};
  float _touchStartedAtTime = 0.0f;
  Engine::Rect _touchRectScreenSpace;
  Engine::Touch _touch;
  glm::vec2 _currentTouchPos{0.0f};
  int _gestureFinger = kNoFinger;  // the touch whose press started the gesture
};

const char* DirectionName(SwipeEventListeners::Direction d);

class TapEventListeners : public Engine::Component {
 public:
  const char* TypeName() const override { return "TapEventListeners"; }
  float m_Timeout = 0.25f;
  float m_DistanceLimit = 0.1f;
  Engine::Ref<Engine::RectTransform> m_TouchRegionRect;
 private:
  Engine::Event<glm::vec2> TapEvent_;
 public:
  Engine::Sink<glm::vec2> TapEvent{TapEvent_};

  void UpdateTouchPos();
  void Start() override { UpdateTouchPos(); }
  void Update() override;

 private:
  glm::vec2 _touchStartedAtPos{0.0f};
  float _touchStartedAtTime = 0.0f;
  Engine::Rect _touchRectScreenSpace;
  Engine::Touch _touch;
  int _tapFinger = kNoFinger;  // the touch whose press was recorded
};

// The screen rectangle of a UI element, its world position taken as the
// bottom-right corner and its size scaled by its world scale.
Engine::Rect RectTransformToScreenSpace(const Engine::RectTransform& element);

}  // namespace Halvik::Utilities
