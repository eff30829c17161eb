#pragma once
// The four grid directions, numbered clockwise from the top of the screen.
#include <cstdint>
#include <optional>
#include <string_view>

namespace Halvik::Ostra {

enum class Direction : int32_t { None = 0, Up = 1, Right = 2, Down = 3, Left = 4 };

// "None", "Up", ... as traces and level tools write them; "?" outside 0 to 4.
std::string_view DirectionName(Direction d);
std::optional<Direction> DirectionFromName(std::string_view name);

// The cell one step away in a direction: Up is row - 1, Right column + 1.
struct GridStep {
  int dc = 0;
  int dr = 0;
};
GridStep StepOf(Direction d);

}  // namespace Halvik::Ostra
