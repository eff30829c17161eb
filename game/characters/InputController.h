#pragma once
// Connects the swipe recogniser to the player: every swipe becomes a Move.
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "framework/input/SwipeEventListeners.h"

namespace Halvik::Ostra {

class InputController : public Engine::Component {
 public:
  const char* TypeName() const override { return "InputController"; }
  Engine::Ref<Halvik::Utilities::SwipeEventListeners> m_SwipeEventListeners;
  void Awake() override;

 private:
  Engine::Subscription _swipe;
};

}  // namespace Halvik::Ostra
