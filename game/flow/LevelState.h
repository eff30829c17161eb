#pragma once
// The states of one level, in the order a level passes through them.
#include <cstdint>
#include <string_view>

namespace Halvik::Ostra {

enum class LevelState : int32_t { NotStarted = 0, LevelGenerated = 1, Started = 2, Completed = 3, Failed = 4 };

std::string_view LevelStateName(LevelState s);

}  // namespace Halvik::Ostra
