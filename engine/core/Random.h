#pragma once
// The engine's shared random generator (PCG32): the same sequence for the same
// seed on every platform. Integer ranges exclude the maximum, float ranges
// include both ends.
#include <cstdint>

namespace Engine {

class Pcg32 {
 public:
  explicit Pcg32(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t Next();
  // [min, max) for integers; min when max <= min.
  int Range(int min, int max);
  // [min, max] for floats.
  float Range(float min, float max);
  float Value() { return Range(0.0f, 1.0f); }

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};

class Random {
 public:
  static void InitState(uint64_t seed);
  static int Range(int min, int max) { return Shared().Range(min, max); }
  static float Range(float min, float max) { return Shared().Range(min, max); }
  static float Value() { return Shared().Value(); }
  static Pcg32& Shared();
};

}  // namespace Engine
