/*
 * Drives an Animator through whole engine frames and checks what its pose driver did. Parameters
 * set on the animator between frames are read by ArmPose when the frame evaluates it, and ArmPose
 * writes the result to the arm's transform, so a test sets values, runs Frames and then reads the
 * driver's public counters or the arm's angles. The fixture rebuilds the objects, the four
 * parameters and the driver before each test.
 */
#include "engine/animation/Animation.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

constexpr int32_t kAttack = Animator::StringToHash("Attack");
constexpr int32_t kDance = Animator::StringToHash("Dance");
constexpr int32_t kSpeed = Animator::StringToHash("Speed");
constexpr int32_t kDoDance = Animator::StringToHash("DoDance");

// A procedural pose as a character would write one: it swings the arm while
// Attack is on, and starts a dance when DoDance fires.
class ArmPose : public PoseDriver {
 public:
  explicit ArmPose(Transform* arm) : arm_(arm) {}
  void Evaluate(Animator& a, float dt) override {
    ++evaluations;
    lastDt = dt;
    // Swing builds up at 90 degrees per second of dt and stays where it is once Attack goes off.
    if (a.GetBool(kAttack)) swing += dt * 90.0f;
    // Consuming clears the trigger, so one firing starts one dance however many frames follow.
    // Dance is read only at that moment, so it must be set before the frame that sees the trigger.
    if (a.ConsumeTrigger(kDoDance)) {
      ++dancesStarted;
      danceVariant = a.GetInteger(kDance);
    }
    arm_->SetLocalEulerAngles({swing, 0, 0});
  }
  Transform* arm_;
  int evaluations = 0, dancesStarted = 0, danceVariant = -1;
  float swing = 0.0f, lastDt = 0.0f;
};

class AnimatorTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    body = GameObject::Create("Player");
    arm = GameObject::Create("Arm", &body->GetTransform());
    anim = body->AddComponent<Animator>();
    anim->AddParameter("Attack", AnimatorParameterType::Bool);
    anim->AddParameter("Dance", AnimatorParameterType::Int, 2);
    anim->AddParameter("Speed", AnimatorParameterType::Float, 0.5f);
    anim->AddParameter("DoDance", AnimatorParameterType::Trigger);
    // The animator creates the driver and destroys it on removal; pose only borrows it and must
    // not be used after a RemovePoseDriver.
    pose = anim->AddPoseDriver<ArmPose>(&arm->GetTransform());
  }
  GameObject* body = nullptr;
  GameObject* arm = nullptr;
  Animator* anim = nullptr;
  ArmPose* pose = nullptr;
};

TEST_F(AnimatorTest, PoseDriversReadTheParametersEachFrame) {
  EXPECT_EQ(anim->GetInteger(kDance), 2) << "declared starting value";
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.5f) << "by name and by id alike";
  // Run before Attack goes on, so that all 30 later frames add swing: 30 * 1/60 s * 90 = 45
  // degrees. The evaluation count still includes this frame, hence 31.
  Frames(1);  // the first frame has no time
  anim->SetBool(kAttack, true);
  Frames(30);
  EXPECT_EQ(pose->evaluations, 31);
  EXPECT_NEAR(pose->swing, 45.0f, 0.01f);
  EXPECT_NEAR(arm->GetTransform().LocalEulerAngles().x, 45.0f, 0.01f) << "the pose reaches the rig";
  anim->SetBool("Attack", false);
  Frames(10);
  EXPECT_NEAR(pose->swing, 45.0f, 0.01f);
}

TEST_F(AnimatorTest, ATriggerFiresOnceForAllItsSets) {
  anim->SetInteger(kDance, 4);
  anim->SetTrigger(kDoDance);
  anim->SetTrigger("DoDance");  // set twice before a frame: still one firing
  EXPECT_TRUE(anim->IsTriggerSet(kDoDance));
  Frames(3);
  EXPECT_EQ(pose->dancesStarted, 1);
  EXPECT_EQ(pose->danceVariant, 4) << "the integer set before the trigger is seen with it";
  EXPECT_FALSE(anim->IsTriggerSet(kDoDance)) << "consumed";

  anim->SetTrigger(kDoDance);
  anim->ResetTrigger(kDoDance);
  Frames(1);
  EXPECT_EQ(pose->dancesStarted, 1) << "a reset trigger never fires";

  // A disabled animator runs no pose: the trigger waits until it runs again.
  anim->SetEnabled(false);
  anim->SetTrigger(kDoDance);
  Frames(5);
  EXPECT_EQ(pose->dancesStarted, 1);
  EXPECT_TRUE(anim->IsTriggerSet(kDoDance));
  anim->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(pose->dancesStarted, 2);
}

TEST_F(AnimatorTest, ADisabledAnimatorLeavesTheRigAlone) {
  anim->SetBool(kAttack, true);
  Frames(10);
  const int before = pose->evaluations;
  anim->SetEnabled(false);
  // ArmPose would write {swing, 0, 0} over this, so a z still at 30 shows that it did not run.
  arm->GetTransform().SetLocalEulerAngles({0, 0, 30});  // physics moves the limb now
  Frames(10);
  EXPECT_EQ(pose->evaluations, before);
  EXPECT_NEAR(arm->GetTransform().LocalEulerAngles().z, 30.0f, 0.01f);
}

TEST_F(AnimatorTest, WrongWritesChangeNothingAndWarnOnce) {
  std::vector<std::string> warnings;
  // The observer holds a reference to warnings and so must be removed before that vector goes out
  // of scope.
  const int obs = Log::AddObserver([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Warning) warnings.emplace_back(text);
  });
  // Nine wrong writes in all, three for each parameter, must give three warnings. The SetFloat on
  // Dance comes first, which is why warnings[0] is the one about Dance.
  for (int i = 0; i < 3; ++i) {
    anim->SetFloat(kDance, 1.5f);       // Dance is an integer
    anim->SetTrigger(kAttack);          // Attack is a bool here
    anim->SetBool("NoSuchParam", true);
  }
  Log::RemoveObserver(obs);
  EXPECT_EQ(anim->GetInteger(kDance), 2);
  EXPECT_FALSE(anim->GetBool(kAttack));
  EXPECT_FALSE(anim->IsTriggerSet(kAttack));
  EXPECT_FALSE(anim->GetBool("NoSuchParam"));
  EXPECT_FALSE(anim->HasParameter("NoSuchParam"));
  EXPECT_EQ(anim->GetFloat(kDance), 0.0f) << "a read of another type gives the zero value";
  ASSERT_EQ(warnings.size(), 3u) << "one line per wrong parameter, however often";
  EXPECT_NE(warnings[0].find("Dance is Int, not Float"), std::string::npos) << warnings[0];
}

TEST_F(AnimatorTest, TimeStepFollowsSpeedAndTimeMode) {
  // Two frames, because the first has a zero step and lastDt keeps only the latest.
  Frames(2);
  EXPECT_NEAR(pose->lastDt, 1.0f / 60.0f, 1e-6f);
  anim->SetSpeed(2.0f);
  Frames(1);
  EXPECT_NEAR(pose->lastDt, 2.0f / 60.0f, 1e-6f);
  // Back to 1 so that the time scale is measured alone.
  anim->SetSpeed(1.0f);
  Time::SetTimeScale(0.1f);
  Frames(1);
  EXPECT_NEAR(pose->lastDt, 0.1f / 60.0f, 1e-6f) << "game time by default";
  // The time scale is still 0.1 here, so a full 1/60 step shows that it is ignored.
  anim->SetUnscaledTime(true);
  Frames(1);
  EXPECT_NEAR(pose->lastDt, 1.0f / 60.0f, 1e-6f);
}

TEST_F(AnimatorTest, DriversMayRemoveThemselvesWhileRunning) {
  struct OneShot : PoseDriver {
    explicit OneShot(int* runs) : runs_(runs) {}
    void Evaluate(Animator& a, float) override {
      ++*runs_;
      a.RemovePoseDriver(this);  // destroyed after the loop, not under our feet
    }
    // Points at a counter in the test body, which can still be read after the driver is destroyed.
    int* runs_;
  };
  int runs = 0;
  anim->AddPoseDriver<OneShot>(&runs);
  EXPECT_EQ(anim->PoseDriverCount(), 2u);
  Frames(3);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(anim->PoseDriverCount(), 1u);
  EXPECT_EQ(pose->evaluations, 3) << "the others keep running";
}

}  // namespace
