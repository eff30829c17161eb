#pragma once
// Press feedback for a button: the rectangle shrinks while the pointer is down
// on the button's object and grows back on release, on real time.
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Engine {
class Button;
class RectTransform;
}  // namespace Engine

namespace Halvik::UI {

class ButtonClickPop : public Engine::Component {
 public:
  const char* TypeName() const override { return "ButtonClickPop"; }

  Engine::Ref<Engine::RectTransform> m_RootRect;  // what is scaled
  Engine::Ref<Engine::Button> m_Button;           // whose own interactable flag is consulted
  // When set, a button that is not interactable does not pop.
  bool m_DisableWhenNotInteractable = false;
  float m_ClickScale = 0.9f;

  void OnPointerDown(const Engine::PointerEventData& e) override;
  void OnPointerUp(const Engine::PointerEventData& e) override;

 private:
  bool MayPop() const;
  // Neither step cancels the other's tween: a quick release just starts its own.
  void PopTo(float scale);
};

}  // namespace Halvik::UI
