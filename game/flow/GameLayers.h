#pragma once
#include <cstdint>
#include <string_view>

namespace Ostra::Constant {

class GameLayers {
 public:
  static constexpr int32_t CHARACTER = 6;  // the player's body colliders; saw blades react to these only
  static constexpr int32_t RAGDOLL = 7;    // every rigid body of a ragdoll
};

class GameTags {
 public:
  static constexpr std::string_view Player = "Player";
};

}  // namespace Ostra::Constant
