#pragma once
// How to play, shown on the first level of the pack until the first swipe:
// a fingertip strokes from the player towards where the level's first move
// (the solver's) takes it, over and over, with a line of text. It follows
// the camera, steps aside while a menu is open, and goes for good at the
// first swipe or when the level ends.
#include <glm/vec2.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Engine {
class Canvas;
class RectTransform;
class CanvasGroup;
}  // namespace Engine

namespace Halvik::Ostra::UI {

class FirstLevelHint : public Engine::Component {
 public:
  const char* TypeName() const override { return "FirstLevelHint"; }

  Engine::Ref<Engine::Canvas> m_Canvas;             // turns screen pixels into canvas units
  Engine::Ref<Engine::GameObject> m_Root;           // shown while the hint is up
  Engine::Ref<Engine::RectTransform> m_Finger;      // anchored at the canvas' bottom left
  Engine::Ref<Engine::CanvasGroup> m_FingerGroup;   // its fade at each end of the stroke
  float m_StrokeLength = 320.0f;                    // canvas units
  float m_Period = 1.4f;                            // unscaled seconds per stroke

  bool IsShowing() const;

  void Start() override;
  void Update() override;

 private:
  void Stop();
  bool _active = false;
  glm::ivec2 _from{0}, _to{0};  // cells of the first move
};

}  // namespace Halvik::Ostra::UI
