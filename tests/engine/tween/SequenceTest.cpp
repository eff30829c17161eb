/*
 * Plays sequences frame by frame and compares the logged callbacks, each stamped with its frame,
 * with a timeline worked out by hand. At 1/60 s per frame, 0.1 s is 6 frames, so a step's place in
 * seconds turns directly into the frame in its log entry. Later cases cover what ends or changes a
 * sequence: killing, looping, nesting, a destroyed target, and steps that are refused.
 */
#include "tests/engine/tween/TweenFixture.h"

namespace TweenTests {
namespace {

using namespace Engine;
using Log = std::vector<std::string>;

class SequenceTest : public TweenTest {
 protected:
  // A: 0 to 0.1; a callback at 0.1; a pause; B at 0.2 to 0.3 joined by C with
  // its own 0.05 s delay, so C runs 0.25 to 0.35.
  Sequence Build(Transform& t) {
    Sequence s = Tweens::CreateSequence();
    // Append places a step at the current end of the sequence, while Join starts it together with
    // the step appended last. The longest branch sets the length: 0.1 + 0.1 + (0.05 + 0.1) = 0.35
    // s, or 21 frames.
    s.Append(Tweens::LocalMoveX(t, 1.0f, 0.1f).OnStart(Note("A.start")).OnComplete(Note("A.done")))
        .AppendCallback(Note("c1"))
        .AppendInterval(0.1f)
        .Append(Tweens::LocalMoveY(t, 1.0f, 0.1f).OnStart(Note("B.start")).OnComplete(Note("B.done")))
        .Join(Tweens::LocalMoveZ(t, 1.0f, 0.1f).SetDelay(0.05f).OnStart(Note("C.start")).OnComplete(Note("C.done")))
        .OnStart(Note("seq.start"))
        .OnComplete(Note("seq.done"));
    return s;
  }
};

TEST_F(SequenceTest, StepsAndTheirCallbacksRunInTimelineOrder) {
  GameObject* o = GameObject::Create("Hammer");
  Sequence s = Build(o->GetTransform());
  EXPECT_NEAR(s.Duration(), 0.35f, 1e-6f);
  Frames(3);
  EXPECT_NEAR(o->GetTransform().LocalPosition().x, 0.5f, 1e-4f);
  Frames(18);
  // A fills frames 1 to 6 and the pause lasts to frame 12. B starts there, and C, delayed by 3
  // frames, starts at 15. Where entries share a frame, a step's own completion comes before what
  // follows it, and the sequence's completion comes last.
  EXPECT_EQ(log, (Log{"seq.start@1", "A.start@1", "A.done@6", "c1@6", "B.start@12", "C.start@15", "B.done@18",
                      "C.done@21", "seq.done@21"}));
  EXPECT_EQ(o->GetTransform().LocalPosition(), glm::vec3(1, 1, 1));
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0u) << "the steps end with their sequence";
}

TEST_F(SequenceTest, KillWithCompletionRunsWhatIsLeftInOrder) {
  GameObject* o = GameObject::Create("Hammer");
  Sequence s = Build(o->GetTransform());
  Frames(3);
  // Killed between frames, so the remaining callbacks run inside this call and carry the stamp of
  // frame 3. Steps that had not begun still report their start before their completion.
  s.Kill(true);
  EXPECT_EQ(log, (Log{"seq.start@1", "A.start@1", "A.done@3", "c1@3", "B.start@3", "C.start@3", "B.done@3",
                      "C.done@3", "seq.done@3"}));
  EXPECT_EQ(o->GetTransform().LocalPosition(), glm::vec3(1, 1, 1));

  // Resets the engine, the log and the frame base by hand for a second scenario. Objects from
  // before the reset must not be used again, hence the new Hammer.
  SetUp();
  o = GameObject::Create("Hammer");
  Sequence k = Build(o->GetTransform());
  Frames(3);
  k.Kill();
  Frames(30);
  EXPECT_EQ(log, (Log{"seq.start@1", "A.start@1"}));
  EXPECT_NEAR(o->GetTransform().LocalPosition().x, 0.5f, 1e-4f);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(SequenceTest, LoopsReplayEveryStep) {
  struct Case {
    LoopType type;
    float afterOneAndAHalf, atEnd;
  };
  // Nine frames are one and a half cycles. Restart is back at 0.5, whereas Incremental adds the
  // half to the finished cycle for 1.5 and ends at 3.
  for (const Case& c : {Case{LoopType::Restart, 0.5f, 1.0f}, Case{LoopType::Incremental, 1.5f, 3.0f}}) {
    SetUp();
    GameObject* o = GameObject::Create("Blade");
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::LocalMoveX(o->GetTransform(), 1.0f, 0.1f).SetRelative().OnStart(Note("step")))
        .AppendCallback(Note("cb"))
        .SetLoops(3, c.type)
        .OnComplete(Note("done"));
    Frames(9);
    EXPECT_NEAR(o->GetTransform().LocalPosition().x, c.afterOneAndAHalf, 1e-4f);
    EXPECT_EQ(s.CompletedLoops(), 1);
    Frames(9);
    EXPECT_NEAR(o->GetTransform().LocalPosition().x, c.atEnd, 1e-5f);
    // The step starts again at frames 6 and 12, the same frames in which the previous cycle ends,
    // so no frame is lost between cycles.
    EXPECT_EQ(log, (Log{"step@1", "cb@6", "step@6", "cb@12", "step@12", "cb@18", "done@18"}));
  }
}

TEST_F(SequenceTest, AStepWhoseTargetDiesIsSkippedAndTheRestPlays) {
  GameObject* first = GameObject::Create("First");
  GameObject* second = GameObject::Create("Second");
  // Targeted at the second object: it would otherwise belong to its first step's.
  Sequence s = Tweens::CreateSequence();
  s.Append(Tweens::LocalMoveX(first->GetTransform(), 1.0f, 0.1f).OnComplete(Note("first.done")))
      .Append(Tweens::LocalMoveX(second->GetTransform(), 1.0f, 0.1f).OnComplete(Note("second.done")))
      .SetTarget(second)
      .OnComplete(Note("seq.done"));
  Frames(2);
  GameObject::DestroyImmediate(first);
  Frames(10);
  // The dead step keeps its 0.1 s slot: the second still finishes at frame 12 and not earlier. The
  // first step's completion is not logged.
  EXPECT_EQ(log, (Log{"second.done@12", "seq.done@12"}));
  EXPECT_EQ(second->GetTransform().LocalPosition().x, 1.0f);
}

TEST_F(SequenceTest, NestedSequencesPlayOnTheOuterClock) {
  GameObject* o = GameObject::Create("Panel");
  Sequence inner = Tweens::CreateSequence();
  inner.Append(Tweens::LocalMoveX(o->GetTransform(), 1.0f, 0.1f).OnStart(Note("a")))
      .Append(Tweens::LocalMoveY(o->GetTransform(), 1.0f, 0.1f).OnStart(Note("b")));
  Sequence outer = Tweens::CreateSequence();
  outer.AppendInterval(0.05f).Append(inner).AppendCallback(Note("after")).OnComplete(Note("done"));
  // 0.05 s of pause plus the inner 0.2 s. The inner steps thus start at 0.05 and 0.15 s, which are
  // frames 3 and 9.
  EXPECT_NEAR(outer.Duration(), 0.25f, 1e-6f);
  Frames(15);
  EXPECT_EQ(log, (Log{"a@3", "b@9", "after@15", "done@15"}));
  EXPECT_EQ(o->GetTransform().LocalPosition(), glm::vec3(1, 1, 0));
}

TEST_F(SequenceTest, AnEndlessStepPlaysOneCycle) {
  GameObject* o = GameObject::Create("Blade");
  Sequence s = Tweens::CreateSequence();
  // An endless step would leave no end for the callback to follow. Cut to one cycle it ends at 0.1
  // s, so the callback comes at frame 6.
  s.Append(Tweens::LocalRotate(o->GetTransform(), {360, 0, 0}, 0.1f, RotateMode::Add).SetLoops(-1, LoopType::Incremental))
      .AppendCallback(Note("after"));
  Frames(12);
  EXPECT_EQ(log, (Log{"after@6"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, ASequenceMayKillItselfFromAStep) {
  GameObject* o = GameObject::Create("Spike");
  Sequence s = Tweens::CreateSequence();
  Tween step = Tweens::LocalMoveY(o->GetTransform(), 1.0f, 0.1f).OnStart(Note("step"));
  // The callback sits at time zero and fires before the step starts. The kill takes the waiting
  // step with it, so neither its start nor the sequence's completion is logged. The lambda holds s
  // by reference, so s must outlive the sequence.
  s.AppendCallback([&] { s.Kill(); }).Append(step).OnComplete(Note("done"));
  Frames(20);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(step.IsActive());
  EXPECT_EQ(o->GetTransform().LocalPosition().y, 0.0f);
}

// The hammer's pattern: each completed cycle builds the next sequence.
class Hammer : public Component {
 public:
  void Start() override { Smash(); }
  void Smash() {
    Sequence s = Tweens::CreateSequence();
    s.Append(Tweens::LocalRotate(GetTransform(), {0, 0, 90}, 0.05f).SetEase(Ease::OutBounce))
        .Append(Tweens::LocalRotate(GetTransform(), {0, 0, 0}, 0.05f).SetEase(Ease::InQuint))
        .OnComplete([this] {
          ++cycles;
          Smash();
        });
  }
  int cycles = 0;
};

TEST_F(SequenceTest, ASequenceRebuiltFromItsCompletionKeepsItsRhythm) {
  GameObject* o = GameObject::Create("Hammer");
  auto* h = o->AddComponent<Hammer>();
  // Sixty frames remain after the one that runs Start, and 60 / 6 = 10 cycles. A frame lost at
  // each rebuild would give fewer.
  Frames(61);  // Start in frame 1; each cycle is 6 frames counted from the next phase
  EXPECT_EQ(h->cycles, 10);
  EXPECT_EQ(Tweens::KillTarget(&o->GetTransform()), 1) << "the running cycle, with its steps";
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
  Frames(60);
  EXPECT_EQ(h->cycles, 10);

  // Destroyed mid-cycle: the sequence dies with its steps' object, so its
  // completion never reaches the freed component.
  h = GameObject::Create("Hammer2")->AddComponent<Hammer>();
  // One frame for Start and 19 for playing: three whole cycles, with the fourth just begun.
  Frames(20);
  GameObject::DestroyImmediate(h->GetGameObject());
  Frames(30);
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(SequenceTest, OnlyFreshTweensJoinAndOnlyBeforePlaying) {
  GameObject* o = GameObject::Create("Door");
  Tween running = Tweens::LocalMoveY(o->GetTransform(), 1.0f, 1.0f);
  Frames(1);
  Sequence a = Tweens::CreateSequence();
  a.Append(running);
  EXPECT_EQ(a.Duration(), 0.0f) << "a tween that already plays stays on its own";
  Tween fresh = Tweens::LocalMoveX(o->GetTransform(), 1.0f, 0.2f);
  a.Append(fresh);
  Sequence b = Tweens::CreateSequence();
  // By now fresh is a step of a, running already plays, and b would contain itself, so b stays
  // empty.
  b.Append(fresh).Append(running).Append(b);
  EXPECT_EQ(b.Duration(), 0.0f) << "a step of another sequence, a playing tween and itself are refused";
  b.Append(a);
  // b already holds a, so adding b to a would close a circle.
  a.Append(b).Append(a);
  EXPECT_NEAR(a.Duration(), 0.2f, 1e-6f) << "no sequence holds itself, directly or not";
  EXPECT_NEAR(b.Duration(), 0.2f, 1e-6f);
  Frames(1);
  a.AppendInterval(1.0f).Append(Tweens::LocalMoveZ(o->GetTransform(), 1.0f, 0.2f));
  EXPECT_NEAR(a.Duration(), 0.2f, 1e-6f) << "a playing sequence is closed";
}

}  // namespace
}  // namespace TweenTests
