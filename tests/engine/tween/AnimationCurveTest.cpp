/*
 * Checks a keyed curve against cubic Hermite values worked out by hand. Each braced key holds
 * time, value, in-tangent and out-tangent, and a segment is shaped by the out-tangent of its left
 * key and the in-tangent of its right one. The cases also cover empty and one-key curves, times
 * beyond the ends and key insertion out of order.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/tween/AnimationCurve.h"

namespace {

using namespace Engine;

TEST(AnimationCurve, FlatTangentsGiveTheSmoothstepBetweenKeys) {
  const AnimationCurve c = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  struct Case {
    float t, v;
  };
  // Hermite with zero slopes: 3s^2 - 2s^3.
  for (const Case& k : {Case{0.25f, 0.15625f}, Case{0.5f, 0.5f}, Case{0.75f, 0.84375f}})
    EXPECT_NEAR(c.Evaluate(k.t), k.v, 1e-6f) << "at " << k.t;
}

TEST(AnimationCurve, TangentsShapeEachSegment) {
  // A hop: leaves 0 rising at slope 4, peaks at 1 in the middle, lands back at 0.
  const AnimationCurve hop{{0.0f, 0.0f, 0.0f, 4.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -4.0f, 0.0f}};
  EXPECT_FLOAT_EQ(hop.Evaluate(0.5f), 1.0f);
  // s = 0.5 in the first segment (dt 0.5): 0.5 * h01 + 0.5 * 4 * h10 = 0.5 + 0.25.
  EXPECT_NEAR(hop.Evaluate(0.25f), 0.75f, 1e-6f);
  EXPECT_NEAR(hop.Evaluate(0.75f), 0.75f, 1e-6f) << "the landing mirrors the rise";
  // At 0.1 the segment is at s = 0.2: the hop gives 0.104 + 2 * 0.128 = 0.36, the flat curve only
  // 0.104.
  EXPECT_GT(hop.Evaluate(0.1f), AnimationCurve::EaseInOut(0.0f, 0.0f, 0.5f, 1.0f).Evaluate(0.1f))
      << "a steep out-tangent rises faster than a flat one";

  const AnimationCurve line = AnimationCurve::Linear(1.0f, 2.0f, 3.0f, 6.0f);
  // The slope is (6 - 2) / (3 - 1) = 2. Steps of 0.25 are exact in binary, so the loop does reach
  // the end key at 3.
  for (float t = 1.0f; t <= 3.0f; t += 0.25f) EXPECT_NEAR(line.Evaluate(t), 2.0f + 2.0f * (t - 1.0f), 1e-5f);
}

TEST(AnimationCurve, EndsHoldAndKeysStayOrdered) {
  AnimationCurve c;
  EXPECT_EQ(c.Evaluate(0.3f), 0.0f) << "an empty curve is zero";
  c.AddKey(1.0f, 5.0f);
  EXPECT_EQ(c.Evaluate(-3.0f), 5.0f) << "one key is a constant";
  EXPECT_EQ(c.AddKey(0.0f, 1.0f), 0u) << "a key added before the others goes first";
  EXPECT_EQ(c.AddKey(0.5f, 3.0f), 1u);
  ASSERT_EQ(c.Length(), 3u);
  EXPECT_EQ(c.StartTime(), 0.0f);
  EXPECT_EQ(c.EndTime(), 1.0f);
  EXPECT_EQ(c.Evaluate(-1.0f), 1.0f);
  EXPECT_EQ(c.Evaluate(9.0f), 5.0f);
  EXPECT_EQ(c.Evaluate(0.5f), 3.0f);
  // Index 1 is the key at 0.5, since indices follow time and not the order of adding.
  c.RemoveKey(1);
  EXPECT_NEAR(c.Evaluate(0.5f), 3.0f, 1e-6f) << "flat keys 1 and 5: the middle is their mean";
}

TEST(AnimationCurve, InfiniteTangentHoldsTheValueUntilTheNextKey) {
  const float inf = std::numeric_limits<float>::infinity();
  const AnimationCurve step{{0.0f, 2.0f, 0.0f, inf}, {1.0f, 7.0f, 0.0f, 0.0f}};
  EXPECT_EQ(step.Evaluate(0.99f), 2.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 7.0f);
}

}  // namespace
