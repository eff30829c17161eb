#pragma once
// The blade's trigger: a collider on the player's body layer entering it kills
// the player, without a push, unless the level has already failed.
#include <string>

#include "engine/core/Object.h"

namespace Halvik::Ostra::Utilities {

class SawBlade : public Engine::Component {
 public:
  const char* TypeName() const override { return "SawBlade"; }
  void OnTriggerEnter(Engine::Collider* other) override;

  std::string m_KillSFX;
};

}  // namespace Halvik::Ostra::Utilities
