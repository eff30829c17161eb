#pragma once
#include <functional>
#include <string>

#include "app/Options.h"

namespace Engine {
class Platform;
}

namespace Ostra::App {

// Runs the game (or a sandbox) with these options; returns the exit status:
// 0 normal end, 2 usage or data error, 1 any other failure (an exception
// included: it ends the run like any other way out, and its message is
// printed).
int Run(const Options& options);

// Puts the run's scenes in place by build index; false with a message (exit 2)
// when they cannot be.
using SceneRegistration = std::function<bool(const Options& options, std::string& error)>;
// Runs with the scenes registerScenes puts in place instead of the game's or
// the sandbox the options name.
int Run(const Options& options, const SceneRegistration& registerScenes);

// The platform of the run in progress (none outside Run), for scene parts
// that talk to the window themselves, such as the debug panel.
Engine::Platform* RunningPlatform();

// Scene assembly: registers the game's scenes by build index. Returns false
// with a message (exit 2) when the game's data does not load.
bool RegisterGameScenes(const Options& options, std::string& error);

}  // namespace Ostra::App
