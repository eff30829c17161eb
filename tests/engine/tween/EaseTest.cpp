/*
 * Walks the whole Ease enumeration by number and checks the end values, the names, one reference
 * value per ease and the symmetry within each family. The loops rely on the enumerators running
 * without gaps from 0 to kEaseCount - 1, and the mirror test also on each family standing in the
 * order In, Out, InOut. A new ease therefore has to respect that layout and needs a row in the
 * table of known values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/tween/Tween.h"

namespace {

using namespace Engine;

Ease At(int i) { return static_cast<Ease>(i); }

TEST(Ease, EveryEaseRunsFromExactlyZeroToExactlyOne) {
  std::set<std::string> names;
  for (int i = 0; i < kEaseCount; ++i) {
    // The ends are compared exactly, not within a tolerance, so a formula that only comes close to
    // 0 or 1 fails here.
    EXPECT_EQ(EaseValue(At(i), 0.0f), 0.0f) << EaseName(At(i));
    EXPECT_EQ(EaseValue(At(i), 1.0f), 1.0f) << EaseName(At(i));
    // Outside the unit range the ends hold.
    EXPECT_EQ(EaseValue(At(i), -0.5f), 0.0f) << EaseName(At(i));
    EXPECT_EQ(EaseValue(At(i), 2.0f), 1.0f) << EaseName(At(i));
    names.insert(EaseName(At(i)));
  }
  // The set drops duplicates, so two eases sharing a name would make it smaller than kEaseCount.
  EXPECT_EQ(names.size(), static_cast<size_t>(kEaseCount)) << "every ease has its own name";
  EXPECT_EQ(names.count("?"), 0u);
}

TEST(Ease, EachNameLeadsBackToItsEase) {
  // The one lookup data files and template fields use.
  for (int i = 0; i < kEaseCount; ++i) EXPECT_EQ(EaseFromName(EaseName(At(i))), At(i)) << EaseName(At(i));
  // Near misses: a misspelling, wrong case, nothing at all, the placeholder name and a trailing
  // space. A lookup that trimmed or ignored case would fail.
  for (const char* wrong : {"InOutSnie", "inoutsine", "", "?", "InOutSine "}) EXPECT_FALSE(EaseFromName(wrong)) << wrong;
  EXPECT_EQ(std::string(EaseNameList()).rfind("Linear, InSine, OutSine, InOutSine, ", 0), 0u);
}

// Reference values of the standard curves: In and Out at the midpoint, InOut
// at a quarter (where it is half of In at the midpoint).
TEST(Ease, KnownValues) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.5f, 0.5f},         {Ease::InSine, 0.5f, 0.2928932f},  {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InQuad, 0.5f, 0.25f},     {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InQuart, 0.5f, 0.0625f},    {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InOutQuart, 0.25f, 0.03125f}, {Ease::InQuint, 0.5f, 0.03125f},  {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InOutQuint, 0.25f, 0.015625f}, {Ease::InExpo, 0.5f, 0.03125f},  {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.25f, 0.015625f}, {Ease::InCirc, 0.5f, 0.1339746f}, {Ease::OutCirc, 0.5f, 0.8660254f},
      {Ease::InOutCirc, 0.25f, 0.0669873f}, {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.25f, -0.0996818f}, {Ease::InElastic, 0.5f, -0.015625f}, {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::InOutElastic, 0.25f, 0.0119694f}, {Ease::InBounce, 0.5f, 0.234375f}, {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InOutBounce, 0.25f, 0.1171875f},
  };
  EXPECT_EQ(std::size(cases), static_cast<size_t>(kEaseCount)) << "one case per ease";
  for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 2e-6f) << EaseName(c.ease);
}

// Out is In played backwards, InOut is In then Out squeezed into halves
// (InOutBack and InOutElastic scale their overshoot and period for the
// halves, so they are left out there).
TEST(Ease, OutAndInOutMirrorIn) {
  // Steps from one In ease to the next; Linear comes before InSine and has no family, so it is
  // left out.
  for (int in = static_cast<int>(Ease::InSine); in < kEaseCount; in += 3) {
    const Ease In = At(in), Out = At(in + 1), InOut = At(in + 2);
    for (float t = 0.05f; t < 1.0f; t += 0.1f) {
      EXPECT_NEAR(EaseValue(Out, t), 1.0f - EaseValue(In, 1.0f - t), 1e-5f) << EaseName(Out) << " at " << t;
      // For InOutQuad at 0.25 this gives InQuad(0.5) / 2 = 0.125, the value in the table above.
      const float expected = t < 0.5f ? EaseValue(In, 2.0f * t) / 2.0f : 0.5f + EaseValue(Out, 2.0f * t - 1.0f) / 2.0f;
      if (InOut != Ease::InOutBack && InOut != Ease::InOutElastic) {
        EXPECT_NEAR(EaseValue(InOut, t), expected, 1e-5f) << EaseName(InOut) << " at " << t;
      }
    }
  }
}

TEST(Ease, OnlyBackElasticAndBounceLeaveTheUnitRangeOrTurnBack) {
  for (int i = 0; i < kEaseCount; ++i) {
    const std::string name = EaseName(At(i));
    // Bounce is only excused from the first check below. It is not expected to overshoot, so the
    // second check names just Back and Elastic.
    const bool wild = name.find("Back") != std::string::npos || name.find("Elastic") != std::string::npos ||
                      name.find("Bounce") != std::string::npos;
    bool monotonic = true, inRange = true;
    float prev = 0.0f;
    for (int k = 1; k <= 200; ++k) {
      const float v = EaseValue(At(i), static_cast<float>(k) / 200.0f);
      // The small slack absorbs rounding between neighbouring samples, which are 1/200 apart.
      monotonic &= v + 1e-6f >= prev;
      inRange &= v >= -1e-6f && v <= 1.0f + 1e-6f;
      prev = v;
    }
    if (!wild) {
      EXPECT_TRUE(monotonic && inRange) << name;
    }
    if (name.find("Back") != std::string::npos || name.find("Elastic") != std::string::npos) {
      EXPECT_FALSE(inRange) << name << " overshoots";
    }
  }
}

}  // namespace
