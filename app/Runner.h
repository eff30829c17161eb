#pragma once
#include "app/Options.h"

namespace Ostra::App {

// Runs the game (or a sandbox) with these options; returns the exit status:
// 0 normal end, 2 usage or data error, 1 any other failure.
int Run(const Options& options);

// Scene assembly: registers the game's scenes by build index. Returns false
// with a message (exit 2) when the game's data does not load.
bool RegisterGameScenes(const Options& options, std::string& error);

}  // namespace Ostra::App
