#pragma once
// Names to 32-bit ids (animator parameters and the like): FNV-1a, so the same
// name gives the same id in every build and on every platform.
#include <cstdint>
#include <string_view>

namespace Engine {

constexpr int32_t NameToId(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

}  // namespace Engine
