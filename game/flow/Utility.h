#pragma once
// Direction helpers shared by the board, the player and the enemies.
#include <glm/vec3.hpp>

#include "game/flow/Direction.h"

namespace Halvik::Ostra::Utilities {

class Utility {
 public:
  // True exactly for (Down, Up), (Up, Down), (Left, Right), (Right, Left).
  static bool IsOppositeDirection(Direction a, Direction b);
  // Forward, back, right, left in that order, each needing a dot product above
  // 0.75 with the unnormalised vector; y plays no part.
  static Direction GetDirectionFromVector(const glm::vec3& v);
  // None and anything outside 1 to 4 reverse to None.
  static Direction GetReverseDirection(Direction d);
  // Euler angles (0, yaw, 0); None and out-of-range values give no rotation.
  static glm::vec3 GetRotationBasedOnDirection(Direction d);
};

}  // namespace Halvik::Ostra::Utilities
