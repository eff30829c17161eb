/*
 * Drives tweens one frame at a time and checks their values, callback counts and lifetimes. Tweens
 * advance in a phase of their own within each frame, in the order they were made, after tasks have
 * run. Many expectations rest on that order: who sees whose write, who is still alive when another
 * callback kills it, and in which frame a waiter resumes. Durations are mostly 0.1 s, which is 6
 * frames, so 3 frames bring a linear tween to its half. Tests that loop over cases call SetUp
 * again to start each one from a fresh engine.
 */
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "tests/engine/tween/TweenFixture.h"

namespace TweenTests {
namespace {

using namespace Engine;

// How a component uses the library: a slide whose passes are read from its
// elapsed fraction, with an arrival step on completion.
class Slider : public Component {
 public:
  void Go(glm::vec3 to, float seconds) {
    // The callbacks read slide_, which is assigned only once the whole chain has been evaluated.
    // That works because they first run in a later tween phase, not while the tween is being
    // configured.
    slide_ = Tweens::Move(GetTransform(), to, seconds)
                 .SetEase(Ease::Linear)
                 .OnUpdate([this] { fractions.push_back(slide_.ElapsedPercentage()); })
                 .OnComplete([this] { arrivedAtFraction = fractions.empty() ? -1.0f : fractions.back(); });
  }
  Tween slide_;
  std::vector<float> fractions;
  float arrivedAtFraction = 0.0f;
};

TEST_F(TweenTest, UsageSlideReportsItsFractionAndLandsExactly) {
  GameObject* o = GameObject::Create("Player");
  o->GetTransform().SetPosition({1, 0, 0});
  auto* s = o->AddComponent<Slider>();
  s->Go({1, 0, 3}, 0.1f);  // 6 frames
  Frames(3);
  EXPECT_NEAR(o->GetTransform().Position().z, 1.5f, 1e-4f);
  EXPECT_TRUE(s->slide_.IsPlaying());
  Frames(3);
  EXPECT_EQ(o->GetTransform().Position(), glm::vec3(1, 0, 3)) << "the end value is exact";
  ASSERT_EQ(s->fractions.size(), 6u);
  // Updates report the state after the step: the first gives 1/6 and not 0, the sixth gives 1.
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(s->fractions[i], static_cast<float>(i + 1) / 6.0f, 1e-5f);
  EXPECT_EQ(s->arrivedAtFraction, 1.0f) << "the last update, at fraction 1, runs before completion";
  EXPECT_FALSE(s->slide_.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

// A tween made during a frame first counts in the next frame's tween phase,
// whether it was made in Update or inside another tween's callback.
class StartsInUpdate : public Component {
 public:
  void Update() override {
    // Update runs each frame; the flag keeps it from making a new tween every time.
    if (made) return;
    made = true;
    Tweens::To([this] { return v; }, [this](float x) { v = x; }, 1.0f, 0.1f);
  }
  bool made = false;
  float v = 0.0f;
};

TEST_F(TweenTest, ATweenCreatedDuringAFrameStartsCountingInTheNextTweenPhase) {
  auto* c = GameObject::Create("Maker")->AddComponent<StartsInUpdate>();
  Frames(1);
  ASSERT_TRUE(c->made);
  EXPECT_EQ(c->v, 0.0f) << "not advanced in the frame that made it";
  Frames(1);
  EXPECT_NEAR(c->v, 1.0f / 6.0f, 1e-5f);

  Value a, b;
  // The call is due at once and runs in the next tween phase, ahead of the tween on a. That tween
  // existed before the phase and moves in it, while b's is born during the phase and has to wait.
  Tweens::DelayedCall(0.0f, [&] { Tweens::To(b.Get(), b.Set(), 1.0f, 0.1f); });
  Tweens::To(a.Get(), a.Set(), 1.0f, 0.1f);
  Frames(1);
  EXPECT_NEAR(a.v, 1.0f / 6.0f, 1e-5f);
  EXPECT_EQ(b.v, 0.0f) << "made inside this phase's callback";
  Frames(1);
  EXPECT_NEAR(b.v, 1.0f / 6.0f, 1e-5f);
}

// Delay 0.5 s plus 0.5 s under time scale 0.1: real-time tweens finish after
// 60 frames, scaled ones after 600.
TEST_F(TweenTest, DelayAndDurationOnScaledVersusUnscaledTime) {
  struct Case {
    bool unscaled, delayedCall;
    int startFrame, endFrame;
  };
  // Under scale 0.1 a frame counts a tenth, so half a second takes 300 frames instead of 30. The
  // delayed calls have no separate start, and their startFrame of 0 is not checked.
  for (const Case& c : {Case{true, false, 30, 60}, Case{false, false, 300, 600}, Case{true, true, 0, 60},
                        Case{false, true, 0, 600}}) {
    SetUp();
    // Has to follow SetUp, whose engine reset would otherwise come after it.
    Time::SetTimeScale(0.1f);
    int frame = 0, startedAt = 0, endedAt = 0;
    Value v;
    Tween t = c.delayedCall ? Tweens::DelayedCall(1.0f, [&] { endedAt = frame; }, c.unscaled)
                            : Tweens::To(v.Get(), v.Set(), 1.0f, 0.5f)
                                  .SetDelay(0.5f)
                                  .SetUnscaledTime(c.unscaled)
                                  .OnStart([&] { startedAt = frame; })
                                  .OnComplete([&] { endedAt = frame; });
    // The cap lets a tween that never ends fail the checks below instead of hanging the test. The
    // counter goes up before the frame runs, so callbacks see the number of the frame they are in,
    // counted from 1.
    while (t.IsActive() && frame < 1000) {
      ++frame;
      Frames(1);
    }
    const std::string label = std::string(c.unscaled ? "unscaled" : "scaled") + (c.delayedCall ? " call" : " tween");
    EXPECT_EQ(endedAt, c.endFrame) << label;
    if (!c.delayedCall) {
      EXPECT_EQ(startedAt, c.startFrame) << label << ": starts when the delay is over";
      EXPECT_EQ(v.v, 1.0f) << label;
    }
  }
}

TEST_F(TweenTest, LoopsRestartIncrementalAndYoyo) {
  struct Case {
    LoopType type;
    float afterOneAndAHalf, atEnd;
  };
  // After nine frames the second cycle is half done. Restart is at 0.5, Incremental at 1 + 0.5,
  // and Yoyo, running back from 1, at 0.5; its third pass goes forward again and ends at 1.
  for (const Case& c : {Case{LoopType::Restart, 0.5f, 1.0f}, Case{LoopType::Incremental, 1.5f, 3.0f},
                        Case{LoopType::Yoyo, 0.5f, 1.0f}}) {
    SetUp();
    Value v;
    int completions = 0;
    Tween t = Tweens::To(v.Get(), v.Set(), 1.0f, 0.1f).SetLoops(3, c.type).OnComplete([&] { ++completions; });
    Frames(9);
    EXPECT_NEAR(v.v, c.afterOneAndAHalf, 1e-4f) << static_cast<int>(c.type);
    EXPECT_EQ(t.CompletedLoops(), 1);
    // The whole run has done 9 of 18 frames and the current cycle 3 of 6, so both readings are one
    // half.
    EXPECT_NEAR(t.ElapsedPercentage(), 0.5f, 1e-4f);
    EXPECT_NEAR(t.ElapsedPercentage(false), 0.5f, 1e-4f);
    Frames(9);
    EXPECT_NEAR(v.v, c.atEnd, 1e-5f) << static_cast<int>(c.type);
    EXPECT_EQ(completions, 1) << "completion comes once, after the last cycle";
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  Value v;
  bool completed = false;
  Tween t = Tweens::To(v.Get(), v.Set(), 1.0f, 0.1f).SetLoops(-1, LoopType::Incremental).OnComplete([&] {
    completed = true;
  });
  Frames(600);
  EXPECT_TRUE(t.IsPlaying());
  EXPECT_FALSE(completed);
  // 600 frames are 100 cycles of 6 frames, each adding 1. The tolerance is wider here because the
  // value is a hundred times larger.
  EXPECT_NEAR(v.v, 100.0f, 1e-2f) << "10 s of 0.1 s cycles, each continuing the last";
  EXPECT_EQ(t.Duration(), std::numeric_limits<float>::infinity());
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
  struct Case {
    bool complete;
    int loops;
    float delay;
    float value;
    int starts, updates, completions;
  };
  // Killed after 3 of 6 frames (or inside the delay).
  for (const Case& c : {Case{false, 1, 0.0f, 0.5f, 1, 3, 0}, Case{true, 1, 0.0f, 1.0f, 1, 4, 1},
                        Case{true, 3, 0.0f, 3.0f, 1, 4, 1}, Case{true, 1, 1.0f, 1.0f, 1, 1, 1},
                        Case{false, 1, 1.0f, 0.0f, 0, 0, 0}}) {
    SetUp();
    Value v;
    int starts = 0, updates = 0, completions = 0;
    Tween t = Tweens::To(v.Get(), v.Set(), 1.0f, 0.1f)
                  .SetLoops(c.loops, LoopType::Incremental)
                  .SetDelay(c.delay)
                  .OnStart([&] { ++starts; })
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { ++completions; });
    Frames(3);
    t.Kill(c.complete);
    // Runs on well past the natural end, so a callback arriving after the kill would show up in
    // the counts.
    Frames(10);
    const std::string label = std::string(c.complete ? "complete" : "plain") + " loops " + std::to_string(c.loops) +
                              " delay " + std::to_string(c.delay);
    EXPECT_NEAR(v.v, c.value, 1e-5f) << label;
    EXPECT_EQ(starts, c.starts) << label;
    EXPECT_EQ(updates, c.updates) << label;
    EXPECT_EQ(completions, c.completions) << label;
    EXPECT_FALSE(t.IsActive()) << label;
  }
}

TEST_F(TweenTest, KillByTargetByIdAndAll) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  Value v;
  int material = 0;
  int completions = 0;
  auto count = [&] { ++completions; };
  Tweens::Move(a->GetTransform(), {1, 0, 0}, 1.0f).OnComplete(count);
  Tweens::Scale(a->GetTransform(), 2.0f, 1.0f).OnComplete(count);
  Tweens::Move(b->GetTransform(), {1, 0, 0}, 1.0f).OnComplete(count);
  // The address of a local serves as the id. It is only a key to find the tween by, unrelated to
  // what the tween changes.
  Tweens::To(v.Get(), v.Set(), 1.0f, 1.0f).SetId(&material).OnComplete(count);
  Tweens::DelayedCall(1.0f, count).SetTarget(b);
  Frames(1);
  // Both tweens of a's transform end here, and their completions run inside the call, as the count
  // shows before another frame has passed.
  EXPECT_EQ(Tweens::KillTarget(&a->GetTransform(), true), 2);
  EXPECT_EQ(a->GetTransform().Position(), glm::vec3(1, 0, 0)) << "completed: at the end";
  EXPECT_EQ(a->GetTransform().LocalScale(), glm::vec3(2.0f));
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(Tweens::KillId(&material), 1);
  // One frame of a one-second tween from 0 to 1.
  EXPECT_NEAR(v.v, 1.0f / 60.0f, 1e-5f) << "killed without completing: where it was";
  // Killing by object also reaches tweens aimed at its transform. The count of completions stays
  // at 2, since this kill does not complete them.
  EXPECT_EQ(Tweens::KillTarget(b), 2) << "the move of b's transform and the call tied to b";
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
  Frames(100);
  EXPECT_EQ(completions, 2);

  Tweens::Move(a->GetTransform(), {5, 0, 0}, 1.0f).OnComplete(count);
  Tweens::DelayedCall(1.0f, count);
  EXPECT_EQ(Tweens::KillAll(true), 2);
  EXPECT_EQ(completions, 4);
  Tweens::DelayedCall(1.0f, count);
  // Made just before, the call is still waiting when the reset drops it. Its completion must not
  // run, so the count stays at 4.
  Statics::ResetAll();
  EXPECT_EQ(Tweens::ActiveCount(), 0u) << "the engine reset kills every tween";
  Frames(100);
  EXPECT_EQ(completions, 4) << "without calling back";
}

TEST_F(TweenTest, ADestroyedTargetKillsItsTweensWithoutTouchingIt) {
  GameObject* doomed = GameObject::Create("Doomed");
  auto* probe = doomed->AddComponent<Slider>();
  int calls = 0;
  Tweens::Move(doomed->GetTransform(), {0, 0, 5}, 1.0f).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
  // A generic tween that captures the raw component: its target keeps the setter safe.
  Tweens::To([probe] { return probe->arrivedAtFraction; }, [probe](float x) { probe->arrivedAtFraction = x; }, 1.0f,
             1.0f)
      .SetTarget(probe)
      .OnUpdate([&] { ++calls; });
  Frames(10);
  // Two tweens with one update each over 10 frames; neither completes before 60.
  EXPECT_EQ(calls, 20);

  // Destroyed mid-phase by a tween's update: the two above already ran this
  // frame, the one made after the killer must not touch the freed object.
  Value v;
  Tweens::To(v.Get(), v.Set(), 1.0f, 1.0f).OnUpdate([&] {
    // This update goes on running for the rest of its second, so the check and the reset to null
    // make sure the object is destroyed just once.
    if (doomed) GameObject::DestroyImmediate(doomed);
    doomed = nullptr;
  });
  // Made after the killer, so its turn in the phase comes when its target is already gone. Its
  // start callback would raise the count to 23.
  Tween late = Tweens::LocalMoveX(doomed->GetTransform(), 3.0f, 1.0f).OnStart([&] { ++calls; });
  Frames(1);
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(calls, 22);
  EXPECT_FALSE(late.IsActive());
  // With the frame before, 61 frames outlast the killer's own second, so nothing is left active.
  Frames(60);
  EXPECT_EQ(calls, 22) << "no callback after the target died";
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(TweenTest, TweenKilledFromInsideAnotherTweensCallback) {
  Value a, b, c;
  int bCalls = 0, aCompletions = 0;
  Value d;
  // Declared ahead of ta's callbacks, which hold tb, like ta itself, by reference. The creation
  // order a, b, d, c decides who is reached first in each phase.
  Tween tb;
  Tween ta = Tweens::To(a.Get(), a.Set(), 1.0f, 0.1f);
  tb = Tweens::To(b.Get(), b.Set(), 1.0f, 0.1f).OnUpdate([&] { ++bCalls; }).OnComplete([&] { ++bCalls; });
  Tween td = Tweens::To(d.Get(), d.Set(), 1.0f, 0.1f);
  Tween tc = Tweens::To(c.Get(), c.Set(), 1.0f, 0.1f);
  // a kills the later b in its second update, and itself in its third.
  ta.OnUpdate([&] {
      // The fraction grows by 1/6 per frame: 0.33 in the second update passes 0.3, and 0.5 in the
      // third passes 0.45. b comes after a, so it is stopped before its own second update.
      if (ta.ElapsedPercentage() > 0.3f) tb.Kill();
      if (ta.ElapsedPercentage() > 0.45f) ta.Kill();
    })
      .OnComplete([&] { ++aCompletions; });
  Frames(1);
  // c completes d, which already ran this frame.
  tc.OnUpdate([&] { td.Kill(true); });
  Frames(5);
  EXPECT_EQ(bCalls, 1) << "b updated in the first frame only";
  EXPECT_NEAR(b.v, 1.0f / 6.0f, 1e-5f);
  EXPECT_NEAR(a.v, 0.5f, 1e-5f) << "a stopped in its own third update";
  EXPECT_EQ(aCompletions, 0);
  EXPECT_EQ(d.v, 1.0f);
  EXPECT_EQ(c.v, 1.0f) << "the rest of the frame went on";
}

TEST_F(TweenTest, StaleHandlesAreHarmless) {
  Value v;
  Tween old = Tweens::To(v.Get(), v.Set(), 1.0f, 0.05f);
  Frames(3);
  ASSERT_FALSE(old.IsActive());
  Tween fresh = Tweens::To(v.Get(), v.Set(), 2.0f, 1.0f);
  // Both handles carry the same slot index, so the index alone cannot tell them apart. The calls
  // below would hit the new tween if the old handle were still accepted.
  EXPECT_EQ(fresh.Id().index, old.Id().index) << "the pool reuses the slot";
  old.Kill();
  old.Pause();
  old.SetLoops(5).SetDelay(3.0f).OnComplete([] { FAIL() << "stale handles configure nothing"; });
  EXPECT_TRUE(fresh.IsPlaying());
  EXPECT_EQ(old.ElapsedPercentage(), 0.0f);
  EXPECT_FALSE(Tween().IsActive());
  Tween().Kill(true);
  // The full second of the fresh tween. It ends on time at 2, which shows that the stale SetDelay
  // and Pause did not reach it.
  Frames(60);
  EXPECT_EQ(v.v, 2.0f);
}

TEST_F(TweenTest, PauseStopsTheClock) {
  Value v;
  Tween t = Tweens::To(v.Get(), v.Set(), 1.0f, 0.1f);
  Frames(3);
  t.Pause();
  EXPECT_FALSE(t.IsPlaying());
  Frames(30);
  EXPECT_NEAR(v.v, 0.5f, 1e-5f);
  t.Play();
  // Three frames before the pause and three after it make up the 6; the 30 in between do not
  // count.
  Frames(3);
  EXPECT_EQ(v.v, 1.0f);
}

TEST_F(TweenTest, StartValuesAreReadWhenTheDelayEnds) {
  GameObject* o = GameObject::Create("Key");
  Tween shrink = Tweens::Scale(o->GetTransform(), 0.0f, 0.1f).SetDelay(0.1f);
  Value v{2.0f};
  Tweens::To(v.Get(), v.Set(), 10.0f, 0.1f).SetDelay(0.1f);
  Frames(3);
  o->GetTransform().SetLocalScale(glm::vec3(4.0f));
  v.v = 6.0f;
  // Nine frames in all: 6 of delay and 3 of 6 running. The scale goes from 4 to 0 and is at 2, the
  // value from 6 to 10 and is at 8. Had 2 been read as the start when the tween was made, the
  // value would be 6.
  Frames(6);  // delay over, then half of the run
  EXPECT_NEAR(o->GetTransform().LocalScale().x, 2.0f, 1e-4f);
  EXPECT_NEAR(v.v, 8.0f, 1e-4f);
  EXPECT_TRUE(shrink.IsActive());
}

TEST_F(TweenTest, AxisTweensTouchOnlyTheirAxisAndRunInCreationOrder) {
  // A key flies to a door while an arc sets its height on top of the flight.
  GameObject* key = GameObject::Create("Key");
  const AnimationCurve hop{{0.0f, 0.0f, 0.0f, 4.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -4.0f, 0.0f}};
  Tweens::Move(key->GetTransform(), {3, 0, 6}, 0.2f);
  // With SetRelative the end value 2 becomes a height to add, and the curve scales it: a quarter
  // of the way gives 2 * 0.75 = 1.5, the middle 2. The curve ends at 0, so the key lands at its
  // starting height.
  Tweens::LocalMoveY(key->GetTransform(), 2.0f, 0.2f).SetRelative().SetEase(hop);
  std::vector<glm::vec3> path;
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    path.push_back(key->GetTransform().Position());
  }
  for (size_t i = 0; i < path.size(); ++i) {
    // The first entry was taken after one frame, so it belongs to 1/12 and not to 0.
    const float f = static_cast<float>(i + 1) / 12.0f;
    EXPECT_NEAR(path[i].x, 3.0f * f, 1e-4f);
    EXPECT_NEAR(path[i].z, 6.0f * f, 1e-4f);
    // The arc writes after the flight, so its height wins.
    EXPECT_NEAR(path[i].y, 2.0f * hop.Evaluate(f), 1e-4f) << "frame " << i;
  }
  EXPECT_NEAR(path.back().y, 0.0f, 1e-5f);

  Tweens::MoveZ(key->GetTransform(), -6.0f, 0.1f);
  Tweens::LocalMoveX(key->GetTransform(), 1.0f, 0.1f);
  Frames(6);
  // An exact match for both: had either tween written the whole position, it would have undone the
  // other's axis. The key has no parent, so local and world positions agree.
  EXPECT_EQ(key->GetTransform().Position(), glm::vec3(1.0f, 0.0f, -6.0f));
}

// Compares rotations by where they send the x axis. Two quaternions of opposite sign are the same
// rotation, so comparing their components could fail without cause.
glm::vec3 Turned(const Transform& t) { return t.LocalRotation() * glm::vec3(1, 0, 0); }

TEST_F(TweenTest, RotationShortestBeyond360AndAdded) {
  GameObject* o = GameObject::Create("Hammer");
  // 270 degrees about z: the shortest way is -90.
  Tweens::LocalRotate(o->GetTransform(), {0, 0, 270}, 0.1f);
  Frames(3);
  const float h = std::sqrt(0.5f);
  // Half of -90 is -45 degrees, which sends x to (cos 45, -sin 45). The long way would be at 135
  // degrees here and point to the opposite side.
  EXPECT_NEAR(glm::distance(Turned(o->GetTransform()), glm::vec3(h, -h, 0)), 0.0f, 1e-4f);
  Frames(3);

  // The long way, as written: through 135 at the half.
  o->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  Tweens::LocalRotate(o->GetTransform(), {0, 0, 270}, 0.1f, RotateMode::Beyond360);
  Frames(3);
  EXPECT_NEAR(glm::distance(Turned(o->GetTransform()), glm::vec3(-h, h, 0)), 0.0f, 1e-4f);
  Frames(3);
  EXPECT_NEAR(glm::distance(Turned(o->GetTransform()), glm::vec3(0, -1, 0)), 0.0f, 1e-4f);

  // A saw blade: one turn per cycle about its own x, each cycle continuing.
  GameObject* blade = GameObject::Create("Blade");
  blade->GetTransform().SetLocalEulerAngles({0, 90, 0});  // its own x is world -z
  Tween spin = Tweens::LocalRotate(blade->GetTransform(), {360, 0, 0}, 0.4f, RotateMode::Add)
                   .SetLoops(-1, LoopType::Incremental);
  const glm::vec3 up(0, 1, 0);
  // 30 frames are 0.5 s, and 0.5 / 0.4 = 1.25. The full turn cancels out and 90 degrees remain.
  Frames(30);  // 1.25 turns
  const glm::vec3 now = blade->GetTransform().LocalRotation() * up;
  // The added quarter turn stands to the right of the blade's own rotation, so it is applied about
  // the blade's x axis. Swapping the factors would turn it about the parent's x axis instead.
  const glm::vec3 quarter = EulerToQuat({0, 90, 0}) * (EulerToQuat({90, 0, 0}) * up);
  EXPECT_NEAR(glm::distance(now, quarter), 0.0f, 1e-3f);
  EXPECT_TRUE(spin.IsPlaying());

  // World rotation towards a facing, as a victory turn does.
  GameObject* rig = GameObject::Create("Rig", &o->GetTransform());
  Tweens::Rotate(rig->GetTransform(), {0, 180, 0}, 0.1f);
  Frames(6);
  EXPECT_NEAR(glm::distance(rig->GetTransform().Rotation() * glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)), 0.0f, 1e-4f);
}

TEST_F(TweenTest, PlainValuesOfEachType) {
  int number = 0;
  glm::vec2 size(10, 20);
  glm::vec4 colour(1, 0, 0, 1);
  std::vector<int> shown;
  Tweens::Value(0, 10, 0.1f, [&](int n) { shown.push_back(number = n); });
  Tweens::To([&] { return size; }, [&](glm::vec2 s) { size = s; }, glm::vec2(30, 40), 0.1f);
  Tweens::To([&] { return colour; }, [&](const glm::vec4& c) { colour = c; }, glm::vec4(0, 0, 1, 0), 0.1f)
      .SetEase(Ease::InQuad);
  Frames(3);
  EXPECT_EQ(number, 5);
  EXPECT_NEAR(size.x, 20.0f, 1e-4f);
  // Alpha falls from 1 to 0, and the eased fraction at the half is 0.5 * 0.5 = 0.25, which leaves
  // 0.75.
  EXPECT_NEAR(colour.a, 0.75f, 1e-4f) << "InQuad at the half";
  Frames(3);
  // The raw values are 1.67, 3.33, 5, 6.67, 8.33 and 10. Cutting off the fraction would give 1 and
  // 6 where 2 and 7 stand.
  EXPECT_EQ(shown, (std::vector<int>{2, 3, 5, 7, 8, 10})) << "rounded to the nearest integer";
  EXPECT_EQ(size, glm::vec2(30, 40));
  EXPECT_EQ(colour, glm::vec4(0, 0, 1, 0));

  float byHalf = 1.0f;
  Tweens::To([&] { return byHalf; }, [&](float x) { byHalf = x; }, 0.5f, 0.1f).SetRelative();
  Frames(6);
  // Relative, so 0.5 is added to the 1 read at the start instead of being the end value.
  EXPECT_EQ(byHalf, 1.5f);
}

TEST_F(TweenTest, DefaultEaseIsSetInOnePlace) {
  // The fixture has already set Linear as the default, so a reset is needed to see the built-in
  // one.
  Statics::ResetAll();
  EXPECT_EQ(Tweens::DefaultEase(), kDefaultEase);
  Tweens::SetDefaultEase(Ease::InCubic);
  Value v;
  Tweens::To(v.Get(), v.Set(), 1.0f, 0.1f);
  // The reset also restarted the clock, and the first frame after it is at time zero. It moves the
  // tween by nothing, so the three frames below bring it to the half, where InCubic gives 0.125.
  Runtime::Frame(kDt);
  Frames(3);
  EXPECT_NEAR(v.v, 0.125f, 1e-4f);
}

// Takes the handles by value, as the coroutine keeps running after the call that started it. The
// vector is only pointed to and must outlive the task.
Task AwaitBoth(Tween a, Tween b, std::vector<int>* frames) {
  co_await a.WaitForCompletion();
  frames->push_back(Time::FrameCount());
  co_await b.WaitForCompletion();
  frames->push_back(Time::FrameCount());
}

TEST_F(TweenTest, TasksAwaitCompletionOrKill) {
  Value v, w;
  Tween a = Tweens::To(v.Get(), v.Set(), 1.0f, 0.1f);
  Tween b = Tweens::To(w.Get(), w.Set(), 1.0f, 10.0f);
  std::vector<int> frames;
  const int start = Time::FrameCount();
  Tasks::Start(nullptr, AwaitBoth(a, b, &frames));
  Frames(6);
  EXPECT_TRUE(frames.empty()) << "completed in this frame's tween phase, after the tasks ran";
  Frames(1);
  ASSERT_EQ(frames.size(), 1u);
  // The tween ends late in the sixth frame, when the tasks have had their turn, so the waiter
  // resumes in the seventh.
  EXPECT_EQ(frames[0], start + 7);
  // b has played only 7 of its 600 frames, so the second entry can come only from the kill. It
  // appears in the next frame, when the tasks run again.
  b.Kill();
  Frames(1);
  EXPECT_EQ(frames.size(), 2u) << "a killed tween releases its waiters too";
}

}  // namespace
}  // namespace TweenTests
