#pragma once
// What path blocks ask of the level being played: whether passed cells take
// the passed look, and where to report a collected diamond. The level
// controller fills this in at creation and empties it at destruction; with no
// level running, cells stay as they are and reports go nowhere.
#include <functional>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/Object.h"
#include "engine/render/Material.h"

namespace Halvik::Ostra::Blocks {

struct LevelLink {
  std::function<bool()> IsColouringBlock;
  // The material a passed cell's path renderer takes.
  std::function<std::shared_ptr<Engine::Material>()> PassedMaterial;
  std::function<void(const glm::vec3& worldPos)> GemsCollected;

  static LevelLink& Current();
  static void Clear() { Current() = LevelLink{}; }
};

}  // namespace Halvik::Ostra::Blocks
