#pragma once
// The abstract enemy as the board sees it: a path block asks the enemy standing
// on it whether it lives and tells it when the player bumps into it.
#include "engine/core/Object.h"
#include "game/flow/Direction.h"

namespace Halvik::Ostra {

class EnemyBase : public Engine::Component {
 public:
  const char* TypeName() const override { return "EnemyBase"; }
  virtual void PlayerCollided(Direction movingDirection) = 0;
  virtual bool IsDead() const = 0;
};

}  // namespace Halvik::Ostra
