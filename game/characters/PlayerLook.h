#pragma once
// The player's template: the steering component, the humanoid it wears, its
// trail, its death burst and the knife's impact sparks, wired together.
#include <string>

#include "engine/core/Object.h"

namespace Halvik::Ostra {

class PlayerController;

class PlayerLook {
 public:
  static constexpr const char* kTemplate = "player";
  // Registers the "player" template (its build step sets the ragdoll up once).
  static void RegisterTemplate();
  // The object tree of the template under parent (none: a scene root).
  static PlayerController* Build(Engine::Transform* parent = nullptr);
};

}  // namespace Halvik::Ostra
