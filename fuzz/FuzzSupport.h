#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "game/flow/TemplateCatalogue.h"

namespace Fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline std::string AssetsDir() { return OSTRA_ASSETS_DIR; }

// The shipped catalogue, loaded once; the engine log stays quiet.
inline const Halvik::Ostra::TemplateCatalogue& ShippedCatalogue() {
  Engine::Log::SetEcho(false);
  static const Halvik::Ostra::TemplateCatalogue c = [] {
    auto cat = Halvik::Ostra::TemplateCatalogue::Load(AssetsDir() + "/templates.json");
    cat.Register();
    return cat;
  }();
  return c;
}

}  // namespace Fuzz
