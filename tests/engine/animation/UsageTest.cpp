// The module's documented example (the Usage block atop
// engine/animation/Animation.h), word for word, and what it must do.
#include "engine/animation/Animation.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class AnimationUsageTest : public TestSupport::EngineTest {};

TEST_F(AnimationUsageTest, DocumentedExample) {
  struct SwingPose : Engine::PoseDriver {
    explicit SwingPose(Transform* bone) : arm(bone) {}
    void Evaluate(Engine::Animator& animator, float) override {
      if (animator.ConsumeTrigger(Engine::NameToId("Attack"))) arm->SetLocalEulerAngles({0, 0, 90});
    }
    Transform* arm;
  };
  GameObject* obj = GameObject::Create("Knight");
  Transform* armBone = &GameObject::Create("Arm", &obj->GetTransform())->GetTransform();
  auto* anim = obj->AddComponent<Engine::Animator>();
  anim->AddParameter("Attack", Engine::AnimatorParameterType::Trigger);
  anim->AddPoseDriver<SwingPose>(armBone);
  anim->SetTrigger(Engine::NameToId("Attack"));
  EXPECT_EQ(armBone->LocalEulerAngles(), glm::vec3(0)) << "nothing moves before the frame";
  Runtime::Frame(1.0 / 60.0);  // after Update: the driver swings the arm
  EXPECT_NEAR(armBone->LocalEulerAngles().z, 90.0f, 1e-3f);
  EXPECT_FALSE(anim->IsTriggerSet(Engine::NameToId("Attack"))) << "the driver consumed it";
}

}  // namespace
