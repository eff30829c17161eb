#pragma once
#include <string>

namespace Ostra::App {
// The assets folder: $OSTRA_ASSETS when set, else the one the build was made from.
std::string AssetsDir();
}  // namespace Ostra::App
