/*
 * Advances a 64-bit state per draw and scrambles the old state into 32 bits; both ranges consume
 * these draws, so call order shapes later results.
 */
#include "engine/core/Random.h"

namespace Engine {

void Pcg32::Seed(uint64_t seed) {
  state_ = 0;
  // The increment must be odd for the state to run its full period.
  inc_ = (seed << 1u) | 1u;
  Next();
  state_ += 0x853c49e6748fea9bULL + seed;
  Next();
}

uint32_t Pcg32::Next() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const uint32_t rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a left shift of 32, undefined when rot is 0, into 0.
  return (xorshifted >> rot) | (xorshifted << ((~rot + 1u) & 31u));
}

int Pcg32::Range(int min, int max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection keeps the draw uniform.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  // 64 bits wide because limit reaches 2^32 when span is a power of two; span 3 redraws only
  // 4294967295.
  uint64_t r;
  do {
    r = Next();
  } while (r >= limit);
  return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Pcg32::Range(float min, float max) {
  // 24 random bits over [0, 2^24], so both ends can come out.
  const uint32_t bits = Next() >> 7;  // 0 .. 2^25-1
  const double u = static_cast<double>(bits % ((1u << 24) + 1)) / static_cast<double>(1u << 24);
  return static_cast<float>(min + (static_cast<double>(max) - min) * u);
}

Pcg32& Random::Shared() {
  static Pcg32 shared(0);
  return shared;
}

void Random::InitState(uint64_t seed) { Shared().Seed(seed); }

}  // namespace Engine
