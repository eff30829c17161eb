/*
 * Checks when coroutine tasks resume and when they end. Tasks::Start runs a task up to its first
 * await, and later calls to Frames resume it. The tasks report through references to locals of the
 * test, which therefore have to outlive them. A task started with a component as owner ends with
 * that owner, while one started with nullptr has none.
 */
#include <vector>

#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class Owner : public Component {};

class TaskTest : public TestSupport::EngineTest {};

Task WaitBoth(std::vector<std::string>& log) {
  log.push_back("begin");
  co_await Seconds(1.0f);
  log.push_back("scaled@" + std::to_string(Time::FrameCount()));
  // Not slowed by the time scale: 1 s is 60 frames even at 0.1, so the wait that starts in frame
  // 600 ends in frame 660.
  co_await RealSeconds(1.0f);
  log.push_back("real@" + std::to_string(Time::FrameCount()));
}

TEST_F(TaskTest, ScaledAndRealWaitsUnderATimeScale) {
  std::vector<std::string> log;
  Frames(1);  // frame 0 at time 0
  Time::SetTimeScale(0.1f);
  Tasks::Start(nullptr, WaitBoth(log));
  EXPECT_EQ(log, std::vector<std::string>{"begin"}) << "runs to its first await at once";
  // 1 s of scaled time at 0.1 is 10 s of real time: 600 frames.
  Frames(599);
  EXPECT_EQ(log.size(), 1u);
  Frames(1);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], "scaled@600");
  Frames(60);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2], "real@660");
}

Task Steps(int& frames, int& steps) {
  co_await NextFrame();
  ++frames;
  co_await NextPhysicsStep();
  ++steps;
}

TEST_F(TaskTest, NextFrameAndNextPhysicsStep) {
  int frames = 0, steps = 0;
  Frames(1);
  Tasks::Start(nullptr, Steps(frames, steps));
  EXPECT_EQ(frames, 0) << "a frame wait never resumes in the frame it was made";
  Frames(1);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(steps, 0);
  Time::SetTimeScale(0.0f);  // time stands still: no physics step comes
  Frames(5);
  EXPECT_EQ(steps, 0);
  Time::SetTimeScale(1.0f);
  // Two frames at full scale are enough for a step to come. The count cannot pass 1, as the task
  // awaits a single step.
  Frames(2);
  EXPECT_EQ(steps, 1);
}

Task Forever(int& ticks) {
  for (;;) {
    co_await NextFrame();
    ++ticks;
  }
}

TEST_F(TaskTest, ATaskEndsWithItsOwner) {
  int ticks = 0;
  GameObject* o = GameObject::Create("owner");
  TaskId id = Tasks::Start(o->AddComponent<Owner>(), Forever(ticks));
  Frames(3);
  EXPECT_EQ(ticks, 3);
  GameObject::DestroyImmediate(o);
  EXPECT_FALSE(Tasks::IsRunning(id));
  Frames(3);
  EXPECT_EQ(ticks, 3);
}

Task SelfDestroying(GameObject* o, int& after) {
  co_await NextFrame();
  GameObject::DestroyImmediate(o);  // kills this very task while it runs
  // Still reached, since a running coroutine can stop only where it suspends. The second increment
  // lies behind the next await and never runs, so after ends at 1.
  ++after;
  co_await NextFrame();
  ++after;
}

TEST_F(TaskTest, ATaskThatDestroysItsOwnerStopsAtItsNextAwait) {
  int after = 0;
  GameObject* o = GameObject::Create("owner");
  Tasks::Start(o->AddComponent<Owner>(), SelfDestroying(o, after));
  Frames(3);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(Tasks::Count(), 0u);
}

Task Once(int& ran) {
  co_await NextFrame();
  ++ran;
}

TEST_F(TaskTest, AnOwnersLastTasksStopWithItHoweverItsOthersEnded) {
  // Stopping an owner's tasks skips owners with none, so what ended before
  // (by itself, stopped, stopped twice) must not hide the ones still running.
  GameObject* o = GameObject::Create("owner");
  auto* owner = o->AddComponent<Owner>();
  int ran = 0, ticks = 0, stoppedTicks = 0;
  Tasks::Start(owner, Once(ran));
  const TaskId stopped = Tasks::Start(owner, Forever(stoppedTicks));
  const TaskId kept = Tasks::Start(owner, Forever(ticks));
  Frames(2);
  EXPECT_EQ(ran, 1);
  Tasks::Stop(stopped);
  // Stopping an ended task again must change nothing, above all not count as the end of the one
  // still running.
  Tasks::Stop(stopped);
  Frames(1);
  ASSERT_TRUE(Tasks::IsRunning(kept));
  o->SetActive(false);  // switching the owner off stops what it runs
  EXPECT_FALSE(Tasks::IsRunning(kept));
  const int at = ticks;
  Frames(2);
  EXPECT_EQ(ticks, at);
  o->SetActive(true);
  // Once switched back on, the owner can run tasks again, and these too must end with it.
  const TaskId again = Tasks::Start(owner, Forever(ticks));
  GameObject::DestroyImmediate(o);
  EXPECT_FALSE(Tasks::IsRunning(again));
  EXPECT_EQ(Tasks::Count(), 0u);
}

}  // namespace
