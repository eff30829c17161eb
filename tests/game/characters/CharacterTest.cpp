// The humanoid's rig: animator parameters through SetParameter, its poses, and
// its ragdoll's set-up, pushes and landing.
#include <cmath>

#include "engine/animation/Animation.h"
#include "engine/physics/Physics.h"
#include "game/characters/AnimatorExtensions.h"
#include "game/characters/Humanoid.h"
#include "game/characters/HumanoidPoses.h"
#include "game/characters/SkinnedMeshRig.h"
#include "game/characters/SlideTrail.h"
#include "engine/particles/Particles.h"
#include "game/flow/AnimHashes.h"
#include "game/flow/GameLayers.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using Halvik::Ostra::Humanoid;
using Halvik::Ostra::HumanoidBone;
using Halvik::Ostra::SkinnedMeshRig;
using Halvik::Utilities::AnimatorExtensions;
using Halvik::Utilities::AnimatorParamType;
using Halvik::Utilities::ArgumentOutOfRangeException;
using Ostra::Constants::AnimHashes;

namespace {

// The humanoid is tested on a bare engine, without board or level. The animator and its pose
// driver own the bones until a push arrives; AddForceOnRagdoll then switches the animator off,
// makes the limbs dynamic and gives the impulse to one chosen limb. The tests follow that path
// from parameter writes, through sampled poses, to limb choice and the body's landing, running
// frames where animation or physics has to act. The slide trail is checked separately, on an
// object of its own.
class CharacterTest : public TestSupport::EngineTest {
 protected:
  // The humanoid's own parameters are declared as the pose driver declares them. "Speed" is added
  // by hand to give the tests a float to write.
  Animator* MakeAnimator() {
    auto* a = GameObject::Create("Anim")->AddComponent<Animator>();
    Halvik::Ostra::HumanoidPoseDriver::DeclareParameters(*a);
    a->AddParameter("Speed", AnimatorParameterType::Float);
    return a;
  }
  // The rig is built first and then placed through its root transform, with the yaw in degrees.
  SkinnedMeshRig* Character(const char* name, glm::vec3 at, float yaw = 0.0f) {
    SkinnedMeshRig* rig = Humanoid::Build(name, nullptr);
    rig->GetTransform().SetPosition(at);
    rig->GetTransform().SetEulerAngles({0, yaw, 0});
    return rig;
  }
  static Rigidbody* Body(SkinnedMeshRig* rig, HumanoidBone b) {
    return Humanoid::Bone(*rig->GetGameObject(), b)->GetComponent<Rigidbody>();
  }
  // The box is 1 high and centred at y = -0.5, so its upper face lies at y = 0, the height the
  // landing test measures from.
  static void Ground() {
    GameObject* g = GameObject::Create("Ground");
    g->GetTransform().SetPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>(glm::vec3(20, 1, 20));
  }
};

TEST_F(CharacterTest, SetParameterWritesEachKindAndIgnoresATriggersValue) {
  Animator* a = MakeAnimator();
  AnimatorExtensions::SetParameter(a, AnimHashes::Dance, int32_t{4}, AnimatorParamType::Int);
  AnimatorExtensions::SetParameter(a, NameToId("Speed"), 2.5f, AnimatorParamType::Float);
  AnimatorExtensions::SetParameter(a, AnimHashes::Attack, true, AnimatorParamType::Bool);
  // The 7 has no meaning for a trigger: the kind alone decides that it is set.
  AnimatorExtensions::SetParameter(a, AnimHashes::DoDance, 7, AnimatorParamType::Trigger);
  EXPECT_EQ(a->GetInteger(AnimHashes::Dance), 4);
  EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 2.5f);
  EXPECT_TRUE(a->GetBool(AnimHashes::Attack));
  EXPECT_TRUE(a->IsTriggerSet(AnimHashes::DoDance));
  // A null animator with a valid kind is passed over without an exception. The next test shows
  // that an unknown kind is refused even then.
  AnimatorExtensions::SetParameter(nullptr, AnimHashes::Attack, true, AnimatorParamType::Bool);  // skipped
}

TEST_F(CharacterTest, SetParameterRefusesAnUnknownKindOrAMismatchedValueAndSetsNothing) {
  struct Bad {
    const char* what;
    int32_t param;
    // std::any gives back only the exact type stored, so a 3.0f is not converted to an int and an
    // int is not taken as a bool.
    std::any value;
    // Held as a plain int so that the table can carry numbers that are no AnimatorParamType; the
    // cast is made in the loop.
    int kind;
    bool outOfRange;  // else an invalid cast
  };
  // Kinds 4 and -1 come with values that would suit their parameters, so the kind alone can cause
  // the refusal. The other rows have a valid kind and a value of the wrong type, or no value.
  const Bad cases[] = {
      {"kind 4", AnimHashes::Dance, int32_t{3}, 4, true},
      {"kind -1", AnimHashes::Attack, true, -1, true},
      {"a float for Int", AnimHashes::Dance, 3.0f, 0, false},
      {"an int for Bool", AnimHashes::Attack, 1, 2, false},
      {"nothing for Int", AnimHashes::Dance, std::any(), 0, false},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has a new animator, so the defaults 0 and false checked at the end prove that the
    // refused call wrote nothing.
    Animator* a = MakeAnimator();
    const auto kind = static_cast<AnimatorParamType>(c.kind);
    if (c.outOfRange) {
      // A plain try block is used in place of EXPECT_THROW because the exception's parameter name,
      // value and text are examined.
      try {
        AnimatorExtensions::SetParameter(a, c.param, c.value, kind);
        ADD_FAILURE() << "no exception";
      } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "valueType");
        EXPECT_EQ(e.ActualValue(), c.kind);
        EXPECT_NE(std::string(e.what()).find("valueType"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::to_string(c.kind)), std::string::npos) << e.what();
      }
      // Also for a std::out_of_range catcher.
      EXPECT_THROW(AnimatorExtensions::SetParameter(nullptr, c.param, c.value, kind), std::out_of_range);
    } else {
      EXPECT_THROW(AnimatorExtensions::SetParameter(a, c.param, c.value, kind), std::bad_any_cast);
    }
    EXPECT_EQ(a->GetInteger(AnimHashes::Dance), 0);
    EXPECT_FALSE(a->GetBool(AnimHashes::Attack));
  }
}

// Every pair of dances differs by a clear angle in some bone at some moment of
// the first two seconds, and each moves over time.
TEST_F(CharacterTest, TheSixDancesAreClearlyDifferentAndEachMoves) {
  auto angle = [](const glm::vec3& a, const glm::vec3& b) {
    // A quaternion and its negative are the same rotation, hence the absolute value. The angle is
    // twice the arc cosine of the dot product: 0.7071 gives 2 * 45 = 90 degrees. The limit of 1
    // below keeps a dot product rounded slightly above 1 from turning into NaN.
    const float d = std::abs(glm::dot(EulerToQuat(a), EulerToQuat(b)));
    return glm::degrees(2.0f * std::acos(std::min(1.0f, d)));
  };
  // The largest angle of any single bone counts, not a sum, so many tiny differences cannot add up
  // to a clear one.
  auto difference = [&](const Halvik::Ostra::HumanoidPose& p, const Halvik::Ostra::HumanoidPose& q) {
    float most = 0.0f;
    for (size_t i = 0; i < p.euler.size(); ++i) most = std::max(most, angle(p.euler[i], q.euler[i]));
    return most;
  };
  for (int a = 0; a < Halvik::Ostra::kDanceCount; ++a) {
    float moves = 0.0f;
    for (float t = 0.0f; t < 2.0f; t += 0.1f)
      moves = std::max(moves, difference(Halvik::Ostra::DancePose(a, 0.0f), Halvik::Ostra::DancePose(a, t)));
    EXPECT_GT(moves, 25.0f) << "dance " << a << " hardly moves";
    // Starting at a + 1 compares each pair once, which makes 15 pairs for six dances. Both are
    // sampled at the same time t, as two dancers who started together would look.
    for (int b = a + 1; b < Halvik::Ostra::kDanceCount; ++b) {
      float most = 0.0f;
      for (float t = 0.0f; t < 2.0f; t += 0.05f)
        most = std::max(most, difference(Halvik::Ostra::DancePose(a, t), Halvik::Ostra::DancePose(b, t)));
      EXPECT_GT(most, 45.0f) << "dances " << a << " and " << b;
    }
  }
}

TEST_F(CharacterTest, TheAnimatorPosesTheBonesUntilTheRagdollTakesThem) {
  SkinnedMeshRig* rig = Character("Rig", {0, 0.5f, 0});
  GameObject* arm = Humanoid::Bone(*rig->GetGameObject(), HumanoidBone::UpperArmR);
  // Taken before any frame has run, so this is the position without the lunge.
  const glm::vec3 handAtRest = Humanoid::Bone(*rig->GetGameObject(), HumanoidBone::LowerArmR)->GetTransform().Position();
  AnimatorExtensions::SetParameter(rig->Anim(), AnimHashes::Attack, true, AnimatorParamType::Bool);
  Frames(20);
  const glm::vec3 lunging = Humanoid::Bone(*rig->GetGameObject(), HumanoidBone::LowerArmR)->GetTransform().Position();
  EXPECT_GT(lunging.z - handAtRest.z, 0.05f) << "the knife arm reaches forward";
  // The force is zero and the ray points up from high above the rig, so the push does nothing but
  // hand the bones over to the ragdoll.
  rig->Ragdoll()->AddForceOnRagdoll({0, 5, 0}, {0, 1, 0}, 0.0f);
  EXPECT_FALSE(rig->Ragdoll()->m_rigidbodies.front()->IsKinematic());
  // Freeze the limbs where they are: only the animator could still move them now.
  rig->Ragdoll()->SetAsKinematic(true);
  const glm::quat before = arm->GetTransform().LocalRotation();
  // A driver still running would now draw the arm back from the lunge, so an arm that stays put
  // shows that none is.
  AnimatorExtensions::SetParameter(rig->Anim(), AnimHashes::Attack, false, AnimatorParamType::Bool);
  Frames(10);
  // The tolerance is about 5 degrees: 2 * acos(0.999).
  EXPECT_GT(std::abs(glm::dot(arm->GetTransform().LocalRotation(), before)), 1.0f - 1e-3f) << "the lunge stays: no driver runs";
  EXPECT_FALSE(rig->Anim()->Enabled());
}

TEST_F(CharacterTest, SetUpListsTheLimbsKinematicOnTheRagdollLayerWithProjectedJoints) {
  SkinnedMeshRig* rig = Character("Rig", {0, 0.5f, 0});
  auto* r = rig->Ragdoll();
  ASSERT_EQ(r->m_rigidbodies.size(), 11u);
  EXPECT_EQ(r->m_Colliders.size(), 11u);
  // The order of the list matters, since a push that finds no limb of its own goes to the first
  // entry.
  EXPECT_EQ(r->m_rigidbodies.front().Get(), Body(rig, HumanoidBone::Hips)) << "the hips are the fallback limb";
  for (auto& b : r->m_rigidbodies) {
    EXPECT_TRUE(b->IsKinematic());
    EXPECT_EQ(b->GetGameObject()->Layer(), ::Ostra::Constant::GameLayers::RAGDOLL);
  }
  std::vector<ConfigurableJoint*> joints;
  rig->GetGameObject()->GetComponentsInChildren(joints);
  // Eleven bodies need ten joints: each limb is tied to the rest once, with one body left as the
  // root.
  EXPECT_EQ(joints.size(), 10u);
  for (auto* j : joints) EXPECT_EQ(j->projectionMode, JointProjectionMode::PositionAndRotation);
}

TEST_F(CharacterTest, APushGoesToTheLimbTheRayHitsOrElseToTheFirstListed) {
  // Without gravity, the velocities read after the push come from the push alone.
  Physics::SetGravity({0, 0, 0});
  SkinnedMeshRig* me = Character("Me", {0, 0.5f, 0});
  // Another character stands in front of me (at -z), facing me.
  SkinnedMeshRig* other = Character("Other", {0, 0.5f, -0.4f}, 180);
  Frames(1);
  // The rays are aimed at a point 0.075 above the head bone's own position.
  const glm::vec3 head = Humanoid::Bone(*me->GetGameObject(), HumanoidBone::Head)->GetTransform().Position() + glm::vec3(0, 0.075f, 0);
  const glm::vec3 back = {0, 0, 1};

  struct Case {
    const char* what;
    glm::vec3 from, dir;
    Rigidbody* expected;
  };
  // The reach is 2, so a start 2.5 away falls short. In the fourth row the ray starts 1.0 from my
  // head and meets the other character about 0.6 along. It is within reach of both, but the first
  // body hit is not mine, so the choice falls back to the hips instead of looking further.
  const Case cases[] = {
      {"a ray into my head from behind", head + glm::vec3(0, 0, 0.5f), -back, Body(me, HumanoidBone::Head)},
      {"a ray that hits nothing", head + glm::vec3(0, 3, 0), back, Body(me, HumanoidBone::Hips)},
      {"a ray longer than 2 to my head", head + glm::vec3(0, 0, 2.5f), -back, Body(me, HumanoidBone::Hips)},
      {"a ray through the other's head first", head + glm::vec3(0, 0, -1.0f), back, Body(me, HumanoidBone::Hips)},
      {"no direction at all", head, glm::vec3(0.0f), Body(me, HumanoidBone::Hips)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(me->Ragdoll()->PickLimb(c.from, c.dir), c.expected);
  }

  // The push itself: an impulse on that limb alone, earlier velocities cleared.
  Body(me, HumanoidBone::Head)->SetVelocity({5, 0, 0});
  // The same ray as in the fourth row, so the hips are the limb to be pushed.
  me->Ragdoll()->AddForceOnRagdoll(head + glm::vec3(0, 0, -1.0f), back, 30.0f);
  Rigidbody* hips = Body(me, HumanoidBone::Hips);
  // An impulse changes velocity by impulse / mass. No frame runs before the reading, so the joints
  // have not yet passed any of it on.
  EXPECT_NEAR(hips->Velocity().z, 30.0f / hips->Mass(), 1e-3f);
  for (auto& b : me->Ragdoll()->m_rigidbodies) {
    EXPECT_FALSE(b->IsKinematic());
    // The head is among these limbs; its velocity of 5 set above must have been cleared.
    if (b.Get() != hips) {
      EXPECT_LT(glm::length(b->Velocity()), 1e-4f) << b->GetGameObject()->Name();
    }
  }
  EXPECT_FALSE(me->Anim()->Enabled());
  for (auto& b : other->Ragdoll()->m_rigidbodies) EXPECT_TRUE(b->IsKinematic()) << "the other character is untouched";
  EXPECT_TRUE(other->Anim()->Enabled());
}

TEST_F(CharacterTest, AThrownBodyComesToRestOnTheGroundInOnePiece) {
  Ground();
  SkinnedMeshRig* rig = Character("Rig", {0, 0.4f, 0});
  Frames(2);
  const glm::vec3 hips = Body(rig, HumanoidBone::Hips)->Position();
  rig->Ragdoll()->AddForceOnRagdoll(hips + glm::vec3(0, 0, -0.5f), {0, 0.3f, 1}, 60.0f);
  // Six seconds at 60 frames each, for the throw, the landing and the settling.
  Frames(60 * 6);
  const float span = 0.8f;  // no limb strays further than a body's length from the hips
  EXPECT_TRUE(rig->Ragdoll()->IsAtRest());
  const glm::vec3 rest = Body(rig, HumanoidBone::Hips)->Position();
  EXPECT_GT(rest.z, 0.3f) << "thrown along the blow";
  for (auto& b : rig->Ragdoll()->m_rigidbodies) {
    SCOPED_TRACE(b->GetGameObject()->Name());
    EXPECT_LT(glm::length(b->Velocity()), 0.05f);
    EXPECT_GT(b->Position().y, -0.02f) << "above the ground";
    EXPECT_LT(b->Position().y, 0.25f) << "lying down";
    EXPECT_LT(glm::distance(b->Position(), rest), span);
  }
}

// The trail puffs by distance, spread along the way a frame covered, and
// leaves nothing while the player stands.
TEST_F(CharacterTest, TheTrailEmitsAlongTheDistanceTravelledOnly) {
  GameObject* obj = GameObject::Create("Trail");
  ParticleSystem* fx = Halvik::Ostra::SlideTrail::AddTo(*obj);
  // With no speed and no radius, a particle stays where it was emitted, so its position shows
  // where along the way it was left.
  fx->Settings().speed = {0.0f, 0.0f};
  fx->Settings().radius = 0.0f;
  Frames(30);
  EXPECT_EQ(fx->ParticleCount(), 0u);
  // One unit in a single frame. Fourteen puffs spread over it lie about 0.07 apart, so the first
  // falls below 0.15 and the last close to 1.0. Emitted only at the end point, they would all sit
  // at 1.0.
  obj->GetTransform().SetPosition({0, 0, 1.0f});
  Frames(1);
  ASSERT_EQ(fx->ParticleCount(), 14u);  // 14 per unit
  float lowest = 1.0f, highest = 0.0f;
  for (const Particle& p : fx->Particles()) {
    lowest = std::min(lowest, fx->WorldPosition(p).z);
    highest = std::max(highest, fx->WorldPosition(p).z);
  }
  EXPECT_LT(lowest, 0.15f);
  EXPECT_NEAR(highest, 1.0f, 0.02f);
  // Spreading the puffs must not leave the object anywhere but at its destination.
  EXPECT_EQ(obj->GetTransform().Position(), glm::vec3(0, 0, 1.0f));
  Frames(10);
  EXPECT_LE(fx->ParticleCount(), 14u) << "no more while standing";
}

}  // namespace
