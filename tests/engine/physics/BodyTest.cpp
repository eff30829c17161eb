// Bodies: falling and resting, forces by mode, kinematic bodies following
// their Transform, the kinematic-to-dynamic switch, constraints, sleep, and
// the step following the time scale.
#include <glm/gtx/norm.hpp>

#include "engine/tween/Tween.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace PhysicsTests {

// The usage example: a crate dropped on a static floor comes to rest on it.
TEST_F(PhysicsTest, FallingBoxComesToRestOnStaticFloor) {
  StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  GameObject* crate = Make("Crate", {0, 3, 0});
  crate->AddComponent<BoxCollider>(glm::vec3(1));
  auto* rb = crate->AddComponent<Rigidbody>();
  rb->SetMass(2);

  Steps(10);
  EXPECT_LT(crate->GetTransform().Position().y, 3.0f) << "the crate falls";
  Steps(240);
  EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.03f) << "it rests with its bottom on the floor top";
  EXPECT_LT(glm::length(rb->Velocity()), 0.05f);
  EXPECT_NEAR(std::abs(glm::dot(crate->GetTransform().Rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-3f)
      << "a flat drop does not tip it";
}

}  // namespace PhysicsTests

namespace PhysicsTests {

namespace {
GameObject* FreeBody(const std::string& name, glm::vec3 pos, float mass = 2.0f) {
  GameObject* o = GameObject::Create(name);
  o->GetTransform().SetPosition(pos);
  o->AddComponent<BoxCollider>(glm::vec3(1));
  auto* rb = o->AddComponent<Rigidbody>();
  rb->SetMass(mass);
  rb->SetUseGravity(false);
  return o;
}
}  // namespace

struct ForceCase {
  const char* name;
  ForceMode mode;
  glm::vec3 push;
  glm::vec3 velocityAfterOneStep;  // for a body of mass 2, step 0.02 s
};

class ForceModeTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, VelocityAfterOneStep) {
  auto* rb = FreeBody("Body", {0, 0, 0})->GetComponent<Rigidbody>();
  rb->AddForce(GetParam().push, GetParam().mode);
  Steps(1);
  const glm::vec3 v = rb->Velocity();
  EXPECT_NEAR(v.x, GetParam().velocityAfterOneStep.x, 1e-4f);
  Steps(1);
  EXPECT_NEAR(rb->Velocity().x, v.x, 1e-4f) << "nothing carries over to the next step";
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, {10, 0, 0}, {0.1f, 0, 0}},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, {10, 0, 0}, {0.2f, 0, 0}},
                                           ForceCase{"Impulse", ForceMode::Impulse, {10, 0, 0}, {5, 0, 0}},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, {10, 0, 0}, {10, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ForceOffCentreTurnsTheBody) {
  auto* rb = FreeBody("Body", {0, 0, 0})->GetComponent<Rigidbody>();
  rb->SetAngularDrag(0.0f);
  rb->AddForceAtPosition({0, 0, 4}, {0.5f, 0, 0}, ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(rb->Velocity().z, 2.0f, 1e-4f);
  EXPECT_LT(rb->AngularVelocity().y, -0.1f) << "a push on +x towards +z turns it clockwise seen from above";
  rb->AddForce({0, 0, -4}, ForceMode::Impulse);  // through the centre: no turn
  const float spin = rb->AngularVelocity().y;
  Steps(1);
  EXPECT_NEAR(rb->AngularVelocity().y, spin, 1e-4f);
}

TEST_F(PhysicsTest, ConstraintsFreezeWorldAxes) {
  auto* rb = FreeBody("Body", {0, 0, 0})->GetComponent<Rigidbody>();
  rb->SetConstraints(kFreezePositionY | kFreezeRotation);
  rb->SetUseGravity(true);
  rb->AddForceAtPosition({3, 3, 0}, {0, 0.5f, 0.5f}, ForceMode::Impulse);
  Steps(20);
  EXPECT_NEAR(rb->GetTransform().Position().y, 0.0f, 1e-5f) << "neither gravity nor the push moves it up or down";
  EXPECT_GT(rb->GetTransform().Position().x, 0.5f);
  EXPECT_NEAR(std::abs(glm::dot(rb->GetTransform().Rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, DragSlowsExponentially) {
  auto* rb = FreeBody("Body", {0, 0, 0})->GetComponent<Rigidbody>();
  rb->SetDrag(2.0f);
  rb->SetVelocity({10, 0, 0});
  Steps(50);  // one second
  EXPECT_NEAR(rb->Velocity().x, 10.0f * std::exp(-2.0f), 0.05f);
}

// A kinematic body follows its Transform (here a tween) and pushes dynamic
// bodies; switched to dynamic it keeps its pose and starts at rest.
TEST_F(PhysicsTest, KinematicFollowsTweenAndSwitchesToDynamicKeepingThePose) {
  GameObject* limb = Make("Limb", {0, 2, 0});
  limb->AddComponent<CapsuleCollider>(0.2f, 1.0f, 0);
  auto* rb = limb->AddComponent<Rigidbody>();
  rb->SetIsKinematic(true);
  Frames(1);
  Tweens::Move(limb->GetTransform(), {3, 2, 0}, 0.5f).SetEase(Ease::Linear);
  limb->GetTransform().SetRotation(EulerToQuat({0, 0, 30}));
  Frames(15);
  EXPECT_GT(rb->Velocity().x, 1.0f) << "a moved kinematic body has the speed of its move";
  Tweens::KillTarget(&limb->GetTransform());
  const glm::vec3 pos = limb->GetTransform().Position();
  Steps(2);
  EXPECT_NEAR(rb->Position().x, pos.x, 1e-4f) << "the body took the Transform's pose";
  EXPECT_NEAR(rb->Velocity().x, 0.0f, 1e-4f) << "and stopped with it";

  const glm::quat rot = limb->GetTransform().Rotation();
  rb->SetIsKinematic(false);
  EXPECT_FLOAT_EQ(rb->Velocity().x, 0.0f) << "starts at rest";
  EXPECT_NEAR(rb->Position().x, pos.x, 1e-4f);
  EXPECT_NEAR(std::abs(glm::dot(rb->Rotation(), rot)), 1.0f, 1e-5f);
  Steps(1);
  EXPECT_NEAR(limb->GetTransform().Position().x, pos.x, 1e-3f) << "no jump on the first dynamic step";
  EXPECT_LT(limb->GetTransform().Position().y, 2.0f) << "now gravity has it";
  EXPECT_NEAR(std::abs(glm::dot(limb->GetTransform().Rotation(), rot)), 1.0f, 1e-3f);
}

TEST_F(PhysicsTest, KinematicBodyPushesADynamicOne) {
  GameObject* pusher = Make("Pusher", {-2, 0, 0});
  pusher->AddComponent<BoxCollider>(glm::vec3(1));
  pusher->AddComponent<Rigidbody>()->SetIsKinematic(true);
  GameObject* crate = FreeBody("Crate", {0, 0, 0});
  Frames(1);
  Tweens::MoveX(pusher->GetTransform(), 2.0f, 1.0f).SetEase(Ease::Linear);
  Frames(70);
  EXPECT_GT(crate->GetTransform().Position().x, 2.9f) << "shoved ahead of the pusher";
  EXPECT_NEAR(pusher->GetTransform().Position().x, 2.0f, 1e-4f) << "the pusher is not pushed back";
}

TEST_F(PhysicsTest, SleepAndWake) {
  StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  GameObject* crate = Make("Crate", {0, 0.5f, 0});
  crate->AddComponent<BoxCollider>(glm::vec3(1));
  auto* rb = crate->AddComponent<Rigidbody>();
  Steps(200);
  EXPECT_TRUE(rb->IsSleeping()) << "a body at rest falls asleep";
  rb->WakeUp();
  EXPECT_FALSE(rb->IsSleeping());
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
  EXPECT_FALSE(rb->IsSleeping()) << "a push wakes it";
  Steps(5);
  EXPECT_GT(crate->GetTransform().Position().y, 0.55f);
}

TEST_F(PhysicsTest, MovingAStaticColliderCarriesWhatLiesOnIt) {
  GameObject* floor = StaticBox("Floor", {0, -0.5f, 0}, {4, 1, 4});
  GameObject* crate = Make("Crate", {0, 0.5f, 0});
  crate->AddComponent<BoxCollider>(glm::vec3(1));
  crate->AddComponent<Rigidbody>();
  Steps(200);
  Tweens::MoveY(floor->GetTransform(), 0.5f, 1.0f).SetEase(Ease::Linear);  // a lift, as a block might
  Steps(80);
  EXPECT_NEAR(crate->GetTransform().Position().y, 1.5f, 0.05f) << "the sleeping crate woke and was lifted";
}

// The game sets the step to 0.02 s x time scale: slow motion keeps the number
// of steps per scaled second, and each step advances the world by its length.
TEST_F(PhysicsTest, StepLengthFollowsTimeScale) {
  GameObject* ball = Make("Ball", {0, 100, 0});
  ball->AddComponent<SphereCollider>(0.5f);
  auto* rb = ball->AddComponent<Rigidbody>();
  Frames(1);
  Time::SetScaleAndStep(0.1f, 0.02f * 0.1f);
  const uint64_t before = Physics::StepCount();
  Frames(60);  // one real second: 0.1 s of game time
  EXPECT_NEAR(static_cast<double>(Physics::StepCount() - before), 50.0, 1.0) << "50 steps per scaled second";
  EXPECT_FLOAT_EQ(Physics::LastStepLength(), 0.002f);
  const float v = rb->Velocity().y;
  EXPECT_NEAR(v, -9.81f * 0.1f, 0.03f) << "gravity acted for 0.1 s of game time";
}

}  // namespace PhysicsTests

namespace PhysicsTests {

// What a frame adds is built by the end of that frame, even a frame that ran
// no step: the cost of a new level's bodies falls in the frame that made
// them, not in the first frame of play.
TEST_F(PhysicsTest, BodiesAddedInAFrameWithoutAStepAreBuiltByItsEnd) {
  StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  Frames(1);
  ASSERT_FALSE(Physics::HasPendingChanges());
  GameObject* crate = Make("Crate", {0, 3, 0});
  crate->AddComponent<Rigidbody>();
  crate->AddComponent<BoxCollider>(glm::vec3(1));
  crate->AddComponent<SphereCollider>(0.5f, glm::vec3(0, 1, 0));
  EXPECT_TRUE(Physics::HasPendingChanges());
  const uint64_t steps = Physics::StepCount();
  Runtime::Frame(0.0);
  EXPECT_EQ(Physics::StepCount(), steps) << "a frame of no time runs no step";
  EXPECT_FALSE(Physics::HasPendingChanges()) << "the new colliders were built at the end of the frame";
}

}  // namespace PhysicsTests

namespace PhysicsTests {

// The broadphase has a fixed number of places: a board with more static
// colliders than that leaves the rest out of the world, reported once,
// instead of writing past the broadphase's arrays, and bodies keep the room
// kept for them.
TEST_F(PhysicsTest, MoreStaticCollidersThanTheWorldHoldsAreLeftOutAndBodiesKeepTheirRoom) {
  std::vector<std::string> errors;
  const int obs = Log::AddObserver([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) errors.emplace_back(text);
  });
  for (int i = 0; i < 16200; ++i)
    StaticBox("Wall", {static_cast<float>(i % 128) * 2.0f - 128.0f, -0.5f, static_cast<float>(i / 128) * 2.0f - 128.0f},
              glm::vec3(1));
  StaticBox("FloorBeyondTheLimit", {500, -0.5f, 500}, {4, 1, 4});
  GameObject* crate = Make("Crate", {500, 2, 500});
  crate->AddComponent<BoxCollider>(glm::vec3(1));
  crate->AddComponent<Rigidbody>();
  Steps(120);
  EXPECT_LT(crate->GetTransform().Position().y, -2.0f)
      << "the floor past the limit is not in the world, and the crate's body is";
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("as many as it can"), std::string::npos) << errors[0];
  Log::RemoveObserver(obs);
}

}  // namespace PhysicsTests
