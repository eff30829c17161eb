#pragma once
// A seeded weighted choice. GetRandom builds a fresh generator from the seed on
// every call, so the same seed and elements always give the same element;
// change the seed for another choice.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"

namespace Halvik::Utilities {

template <class T>
struct WeightedElement {
  T Element{};
  int Weight = 0;
};

template <class T>
class WeightedList {
 public:
  WeightedList() = default;
  explicit WeightedList(std::vector<WeightedElement<T>> elements) : m_Elements(std::move(elements)) {}

  void Add(T element, int weight) { m_Elements.push_back({std::move(element), weight}); }
  const std::vector<WeightedElement<T>>& Elements() const { return m_Elements; }

  void SetSeed(int seed) { _randomSeed = seed; }
  // FNV-1a: equal strings give equal seeds on every platform.
  void SetSeed(std::string_view seed) {
    uint32_t h = 2166136261u;
    for (unsigned char c : seed) h = (h ^ c) * 16777619u;
    _randomSeed = static_cast<int>(h);
  }

  // T's default when the list is empty or every weight is 0; throws
  // std::out_of_range when the weights add up to less than 0.
  T GetRandom() const {
    int64_t total = 0;
    for (const auto& e : m_Elements) total += e.Weight;
    if (total < 0) throw std::out_of_range("WeightedList: the weights add up to less than 0");
    if (total > std::numeric_limits<int>::max()) throw std::out_of_range("WeightedList: the weights overflow");
    // Lightest first; equal weights keep their list order.
    std::vector<const WeightedElement<T>*> ordered;
    ordered.reserve(m_Elements.size());
    for (const auto& e : m_Elements) ordered.push_back(&e);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const WeightedElement<T>* a, const WeightedElement<T>* b) { return a->Weight < b->Weight; });
    Engine::Pcg32 rng(static_cast<uint32_t>(_randomSeed));
    const int r = rng.Range(0, static_cast<int>(total));
    int64_t sum = 0;
    for (const auto* e : ordered) {
      sum += e->Weight;
      if (r < sum) return e->Element;
    }
    return T{};
  }

 private:
  int _randomSeed = 0;
  std::vector<WeightedElement<T>> m_Elements;
};

}  // namespace Halvik::Utilities
