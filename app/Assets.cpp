#include "app/Assets.h"

#include <cstdlib>

namespace Ostra::App {

std::string AssetsDir() {
  if (const char* env = std::getenv("OSTRA_ASSETS"); env && *env) return env;
  return OSTRA_ASSETS_DIR;
}

}  // namespace Ostra::App
