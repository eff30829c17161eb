/*
 * Checks helper functions for numbers, text, layer masks, display and platform queries, scene
 * objects, shuffling, pausing and navigation paths. Helpers that need no engine state are tried in
 * plain tests, mostly from tables of input and expected output. The others run on the engine
 * fixture and first put in place the state the helper reads, such as a platform and screen, a Java
 * bridge, a random seed or a navigation mesh. The pause tests then advance frames to watch the
 * time scale change.
 */
#include "framework/utilities/Helper.h"

#include "engine/platform/Platform.h"
#include "tests/engine/platform/RecordingJavaBridge.h"
#include "tests/support/EngineFixture.h"

using namespace Halvik::Utilities;

namespace {

// Adds nothing to the engine fixture but a suite name. GoogleTest does not let TEST and TEST_F
// share one, so the cases without a fixture are named HelperText and HelperPlatform.
class HelperTest : public TestSupport::EngineTest {};

TEST(HelperText, RoundUpNumbers) {
  struct Case {
    long long in, out;
  };
  // The small cases move in steps of 500 and go up from 300 past a step: 299 gives 0 but 300 gives
  // 500, 1234 is 234 past 1000 and drops back, 1850 is 350 past 1500 and rises to 2000. Floats
  // near 13000000000 lie 1024 apart, so that sum ends up as 12999999488.
  const Case cases[] = {
      {0, 0},           {299, 0},         {300, 500},           {800, 1000},          {999, 1000},
      {250, 0},         {1234, 1000},     {1500, 1500},         {1850, 2000},         {999999, 1000000},
      {4420000, 4500000}, {2500000000, 2500000000}, {12900000000, 12999999488},  // single-precision sum
      {-1500, -1000},   // truncation towards zero, no rounding for negatives
  };
  for (const Case& c : cases) EXPECT_EQ(Helper::RoundUpNumbers(c.in), c.out) << c.in;
}

TEST(HelperText, GetSentenceFromCamelCase) {
  // The rows fit a space put before each capital that a lower-case letter follows. That explains
  // the leading space before "Camera", and why "HTML" stays whole with the split falling before
  // the P of "Parser".
  const std::pair<const char*, const char*> cases[] = {
      {"CameraFollowMode", " Camera Follow Mode"},
      {"HTMLParser", "HTML Parser"},
      {"levelNumber", "level Number"},
      {"already lower case", "already lower case"},
      {"", ""},
  };
  for (auto& [in, out] : cases) EXPECT_EQ(Helper::GetSentenceFromCamelCase(in), out) << in;
}

TEST(HelperText, IsInLayerMaskTakesTheLayerModulo32) {
  EXPECT_TRUE(Helper::IsInLayerMask(1, 0b10));
  EXPECT_TRUE(Helper::IsInLayerMask(33, 0b10)) << "layer 33 tests bit 1";
  // Layer 32 wraps round to bit 0, which is clear in this mask.
  EXPECT_FALSE(Helper::IsInLayerMask(32, 0b10));
  // The highest layer falls on the sign bit of the signed mask, so a mask with only that bit set
  // is negative and must still match.
  EXPECT_TRUE(Helper::IsInLayerMask(31, static_cast<int32_t>(0x80000000u)));
}

TEST_F(HelperTest, DisplayChecksFollowTheScreen) {
  struct Case {
    Engine::RuntimePlatform platform;
    int w, h;
    float dpi;
    bool iphoneX, narrow, shortDisplay, bigTablet;
  };
  using P = Engine::RuntimePlatform;
  // Width over height decides what is narrow, and pixels over density give inches for the other
  // two size checks: 1280 / 320 = 4.0 counts as short, 1920 / 420 = 4.57 does not. With a density
  // of 0 there are no inches to compare, and both of those checks must answer false.
  const Case cases[] = {
      {P::Android, 1080, 1920, 420, false, false, false, false},  // 0.5625 wide, 4.57 in tall
      {P::Android, 1080, 2340, 420, false, true, false, false},   // 0.46 wide
      {P::Android, 720, 1280, 320, false, false, true, false},    // 4.0 in tall
      {P::Android, 1536, 2048, 264, false, false, false, true},   // 5.8 in wide
      {P::IPhonePlayer, 1125, 2436, 458, true, true, false, false},
      {P::Android, 1125, 2436, 458, false, true, false, false},   // that width elsewhere is no iPhone X
      {P::Android, 1080, 1920, 0, false, false, false, false},    // no density reported
  };
  for (const Case& c : cases) {
    // Platform and screen are both set before any helper is asked, because the iPhone X answer
    // needs both: the two 1125 x 2436 rows differ only in platform.
    Engine::Device::OverridePlatform(c.platform);
    Engine::Screen::Set(c.w, c.h, c.dpi);
    const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + " @" + std::to_string(c.dpi);
    EXPECT_EQ(Helper::IsIphoneX(), c.iphoneX) << at;
    EXPECT_EQ(Helper::IsNarrowDisplay(), c.narrow) << at;
    EXPECT_EQ(Helper::IsShortDisplay(), c.shortDisplay) << at;
    EXPECT_EQ(Helper::IsBigTablet(), c.bigTablet) << at;
  }
}

// Overrides no platform, unlike the display checks. The expected answers belong to the system the
// suite is built for and would change together with it.
TEST(HelperPlatform, BuildTimeChecksDescribeThisBuild) {
  // This suite runs on desktop Linux.
  EXPECT_TRUE(Helper::IsStandAloneLinux());
  EXPECT_TRUE(Helper::IsStandAlone());
  EXPECT_FALSE(Helper::IsAndroid());
  EXPECT_FALSE(Helper::IsTouchDevice());
  EXPECT_FALSE(Helper::IsMobilePlatform());
}

TEST_F(HelperTest, AndroidSdkLevelIsReadAndTheClassHandleGivenBack) {
  TestSupport::RecordingJavaBridge java(29);
  Engine::JavaBridge::SetCurrent(&java);
  EXPECT_EQ(Helper::GetAndroidSDKLevel(), 29);
  // The count of live handles shows that the class looked up for the read was released again.
  EXPECT_EQ(java.LiveCount("Build$VERSION"), 0);
  java.Fail("SDK_INT", "java.lang.NoSuchFieldError: SDK_INT");
  EXPECT_THROW(Helper::GetAndroidSDKLevel(), Engine::JavaError) << "the failure is passed on";
  EXPECT_EQ(java.LiveCount("Build$VERSION"), 0) << "released also when the read fails";
  // The release is the last call recorded, so it came after the failed read and before the
  // exception reached the test.
  EXPECT_EQ(java.calls.back(), "Release Build$VERSION");
}

TEST_F(HelperTest, SceneObjectPathsAndImmediateChildDeletion) {
  using Engine::GameObject;
  GameObject* root = GameObject::Create("Board");
  GameObject* row = GameObject::Create("Row", &root->GetTransform());
  GameObject* cell = GameObject::Create("Cell", &row->GetTransform());
  EXPECT_EQ(Helper::FullObjectPath(*cell), "Board/Row/Cell");
  EXPECT_EQ(Helper::FullObjectPath(*root), "Board");

  // These references turn false once their object is destroyed, so they can be tested after the
  // deletion. The raw pointers to the row and its cell must not be used from then on.
  Engine::Ref<GameObject> a = GameObject::Create("A", &root->GetTransform());
  Engine::Ref<GameObject> b = GameObject::Create("B", &root->GetTransform());
  Engine::Ref<GameObject> kept = row;
  Helper::DeleteAllChilds(root->GetTransform());
  EXPECT_EQ(root->GetTransform().ChildCount(), 0u) << "gone now, not at the end of the frame";
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_FALSE(kept);
  Helper::DeleteAllChilds(root->GetTransform());  // nothing left: no effect
}

TEST_F(HelperTest, ShuffleIsASeededPermutation) {
  std::vector<int> base(20);
  for (int i = 0; i < 20; ++i) base[static_cast<size_t>(i)] = i;
  // Seeds the shared generator right before shuffling, so equal seeds start from the same random
  // sequence. It works on a copy, which leaves the base list in order for the comparisons.
  auto shuffled = [&](uint64_t seed) {
    Engine::Random::InitState(seed);
    auto v = base;
    Helper::Shuffle(v);
    return v;
  };
  const auto a = shuffled(3);
  auto sorted = a;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, base) << "every element once";
  // A shuffle may in principle return the order it was given. The seeds are fixed, so this check
  // and the one for seed 4 give the same result on each run.
  EXPECT_NE(a, base);
  EXPECT_EQ(shuffled(3), a) << "the shared generator's seed fixes the order";
  EXPECT_NE(shuffled(4), a);
  std::vector<int> one = {5}, none;
  Helper::Shuffle(one);
  // An empty list has no last element to start from, and the call must simply return.
  Helper::Shuffle(none);
  EXPECT_EQ(one, std::vector<int>{5});
}

}  // namespace

namespace {

TEST_F(HelperTest, PauseTimeSlowsToAStopOnRealTimeThenCallsBack) {
  int called = 0;
  Helper::PauseTime(0.5f, [&] { ++called; });
  // The tween lowers the time scale and so has to run on real time. Measured in scaled time it
  // would slow itself down along with everything else.
  Frames(16);  // about half-way
  const float midway = Engine::Time::TimeScale();
  EXPECT_LT(midway, 1.0f);
  EXPECT_GT(midway, 0.0f) << "still slowing while time itself slows";
  EXPECT_EQ(called, 0);
  Frames(20);
  EXPECT_EQ(Engine::Time::TimeScale(), 0.0f);
  EXPECT_EQ(called, 1);
}

TEST_F(HelperTest, UnPauseTimeStopsTheSlowdownWithoutItsCallback) {
  int called = 0;
  Helper::PauseTime(0.5f, [&] { ++called; });
  Frames(10);
  Helper::UnPauseTime();
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
  // Sixty more frames would outlast the 0.5 s pause, so a tween still alive would have pulled the
  // scale down and raised the counter.
  Frames(60);
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f) << "the pause tween is gone";
  EXPECT_EQ(called, 0);
  Helper::UnPauseTime();  // nothing under way: just scale 1
  EXPECT_EQ(Engine::Time::TimeScale(), 1.0f);
}

}  // namespace

namespace {

TEST_F(HelperTest, NavPathLengthIsTheSumOfCornerDistancesOrZero) {
  EXPECT_EQ(Helper::GetNavPathLength({0, 0, 0}, {1, 0, 0}), 0.0f) << "no navigation mesh";
  Engine::NavMeshGeometry g;
  // The floor's top lies at height 0 and spans -5 to 5 both ways. The wall below fills z from -5
  // to 3, leaving a gap between z 3 and 5 as the only way across.
  g.AddBox({-5, -0.2f, -5}, {5, 0, 5});
  g.AddBox({-0.5f, 0, -5}, {0.5f, 2, 3});  // a wall to walk round
  g.AddBox({8, -0.2f, -1}, {10, 0, 1});    // an island out of reach
  ASSERT_TRUE(Engine::NavMesh::Build(g));
  EXPECT_NEAR(Helper::GetNavPathLength({-3, 0, 4}, {3, 0, 4}), 6.0f, 0.05f) << "past the wall's end, straight";
  const float around = Helper::GetNavPathLength({-3, 0, -2}, {3, 0, -2});
  // The lower bound is twice the straight line from the start to the wall's end at (-0.5, 3): the
  // square root of 2.5² + 5² is about 5.59, so about 11.18. The real path also has to cross the
  // wall's thickness.
  EXPECT_GT(around, 2 * glm::distance(glm::vec2(-3, -2), glm::vec2(-0.5f, 3.0f))) << "round the wall";
  // The floor ends at x = 5 and the island begins at 8. The target is on the mesh, but only part
  // of the way to it can be walked.
  EXPECT_EQ(Helper::GetNavPathLength({-3, 0, 0}, {9, 0, 0}), 0.0f) << "a partial path counts as none";
  EXPECT_EQ(Helper::GetNavPathLength({-3, 0, 0}, {40, 0, 0}), 0.0f) << "target off the mesh";
}

}  // namespace
