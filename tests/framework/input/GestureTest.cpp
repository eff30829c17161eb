// The swipe and tap recognisers fed with real touch phases and keys, frame by frame.
#include <optional>

#include "engine/platform/Platform.h"
#include "framework/input/SwipeEventListeners.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using Halvik::Utilities::SwipeEventListeners;
using Halvik::Utilities::TapEventListeners;
using Dir = SwipeEventListeners::Direction;

namespace {

// Feeds pointer and key input to the swipe and tap recognisers and compares the events they raise
// with lists of expected ones. The fixture's Recogniser subscribes to a new component, and its
// callbacks fill swipes_, started_ and ended_. Down, Move and Up each feed one phase and run a
// frame, so the recogniser sees the phases in separate frames. Tests that need two phases inside
// one frame call Input directly. A Swipe holds where the gesture began, not where it ended, with
// its direction.
struct Swipe {
  glm::vec2 start;
  Dir dir;
  bool operator==(const Swipe&) const = default;
};

class GestureTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::Set(1080, 1920, 160);
  }
  // At the fixture's 160 dpi the default 0.5 inch is 80 px, the limit the drags below are measured
  // against. The subscriptions go into subs_ so that they last beyond this call.
  SwipeEventListeners* Recogniser(bool fingerUp, float minInches = 0.5f) {
    auto* s = GameObject::Create("Swipes")->AddComponent<SwipeEventListeners>();
    s->m_FingerUpRequired = fingerUp;
    s->m_DistanceMin = minInches;
    subs_.push_back(s->SwipeEvent.Subscribe([this](glm::vec2 p, Dir d) { swipes_.push_back({p, d}); }));
    subs_.push_back(s->TouchStartedEvent.Subscribe([this](glm::vec2) { ++started_; }));
    subs_.push_back(s->TouchEndedEvent.Subscribe([this](glm::vec2) { ++ended_; }));
    return s;
  }
  static void Down(int f, glm::vec2 p) {
    Input::FeedPointerDown(f, p);
    Frames(1);
  }
  static void Move(int f, glm::vec2 p) {
    Input::FeedPointerMove(f, p);
    Frames(1);
  }
  static void Up(int f, glm::vec2 p) {
    Input::FeedPointerUp(f, p);
    Frames(1);
  }
  std::vector<Swipe> swipes_;
  int started_ = 0, ended_ = 0;
  std::vector<Subscription> subs_;
};

// One finger down, one move, lifted where it moved to (160 dpi, 0.5 inch = 80 px).
TEST_F(GestureTest, ADragBecomesASwipeInItsMainDirectionOnceLongerThanTheMinimum) {
  // The length is that of the whole vector, while the larger axis picks the direction. {-121, 120}
  // goes left by a single pixel, and {40, -60} is about 72 px long, under the 80 px minimum.
  const struct {
    glm::vec2 delta;
    std::optional<Dir> dir;
  } cases[] = {
      {{120, 120}, Dir::Up},     // a diagonal tie goes vertical
      {{-121, 120}, Dir::Left},
      {{-120, -120}, Dir::Down},
      {{0, -100}, Dir::Down},
      {{81, 0}, Dir::Right},
      {{80, 0}, std::nullopt},   // exactly the minimum is not longer than it
      {{40, -60}, std::nullopt},
  };
  SwipeEventListeners* s = Recogniser(/*fingerUp=*/true);
  const glm::vec2 from(500, 700);
  // Each case uses a new finger id, so no case continues the touch of the one before.
  int finger = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delta.x << "," << c.delta.y);
    swipes_.clear();
    Down(finger, from);
    Move(finger, from + c.delta);
    EXPECT_TRUE(swipes_.empty()) << "nothing while the finger moves";
    EXPECT_EQ(s->CurrentTouchPos(), from + c.delta);
    Up(finger, from + c.delta);
    Frames(1);
    if (c.dir) {
      EXPECT_EQ(swipes_, (std::vector<Swipe>{{from, *c.dir}}));
    } else {
      EXPECT_TRUE(swipes_.empty());
    }
    ++finger;
  }
  // Seven cases, seven starts and ends: drags too short to be a swipe still raise both touch
  // events.
  EXPECT_EQ(started_, 7);
  EXPECT_EQ(ended_, 7);
}

TEST_F(GestureTest, WithoutFingerUpEachSwipeRearmsTheDragFromWhereItFired) {
  Recogniser(/*fingerUp=*/false);
  Down(1, {300, 100});
  // 90 px from the press at y 100 fires the first swipe and moves the start to y 190. The next 90
  // px fire the second and move it to y 280, which leaves the last move 70 px, short of 80.
  Move(1, {300, 190});
  Move(1, {300, 280});
  Move(1, {300, 350});  // 70 px since the last swipe
  Up(1, {300, 350});
  EXPECT_EQ(swipes_, (std::vector<Swipe>{{{300, 100}, Dir::Up}, {{300, 190}, Dir::Up}}));
}

TEST_F(GestureTest, WithATimeoutASwipeMustEndInTimeFromTheTouchDown) {
  const struct {
    double heldFor;
    bool swipes;
  } cases[] = {{0.25, true}, {0.29, true}, {0.31, false}, {0.5, false}};  // (exactly 0.3 is at float precision)
  SwipeEventListeners* s = Recogniser(/*fingerUp=*/true);
  s->m_UseTimeout = true;
  s->m_Timeout = 0.3f;
  int finger = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heldFor);
    swipes_.clear();
    Down(finger, {100, 100});
    // The lift is fed before the long frame, so it is handled when heldFor seconds have passed
    // since the press. At 200 px the drag is well past the minimum, which leaves the time as the
    // one thing that can refuse it.
    Input::FeedPointerUp(finger, {100, 300});
    Frames(1, c.heldFor);
    EXPECT_EQ(swipes_.size(), c.swipes ? 1u : 0u);
    Frames(1);
    ++finger;
  }
}

TEST_F(GestureTest, KeysSwipeOncePerFrameByPriorityFromTheLastTouchesStart) {
  Recogniser(/*fingerUp=*/true);
  Input::FeedKey(Key::D, true);
  // Two keys go down in the same frame but one swipe comes out: up wins over right here, and down
  // wins over left further on.
  Input::FeedKey(Key::W, true);
  Frames(1);
  EXPECT_EQ(swipes_, (std::vector<Swipe>{{{0, 0}, Dir::Up}})) << "no touch yet: the zero vector";
  Input::FeedKey(Key::D, false);
  Input::FeedKey(Key::W, false);
  Down(1, {40, 60});
  // Lifted 5 px from the press, too short for a swipe. The different end point shows that key
  // swipes report the press at {40, 60}, not the lift.
  Up(1, {45, 62});
  swipes_.clear();
  Input::FeedKey(Key::Left, true);
  Input::FeedKey(Key::Down, true);
  Frames(1);
  EXPECT_EQ(swipes_, (std::vector<Swipe>{{{40, 60}, Dir::Down}}));
  Frames(1);
  EXPECT_EQ(swipes_.size(), 1u) << "held keys do not repeat";
}

TEST_F(GestureTest, ASecondFingerRestartsTheGestureAndOnlyTheLastLiftEndsIt) {
  Recogniser(/*fingerUp=*/true);
  Down(1, {100, 100});
  // The second press becomes the new start of the gesture, so the swipe below is measured from
  // {600, 600}, though the touch sequence is still the first one.
  Down(2, {600, 600});
  EXPECT_EQ(started_, 1) << "one sequence, one start";
  Move(2, {600, 800});
  Up(2, {600, 800});
  EXPECT_EQ(swipes_, (std::vector<Swipe>{{{600, 600}, Dir::Up}}));
  EXPECT_EQ(ended_, 0) << "the first finger still touches";
  Up(1, {100, 100});
  EXPECT_EQ(ended_, 1);
  Frames(1);
  Down(3, {10, 10});
  EXPECT_EQ(started_, 2) << "a new sequence once no finger was left";
}

// A fast click or tap: press and release arrive between the same two frames.
// It is a tap where it happened, never a swipe measured from an earlier drag.
TEST_F(GestureTest, APressAndReleaseWithinOneFrameIsATapNeverASwipe) {
  for (const bool fingerUp : {true, false}) {
    SCOPED_TRACE(fingerUp ? "finger up required" : "swipes while moving");
    // Each pass begins from reset engine state, so the screen and its density have to be set again
    // before a recogniser is made.
    Statics::ResetAll();
    Screen::Set(1080, 1920, 160);
    swipes_.clear();
    subs_.clear();
    Recogniser(fingerUp);
    auto* tap = GameObject::Create("Taps")->AddComponent<TapEventListeners>();
    std::vector<glm::vec2> taps;
    subs_.push_back(tap->TapEvent.Subscribe([&](glm::vec2 p) { taps.push_back(p); }));
    Down(1, {100, 100});
    Move(1, {100, 400});
    Up(1, {100, 400});
    Frames(1);
    ASSERT_EQ(swipes_.size(), 1u) << "the drag";
    const auto drag = swipes_;
    // No frame runs between press and release. The point lies far more than 80 px from the drag's
    // start and end, so a start left over from the drag would show up as a second swipe.
    Input::FeedPointerDown(1, {700, 1500});
    Input::FeedPointerUp(1, {700, 1500});
    Frames(3);
    EXPECT_EQ(swipes_, drag) << "no swipe from where the drag began";
    EXPECT_EQ(taps, (std::vector<glm::vec2>{{700, 1500}}));
  }
}

// A gesture is measured only against its own touch's press. The first finger,
// left down after a second one restarted the gesture and lifted, has none.
TEST_F(GestureTest, AFingerWhoseGestureWasTakenOverRaisesNoSwipeOfItsOwn) {
  Recogniser(/*fingerUp=*/false);
  Down(1, {100, 100});
  Down(2, {600, 600});
  Up(2, {600, 600});
  // This move and the next are 200 and 300 px long, and either would fire in this mode if the
  // first finger still had a start to measure from.
  Move(1, {100, 300});
  Move(1, {100, 600});
  Up(1, {100, 600});
  EXPECT_TRUE(swipes_.empty());
  EXPECT_EQ(ended_, 1);
}

TEST_F(GestureTest, AScreenWithoutADensityUsesTheFallbackInsteadOfDividingByZero) {
  Screen::Set(1080, 1920, 0);
  ASSERT_EQ(Halvik::Utilities::EffectiveDpi(), Halvik::Utilities::kFallbackDpi);
  Recogniser(/*fingerUp=*/true);
  // The minimum in pixels at the fallback density. One lift falls a pixel short of it and the
  // other a pixel beyond, so just the second may fire.
  const float minPx = 0.5f * Halvik::Utilities::kFallbackDpi;
  Down(1, {0, 0});
  Up(1, {minPx - 1, 0});
  Down(2, {0, 0});
  Up(2, {minPx + 1, 0});
  EXPECT_EQ(swipes_, (std::vector<Swipe>{{{0, 0}, Dir::Right}}));
}

TEST_F(GestureTest, ATapIsShortStillAndEndedNotCanceled) {
  auto* tap = GameObject::Create("Taps")->AddComponent<TapEventListeners>();
  tap->m_Timeout = 0.25f;
  tap->m_DistanceLimit = 0.1f;  // 16 px at 160 dpi
  std::vector<glm::vec2> taps;
  auto sub = tap->TapEvent.Subscribe([&](glm::vec2 p) { taps.push_back(p); });
  // A 5 px slip stays within the 16 px limit and counts as a tap, reported at the lift position
  // {55, 50} and not at the press.
  Down(1, {50, 50});
  Up(1, {55, 50});
  Down(2, {50, 50});
  Up(2, {70, 50});  // moved 20 px
  Down(3, {50, 50});
  Frames(20);       // held a third of a second
  Up(3, {50, 50});
  Down(4, {50, 50});
  // The press is short and still, so the cancellation alone keeps it from becoming a tap.
  Input::CancelAllPointers();
  Frames(1);
  Frames(1);
  EXPECT_EQ(taps, (std::vector<glm::vec2>{{55, 50}}));
}

}  // namespace
