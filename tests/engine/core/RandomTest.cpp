/*
 * Checks the ends of the generator's integer and float ranges, and that seeding the shared
 * generator makes its sequence repeatable.
 */
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

TEST(RandomTest, IntegerMaximumIsExclusiveFloatMaximumInclusive) {
  Pcg32 r(42);
  bool sawMax = false, sawMin = false;
  for (int i = 0; i < 20000; ++i) {
    const int v = r.Range(0, 5);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
  }
  // The float form reaches both ends: draw on a coarse range to see them.
  for (int i = 0; i < 200000000 && !(sawMax && sawMin); ++i) {
    const float f = r.Range(0.0f, 5.0f);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 5.0f);
    sawMax |= f == 5.0f;
    sawMin |= f == 0.0f;
  }
  EXPECT_TRUE(sawMax);
  EXPECT_TRUE(sawMin);
  EXPECT_EQ(r.Range(3, 3), 3) << "an empty range gives its minimum";
}

TEST(RandomTest, TheSharedGeneratorIsDeterministicForASeed) {
  Random::InitState(7);
  std::vector<int> a;
  for (int i = 0; i < 10; ++i) a.push_back(Random::Range(0, 1000));
  Random::InitState(7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(0, 1000), a[static_cast<size_t>(i)]);
  Random::InitState(8);
  int same = 0;
  // Single values may coincide under another seed, so just a full ten matches out of ten counts as
  // the same sequence.
  for (int i = 0; i < 10; ++i) same += Random::Range(0, 1000) == a[static_cast<size_t>(i)];
  EXPECT_LT(same, 10);
}

}  // namespace
