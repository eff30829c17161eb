/*
 * Computes the easing curves and translates between them and their names. EaseValue settles both
 * ends first, then picks a formula; the power and bounce families share helpers. The name
 * functions read one table indexed by enumerator value, so table and enum must keep the same
 * order.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <string>

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;            // overshoot of about 10%
constexpr float kBackInOut = kBack * 1.525f;  // the same overshoot for each half
// The sine takes 10t, so it repeats every 0.3 of t; the in-out form takes 20t and repeats every
// 0.225.
constexpr float kElastic = 2.0f * kPi / 3.0f;
constexpr float kElasticInOut = 2.0f * kPi / 4.5f;

// The base may be negative, as in OutBack, which passes t - 1.
float Pow(float b, int n) {
  float r = 1.0f;
  for (int i = 0; i < n; ++i) r *= b;
  return r;
}

// The polynomial families differ only in their power.
float InPow(float t, int n) { return Pow(t, n); }
float OutPow(float t, int n) { return 1.0f - Pow(1.0f - t, n); }
// The factor 2^(n-1) brings the first half to exactly 0.5 at the middle, where the second takes
// over. For n = 3, t = 0.25 gives 4 * 0.015625 = 0.0625 and t = 0.75 gives 1 - 0.125 / 2 = 0.9375.
float InOutPow(float t, int n) {
  return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1.0f - Pow(-2.0f * t + 2.0f, n) / 2.0f;
}

// Four arcs of one parabola. As n = d * d, the first reaches 1 at t = 1/d. Each later arc is
// centred on its own interval and lifted to meet 1 at both edges: the second is 0.5/d wide either
// side, so 0.25 + 0.75 = 1. Changing one constant opens a jump between arcs.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// One name per enumerator, in enum order. A missing name would leave a null pointer at the end,
// which the lookups below would then read.
const char* const kNames[kEaseCount] = {
    "Linear",    "InSine",     "OutSine",     "InOutSine",    "InQuad",   "OutQuad",   "InOutQuad",   "InCubic",
    "OutCubic",  "InOutCubic", "InQuart",     "OutQuart",     "InOutQuart", "InQuint", "OutQuint",    "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",   "InCirc",       "OutCirc",  "InOutCirc", "InBack",      "OutBack",
    "InOutBack", "InElastic",  "OutElastic",  "InOutElastic", "InBounce", "OutBounce", "InOutBounce"};

}  // namespace

// The first test is negated so that a NaN t also returns 0.
float EaseValue(Ease ease, float t) {
  // Pinning the ends makes every tween land exactly on its target.
  if (!(t > 0.0f)) return 0.0f;
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
    case Ease::OutSine: return std::sin(t * kPi / 2.0f);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0f) / 2.0f;
    case Ease::InQuad: return InPow(t, 2);
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    // Just above t = 0 this is about 2^-10, so the curve leaves the pinned 0 with a step of about
    // 0.001.
    case Ease::InExpo: return std::exp2(10.0f * t - 10.0f);
    case Ease::OutExpo: return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::exp2(20.0f * t - 10.0f) / 2.0f : (2.0f - std::exp2(-20.0f * t + 10.0f)) / 2.0f;
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                      : (std::sqrt(1.0f - Pow(-2.0f * t + 2.0f, 2)) + 1.0f) / 2.0f;
    // Negative while t is below kBack / (kBack + 1), about 0.63: the pull back before the move.
    case Ease::InBack: return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack: return 1.0f + (kBack + 1.0f) * Pow(t - 1.0f, 3) + kBack * Pow(t - 1.0f, 2);
    case Ease::InOutBack:
      return t < 0.5f ? (Pow(2.0f * t, 2) * ((kBackInOut + 1.0f) * 2.0f * t - kBackInOut)) / 2.0f
                      : (Pow(2.0f * t - 2.0f, 2) * ((kBackInOut + 1.0f) * (2.0f * t - 2.0f) + kBackInOut) + 2.0f) / 2.0f;
    case Ease::InElastic: return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElastic);
    case Ease::OutElastic: return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElastic) + 1.0f;
    case Ease::InOutElastic:
      return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut)) / 2.0f
                      : (std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut)) / 2.0f + 1.0f;
    // OutBounce run backwards and upside down; the in-out form squeezes one of each into half the
    // time and height.
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    case Ease::Count: break;
  }
  // Count and values outside the enum end here and behave as Linear.
  return t;
}

const char* EaseName(Ease ease) {
  const int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : "?";
}

std::optional<Ease> EaseFromName(std::string_view name) {
  // The match is exact, case included.
  for (int i = 0; i < kEaseCount; ++i)
    if (name == kNames[i]) return static_cast<Ease>(i);
  return std::nullopt;
}

const char* EaseNameList() {
  // Built on the first call and kept until the program exits, so the returned pointer stays valid
  // between calls.
  static const std::string list = [] {
    std::string s;
    for (int i = 0; i < kEaseCount; ++i) s += (i ? ", " : "") + std::string(kNames[i]);
    return s;
  }();
  return list.c_str();
}

}  // namespace Engine
