// Ragdoll joints: the anchor holds, swing limits hold under a big impulse
// (and a free joint shows the push was big enough to break them), projection
// keeps a chain together under pushes the solver alone lets stretch, and a
// joint survives its body being switched between kinematic and dynamic.
#include <glm/gtx/vector_angle.hpp>

#include "tests/engine/physics/PhysicsFixture.h"

namespace PhysicsTests {

namespace {

// A link of length 1 hanging down with its top at `top`, jointed at its top to
// `parent` (or to the world).
GameObject* Link(const std::string& name, glm::vec3 top, Rigidbody* parent, float mass = 1.0f) {
  GameObject* o = GameObject::Create(name);
  o->GetTransform().SetPosition(top - glm::vec3(0, 0.5f, 0));
  o->AddComponent<CapsuleCollider>(0.1f, 1.0f, 1);
  auto* rb = o->AddComponent<Rigidbody>();
  rb->SetMass(mass);
  auto* j = o->AddComponent<ConfigurableJoint>();
  j->SetConnectedBody(parent);
  j->SetAnchor({0, 0.5f, 0});
  j->SetAxes({0, 1, 0}, {1, 0, 0});  // twist along the link
  j->lowTwistLimit = -10;
  j->highTwistLimit = 10;
  j->swing1Limit = 30;
  j->swing2Limit = 30;
  return o;
}

float TiltDegrees(const GameObject* o) {
  return glm::degrees(glm::angle(o->GetTransform().Up(), glm::vec3(0, 1, 0)));
}

float Gap(const GameObject* child, const GameObject* parent) {
  return glm::distance(child->GetTransform().TransformPoint({0, 0.5f, 0}),
                       parent ? parent->GetTransform().TransformPoint({0, -0.5f, 0}) : glm::vec3(0.0f));
}

}  // namespace

struct LimitCase {
  const char* name;
  JointMotion swing;
  float maxSettledTilt;  // degrees, once the first step's overshoot is corrected
  float minTilt;
};

class JointLimitTest : public PhysicsTest, public ::testing::WithParamInterface<LimitCase> {};

// The solver enforces a limit from the step after it is crossed, so the blow's
// own step may overshoot; from then on the limit holds.
TEST_P(JointLimitTest, SwingLimitHoldsUnderAnImpulse) {
  GameObject* link = Link("Link", {0, 0, 0}, nullptr);
  auto* j = link->GetComponent<ConfigurableJoint>();
  j->angularYMotion = j->angularZMotion = GetParam().swing;
  j->ApplyLimits();
  Steps(2);
  link->GetComponent<Rigidbody>()->AddForceAtPosition({6, 0, 0}, link->GetTransform().TransformPoint({0, -0.5f, 0}),
                                                      ForceMode::Impulse);
  float maxTilt = 0, maxSettled = 0, maxGap = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    maxTilt = std::max(maxTilt, TiltDegrees(link));
    if (i >= 3) maxSettled = std::max(maxSettled, TiltDegrees(link));
    maxGap = std::max(maxGap, Gap(link, nullptr));
  }
  EXPECT_LE(maxTilt, GetParam().maxSettledTilt + 25.0f) << "one step's overshoot at most";
  EXPECT_LE(maxSettled, GetParam().maxSettledTilt);
  EXPECT_GE(maxTilt, GetParam().minTilt);
  EXPECT_LT(maxGap, 0.1f) << "the anchor stays on its world point";
}

INSTANTIATE_TEST_SUITE_P(Motions, JointLimitTest,
                         ::testing::Values(LimitCase{"Limited", JointMotion::Limited, 35.0f, 29.0f},
                                           LimitCase{"Locked", JointMotion::Locked, 3.0f, 0.0f},
                                           LimitCase{"Free", JointMotion::Free, 180.0f, 90.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Turns its body with a steady torque, every step.
class Twister : public Component {
 public:
  explicit Twister(float torque) : torque_(torque) {}
  void FixedUpdate() override { GetComponent<Rigidbody>()->AddTorque({0, torque_, 0}); }

 private:
  float torque_;
};

// An uneven twist range: a limb pressed round either way stops at that end.
TEST_F(PhysicsTest, UnevenTwistRangeHoldsBothWays) {
  for (float torque : {0.2f, -0.2f}) {
    Statics::ResetAll();
    Physics::SetGravity({0, 0, 0});
    GameObject* link = Link("Link", {0, 0, 0}, nullptr);
    auto* j = link->GetComponent<ConfigurableJoint>();
    j->lowTwistLimit = -10;
    j->highTwistLimit = 70;
    link->GetComponent<Rigidbody>()->SetAngularDrag(5.0f);
    link->AddComponent<Twister>(torque);
    Steps(150);
    const float twist = glm::degrees(glm::eulerAngles(link->GetTransform().Rotation()).y);
    EXPECT_NEAR(twist, torque > 0 ? 70.0f : -10.0f, 3.0f) << "pressed against its end of the range";
  }
}

// A heavy weight at the end of light links, struck hard: the solver alone
// lets the links pull apart for a while; projection puts them back each step.
struct ProjectionCase {
  const char* name;
  JointProjectionMode mode;
  bool stretches;
};

class JointProjectionTest : public PhysicsTest, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(JointProjectionTest, ChainUnderABigPush) {
  std::vector<GameObject*> links;
  Rigidbody* parent = nullptr;
  for (int i = 0; i < 4; ++i) {
    links.push_back(Link("L" + std::to_string(i), {0, -static_cast<float>(i), 0}, parent, i == 3 ? 40.0f : 0.2f));
    links.back()->GetComponent<ConfigurableJoint>()->projectionMode = GetParam().mode;
    parent = links.back()->GetComponent<Rigidbody>();
  }
  Steps(2);
  links.back()->GetComponent<Rigidbody>()->AddForce({0, 0, 400}, ForceMode::Impulse);
  float maxGap = 0;
  for (int s = 0; s < 60; ++s) {
    Steps(1);
    for (size_t i = 1; i < links.size(); ++i) maxGap = std::max(maxGap, Gap(links[i], links[i - 1]));
  }
  if (GetParam().stretches) {
    EXPECT_GT(maxGap, 0.1f) << "the push is big enough to stretch an unprojected chain";
  } else {
    EXPECT_LE(maxGap, 0.1f + 1e-3f) << "never further apart than the projection distance";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, JointProjectionTest,
                         ::testing::Values(ProjectionCase{"None", JointProjectionMode::None, true},
                                           ProjectionCase{"PositionAndRotation", JointProjectionMode::PositionAndRotation,
                                                          false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Alive, a ragdoll's limbs are kinematic and follow the animation; hit, they
// turn dynamic and the joints take over from the pose they were in.
TEST_F(PhysicsTest, KinematicChainTurnsIntoAJointedRagdoll) {
  GameObject* hips = Make("Hips", {0, 2, 0});
  hips->AddComponent<BoxCollider>(glm::vec3(0.4f));
  auto* hipsRb = hips->AddComponent<Rigidbody>();
  GameObject* leg = Link("Leg", {0, 1.8f, 0}, hipsRb);
  leg->GetTransform().SetParent(&hips->GetTransform());
  for (auto* rb : {hipsRb, leg->GetComponent<Rigidbody>()}) rb->SetIsKinematic(true);
  Steps(3);
  hips->GetTransform().SetPosition({1, 2, 0});  // the animation carries both
  Steps(3);
  EXPECT_NEAR(leg->GetComponent<Rigidbody>()->Position().x, 1.0f, 1e-4f);
  for (auto* rb : {hipsRb, leg->GetComponent<Rigidbody>()}) rb->SetIsKinematic(false);
  EXPECT_NEAR(Gap(leg, nullptr), glm::distance(leg->GetTransform().TransformPoint({0, 0.5f, 0}), glm::vec3(0.0f)), 1e-6f);
  StaticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  hipsRb->AddForce({2, 0, 0}, ForceMode::VelocityChange);
  float maxGap = 0;
  for (int s = 0; s < 150; ++s) {
    Steps(1);
    maxGap = std::max(maxGap, glm::distance(leg->GetTransform().TransformPoint({0, 0.5f, 0}),
                                            hips->GetTransform().TransformPoint({0, -0.2f, 0})));
  }
  EXPECT_LT(maxGap, 0.05f) << "the leg stays on the hips";
  EXPECT_LT(hips->GetTransform().Position().y, 0.6f) << "the ragdoll fell to the floor";
  EXPECT_GT(hips->GetTransform().Position().y, 0.1f) << "and lies on it";
}

}  // namespace PhysicsTests
