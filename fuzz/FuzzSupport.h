#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "game/flow/TemplateCatalogue.h"

namespace Fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline std::string AssetsDir() { return OSTRA_ASSETS_DIR; }

// A finding that is no crash by itself: said on standard error, then ended as
// one, so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what, const char* detail) {
  std::fprintf(stderr, "fuzz finding: %s: %s\n", what, detail);
  std::abort();
}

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
