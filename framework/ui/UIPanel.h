#pragma once
// The base of every on-screen panel. A panel comes into view by fading its
// content in or by popping a rectangle up from nothing, optionally after a
// delay and over a dimming backdrop, and goes the same way in reverse. Every
// tween and delay here runs on real time, so panels keep their pace while the
// game is slowed or paused.
//
// The canvas must sit on an object other than the panel's own: the canvas
// object is switched off while the panel is hidden, and the panel component
// has to keep running then.
//
//   Hidden --Show--> (Waiting: delay) --> Appearing --> Shown --Hide--> Disappearing --> Hidden
#include <functional>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Engine {
class Canvas;
class CanvasGroup;
class RectTransform;
}  // namespace Engine

namespace Halvik::UI {

class UIPanel : public Engine::Component {
 public:
  const char* TypeName() const override { return "UIPanel"; }

  Engine::Ref<Engine::Canvas> m_Canvas;
  Engine::Ref<Engine::CanvasGroup> m_Panel;  // alpha, interactable and blocks-pointer are driven
  float m_AnimateInDuration = 0.3f;          // also the backdrop's fades, both ways
  float m_AnimateOutDuration = 0.3f;
  float m_ShowDelay = 0.0f;                  // 0 or less: no wait
  bool m_HasModal = false;
  Engine::Ref<Engine::CanvasGroup> m_ModalCanvasGroup;  // only its alpha is driven
  bool m_UsePopAnimation = false;
  Engine::Ref<Engine::RectTransform> m_PopRect;

  virtual void Show();
  virtual void Hide();
  // The canvas object is on: from the start of the appearance until the
  // disappearance has completed.
  bool IsVisible() const;

  // Subclasses with an Awake of their own call this first.
  void Awake() override;

 protected:
  // Once the appearance has completed.
  virtual void PostAnimateIn();
  void PopIn(std::function<void()> onComplete);
  void PopOut(std::function<void()> onComplete);
  void AnimateIn(std::function<void()> onComplete);
  void AnimateOut(std::function<void()> onComplete);

 private:
  void ShowAfterDelay();
  void SetCanvasObjectActive(bool on);
};

}  // namespace Halvik::UI
