#pragma once
// Thin wrappers over the engine's shared random generator. Integer ranges
// exclude the maximum, float ranges include both ends.
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace Halvik::Utilities {

class RandomNumber {
 public:
  // Kept for callers that seed by name; the shared generator is seeded by the engine.
  static void SetSeed(std::string_view seed);
  // +1 or -1 with equal chance.
  static int GetRandomPositiveNegative();
  // One of 0.00, 0.01, ..., 0.99.
  static float GetProbability();
  // True when a GetProbability draw is at most val.
  static bool CheckProbability(float val);
  static int GetNextRandomNumber(int max);           // [0, max)
  static int GetNextRandomNumber(int min, int max);  // [min, max)
  static float GetNextRandomNumber(float max);             // [0, max]
  static float GetNextRandomNumber(float min, float max);  // [min, max]
  static float GetNextRandomNumber(glm::vec2 range);       // [range.x, range.y]

  // Throws std::out_of_range on an empty list.
  template <class T>
  static const T& GetRandomElement(std::span<const T> items) {
    if (items.empty()) throw std::out_of_range("GetRandomElement: the list is empty");
    return items[static_cast<size_t>(GetNextRandomNumber(static_cast<int>(items.size())))];
  }
  template <class T>
  static const T& GetRandomElement(const std::vector<T>& items) {
    return GetRandomElement(std::span<const T>(items));
  }
};

}  // namespace Halvik::Utilities
