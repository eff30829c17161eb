/*
 * Checks the random helpers by drawing from them many times and testing a property of the results,
 * since single draws cannot be predicted. RandomNumber is held to ranges and rough frequencies,
 * and RandomPoints to the shape of its sector, its spacing and its count of bad points.
 * WeightedList is compared with itself instead: the same seed and elements must give the same
 * element, so two lists can be run side by side. Degenerate input such as empty lists, zero
 * weights and zero attempts has its own cases.
 */
#include "framework/utilities/RandomNumber.h"
#include "framework/utilities/RandomPoints.h"
#include "framework/utilities/WeightedList.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "tests/support/EngineFixture.h"

using namespace Halvik::Utilities;

namespace {

class RandomNumberTest : public TestSupport::EngineTest {};

TEST_F(RandomNumberTest, RangesAndProbabilities) {
  int checkZero = 0;
  bool sawFour = false;
  for (int i = 0; i < 10000; ++i) {
    const int n = RandomNumber::GetNextRandomNumber(5);
    ASSERT_TRUE(n >= 0 && n < 5) << "integer maximum is exclusive";
    // Reaching 4 proves that the top value can be drawn; the range check alone would also pass for
    // a generator that stops at 3.
    sawFour |= n == 4;
    const int m = RandomNumber::GetNextRandomNumber(-3, -1);
    ASSERT_TRUE(m == -3 || m == -2);
    const float f = RandomNumber::GetNextRandomNumber(glm::vec2(2.0f, 3.0f));
    ASSERT_TRUE(f >= 2.0f && f <= 3.0f);
    const float p = RandomNumber::GetProbability();
    ASSERT_TRUE(p >= 0.0f && p <= 0.99f);
    // Rounding to two decimals must give the same value back, so 0.37 passes and 0.375 would fail.
    ASSERT_FLOAT_EQ(std::round(p * 100.0f) / 100.0f, p) << "hundredths only";
    const int pn = RandomNumber::GetRandomPositiveNegative();
    ASSERT_TRUE(pn == 1 || pn == -1);
    ASSERT_TRUE(RandomNumber::CheckProbability(1.0f));
    ASSERT_TRUE(RandomNumber::CheckProbability(0.99f));
    // A true result adds 1. At one in 100, 10000 rounds give about 100 hits with a spread near 10,
    // so the limits of 50 and 160 leave ample room for chance.
    checkZero += RandomNumber::CheckProbability(0.0f);
  }
  EXPECT_TRUE(sawFour);
  EXPECT_GT(checkZero, 50) << "CheckProbability(0) holds about once in 100";
  EXPECT_LT(checkZero, 160);
}

TEST_F(RandomNumberTest, RandomElementNeedsAnElement) {
  const std::vector<std::string> items = {"a", "b", "c"};
  for (int i = 0; i < 100; ++i) {
    const std::string& e = RandomNumber::GetRandomElement(items);
    ASSERT_TRUE(e == "a" || e == "b" || e == "c");
  }
  EXPECT_THROW(RandomNumber::GetRandomElement(std::vector<int>{}), std::out_of_range);
}

class RandomPointsTest : public TestSupport::EngineTest {};

TEST_F(RandomPointsTest, PointsStayInTheSectorAndApart) {
  RandomPoints points(10.0f, 80.0f, 2.0f, 6.0f, 0.3f, 20);
  points.directionOverride = RandomPoints::DirectionOverride::Negative;
  for (int i = 0; i < 30; ++i) {
    const int badBefore = points.BadPointsCount();
    const glm::vec3 p = points.GetNext();
    // An unchanged bad count means that this point was accepted, so the spacing rule applies to
    // it. A bad point comes back without meeting that rule and is held to the sector checks alone.
    if (points.BadPointsCount() == badBefore) {
      for (int j = 0; j < i; ++j)
        EXPECT_GT(glm::distance(p, points.GeneratedPointsCache[static_cast<size_t>(j)]), 0.6f)
            << "a good point is more than twice the radius from every earlier one";
    }
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    EXPECT_LE(p.x, 0.0f) << "the negative side mirrors the sector across the vertical axis";
    const float m = glm::length(p);
    EXPECT_TRUE(m >= 2.0f - 1e-4f && m <= 6.0f + 1e-4f) << m;
    // Negating x folds the mirrored point back before the angle is taken: (-3, 3) becomes atan2(3,
    // 3), which is 45 degrees and inside 10 to 80.
    const float deg = glm::degrees(std::atan2(p.y, -p.x));
    EXPECT_TRUE(deg >= 10.0f - 1e-3f && deg <= 80.0f + 1e-3f) << deg;
  }
  EXPECT_EQ(points.TotalPointsGenerated(), 30);
  EXPECT_LT(points.BadPointsCount(), 5) << "the sector has room for 30 points";
}

TEST_F(RandomPointsTest, BadPointsAreCountedAndStillCached) {
  // With zero attempts no candidate is made, so each call returns the zero vector and counts as
  // both a generated and a bad point.
  RandomPoints never(0.0f, 90.0f, 1.0f, 2.0f, 0.1f, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(never.GetNext(), glm::vec3(0.0f));
  EXPECT_EQ(never.BadPointsCount(), 3);
  EXPECT_EQ(never.TotalPointsGenerated(), 3);

  // Every candidate is (1, 0, 0): with radius 0 the second one is exactly
  // 2 x radius away from the first, which is not far enough.
  RandomPoints same(0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 5);
  same.directionOverride = RandomPoints::DirectionOverride::Positive;
  // The first point has no earlier one to be too close to, so it is good even with radius 0.
  EXPECT_EQ(same.GetNext(), glm::vec3(1, 0, 0));
  EXPECT_EQ(same.BadPointsCount(), 0);
  EXPECT_EQ(same.GetNext(), glm::vec3(1, 0, 0)) << "the last candidate comes back";
  EXPECT_EQ(same.BadPointsCount(), 1);
}

TEST(WeightedListTest, TheChoiceIsAPureFunctionOfSeedAndElements) {
  WeightedList<std::string> list({{"A", 3}, {"B", 1}});
  const std::string first = list.GetRandom();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(list.GetRandom(), first) << "seed 0 every time";

  // Lightest first: the list order does not matter, only the weights do.
  WeightedList<std::string> reversed({{"B", 1}, {"A", 3}});
  int chosenB = 0;
  for (int seed = 0; seed < 400; ++seed) {
    list.SetSeed(seed);
    reversed.SetSeed(seed);
    EXPECT_EQ(list.GetRandom(), reversed.GetRandom()) << seed;
    // B holds 1 of 4 weight units, so about 100 of the 400 seeds should choose it.
    chosenB += list.GetRandom() == "B";
  }
  EXPECT_GT(chosenB, 60) << "B has a quarter of the weight";
  EXPECT_LT(chosenB, 140);

  // Equal weights keep list order, so swapping them swaps the answer.
  WeightedList<std::string> xy({{"X", 1}, {"Y", 1}}), yx({{"Y", 1}, {"X", 1}});
  for (int seed = 0; seed < 20; ++seed) {
    xy.SetSeed(seed);
    yx.SetSeed(seed);
    // The same seed falls in the same half of the total weight in both lists, and that half
    // belongs to X in one and to Y in the other.
    EXPECT_NE(xy.GetRandom(), yx.GetRandom()) << seed;
  }
}

TEST(WeightedListTest, StringSeedsAndDegenerateLists) {
  WeightedList<int> a({{1, 5}, {2, 5}, {3, 5}}), b({{1, 5}, {2, 5}, {3, 5}});
  a.SetSeed(std::string("level-7"));
  b.SetSeed(std::string("level-7"));
  EXPECT_EQ(a.GetRandom(), b.GetRandom());

  EXPECT_EQ(WeightedList<int>().GetRandom(), 0) << "empty: the type's default";
  EXPECT_EQ(WeightedList<int>({{4, 0}, {5, 0}}).GetRandom(), 0) << "all weights 0";
  EXPECT_EQ(WeightedList<int>({{4, 0}, {5, 2}}).GetRandom(), 5) << "a zero weight is never chosen";
  // The weights add up to 1 - 3 = -2, and the draw throws where a total of 0 gave the default.
  EXPECT_THROW(WeightedList<int>({{4, 1}, {5, -3}}).GetRandom(), std::out_of_range);
}

}  // namespace
