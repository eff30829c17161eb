#pragma once
// The buttons of the level scene that a script presses by name (`press
// NAME`). The scene names their objects from this list, and a script is
// checked against it before it runs.
#include <array>

namespace Ostra::App::LevelButtons {

inline constexpr const char* kRestart = "RestartButton";              // in-level, top left
inline constexpr const char* kNext = "NextButton";                    // winning screen
inline constexpr const char* kFailedRestart = "FailedRestartButton";  // failure screen

inline constexpr std::array<const char*, 3> kAll = {kRestart, kNext, kFailedRestart};

}  // namespace Ostra::App::LevelButtons
