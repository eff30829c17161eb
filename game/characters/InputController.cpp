/*
 * On Awake, subscribes to the swipe recogniser and hands each direction to the current player; a
 * swipe while no player exists is dropped.
 */
#include "game/characters/InputController.h"

#include "game/characters/PlayerController.h"

namespace Halvik::Ostra {

void InputController::Awake() {
  if (auto* swipes = m_SwipeEventListeners.Get())
    _swipe = swipes->SwipeEvent.Subscribe([](glm::vec2, Halvik::Utilities::SwipeEventListeners::Direction d) {
      // The two enumerations share their values.
      if (PlayerController* p = PlayerController::Instance()) p->Move(static_cast<Direction>(static_cast<int>(d)));
    });
}

}  // namespace Halvik::Ostra
