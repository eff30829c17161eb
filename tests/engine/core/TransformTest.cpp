#include <glm/gtc/epsilon.hpp>

#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, 1e-4f))) << a.x << "," << a.y << "," << a.z << " vs " << b.x << ","
                                                         << b.y << "," << b.z;
}

class TransformTest : public TestSupport::EngineTest {};

TEST_F(TransformTest, AxesAndEulerConvention) {
  ExpectNear(EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});   // yaw +90: forward becomes right
  ExpectNear(EulerToQuat({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});  // pitch +90: forward looks down
  ExpectNear(EulerToQuat({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});   // roll +90: right becomes up
  const glm::vec3 angles[] = {{10, 20, 30}, {0, 270, 0}, {45, 180, 5}, {300, 10, 350}};
  for (auto& e : angles) ExpectNear(QuatToEuler(EulerToQuat(e)), e);
}

TEST_F(TransformTest, WorldPoseThroughParentsAndReparenting) {
  GameObject* parent = GameObject::Create("parent");
  parent->GetTransform().SetPosition({1, 0, 0});
  parent->GetTransform().SetEulerAngles({0, 90, 0});
  parent->GetTransform().SetLocalScale(glm::vec3(2.0f));
  GameObject* child = GameObject::Create("child", &parent->GetTransform());
  child->GetTransform().SetLocalPosition({0, 0, 1});
  ExpectNear(child->GetTransform().Position(), {3, 0, 0});
  child->GetTransform().SetPosition({1, 1, 1});
  ExpectNear(child->GetTransform().Position(), {1, 1, 1});
  ExpectNear(parent->GetTransform().InverseTransformPoint({1, 1, 1}), child->GetTransform().LocalPosition());

  child->GetTransform().SetParent(nullptr, true);  // keeps the world pose
  ExpectNear(child->GetTransform().Position(), {1, 1, 1});
  ExpectNear(child->GetTransform().EulerAngles(), {0, 90, 0});
  ExpectNear(child->GetTransform().LocalScale(), glm::vec3(2.0f));
  EXPECT_EQ(parent->GetTransform().ChildCount(), 0u);
  EXPECT_EQ(SceneManager::ActiveScene()->RootCount(), 2u);
}

TEST_F(TransformTest, DeactivatingAParentDeactivatesTheSubtree) {
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", &a->GetTransform());
  GameObject* c = GameObject::Create("c", &b->GetTransform());
  c->SetActive(false);
  a->SetActive(false);
  EXPECT_FALSE(b->ActiveInHierarchy());
  a->SetActive(true);
  EXPECT_TRUE(b->ActiveInHierarchy());
  EXPECT_FALSE(c->ActiveInHierarchy()) << "its own flag still holds it off";
  EXPECT_EQ(SceneManager::Find("c"), nullptr) << "Find sees active objects only";
}

}  // namespace
