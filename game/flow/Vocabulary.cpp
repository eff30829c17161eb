/*
 * Holds the fixed tables behind directions and level states: names, grid steps, opposites and yaw
 * angles. The functions keep no state, and a value outside an enumeration gets a fallback instead
 * of an error. Grid and world differ in sign: Up lowers the grid's y in StepOf but is +z for
 * GetDirectionFromVector.
 */
#include <cmath>

#include "game/flow/Direction.h"
#include "game/flow/LevelState.h"
#include "game/flow/Utility.h"

namespace Halvik::Ostra {

std::string_view DirectionName(Direction d) {
  switch (d) {
    case Direction::None: return "None";
    case Direction::Up: return "Up";
    case Direction::Right: return "Right";
    case Direction::Down: return "Down";
    case Direction::Left: return "Left";
  }
  return "?";
}

std::optional<Direction> DirectionFromName(std::string_view name) {
  // Searches through DirectionName, so names are spelled in one place. The match is exact, case
  // included. The bound 4 has to grow with the enumeration, or a new direction could be written
  // but not read back.
  for (int i = 0; i <= 4; ++i)
    if (DirectionName(static_cast<Direction>(i)) == name) return static_cast<Direction>(i);
  return std::nullopt;
}

GridStep StepOf(Direction d) {
  switch (d) {
    case Direction::Up: return {0, -1};
    case Direction::Right: return {1, 0};
    case Direction::Down: return {0, 1};
    case Direction::Left: return {-1, 0};
    // None gives a default-constructed step.
    default: return {};
  }
}

std::string_view LevelStateName(LevelState s) {
  switch (s) {
    case LevelState::NotStarted: return "NotStarted";
    case LevelState::LevelGenerated: return "LevelGenerated";
    case LevelState::Started: return "Started";
    case LevelState::Completed: return "Completed";
    case LevelState::Failed: return "Failed";
  }
  return "?";
}

}  // namespace Halvik::Ostra

namespace Halvik::Ostra::Utilities {

bool Utility::IsOppositeDirection(Direction a, Direction b) {
  return (a == Direction::Down && b == Direction::Up) || (a == Direction::Up && b == Direction::Down) ||
         (a == Direction::Left && b == Direction::Right) || (a == Direction::Right && b == Direction::Left);
}

Direction Utility::GetDirectionFromVector(const glm::vec3& v) {
  // dot with the unit axes, in the order forward, back, right, left.
  if (v.z > 0.75f) return Direction::Up;
  if (-v.z > 0.75f) return Direction::Down;
  if (v.x > 0.75f) return Direction::Right;
  if (-v.x > 0.75f) return Direction::Left;
  return Direction::None;
}

Direction Utility::GetReverseDirection(Direction d) {
  switch (d) {
    case Direction::Up: return Direction::Down;
    case Direction::Right: return Direction::Left;
    case Direction::Down: return Direction::Up;
    case Direction::Left: return Direction::Right;
    default: return Direction::None;
  }
}

glm::vec3 Utility::GetRotationBasedOnDirection(Direction d) {
  switch (d) {
    // Up is the unrotated pose, and each quarter turn through Right, Down and Left adds 90 to the
    // yaw.
    case Direction::Up: return {0, 0, 0};
    case Direction::Right: return {0, 90, 0};
    case Direction::Down: return {0, 180, 0};
    case Direction::Left: return {0, 270, 0};
    default: return {0, 0, 0};
  }
}

}  // namespace Halvik::Ostra::Utilities
