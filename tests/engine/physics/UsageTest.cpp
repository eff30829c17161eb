// The module's documented example (the Usage block atop
// engine/physics/Physics.h), word for word, and what it must do.
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class PhysicsUsageTest : public TestSupport::EngineTest {};

TEST_F(PhysicsUsageTest, DocumentedExample) {
  constexpr int kCrates = 8;
  auto* box = GameObject::Create("Crate");
  box->SetLayer(kCrates);
  box->AddComponent<Engine::BoxCollider>(glm::vec3(1));
  box->AddComponent<Engine::Rigidbody>()->SetMass(2);
  // The crate sits at the origin with its near face at z -0.5, so the ray from z -5 travels 4.5.
  // That lies within the reach of 10 and beyond the 4 tried below.
  glm::vec3 eye{0, 0, -5}, forward{0, 0, 1};
  GameObject* seen = nullptr;
  if (auto hit = Engine::Physics::Raycast(eye, forward, 10.0f, Engine::LayerMask(kCrates)))
    seen = hit->collider->GetGameObject();
  EXPECT_EQ(seen, box);
  auto hit = Physics::Raycast(eye, forward, 10.0f, LayerMask(kCrates));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-4f) << "the crate's near face";
  EXPECT_EQ(hit->rigidbody, box->GetComponent<Rigidbody>());
  EXPECT_FALSE(Physics::Raycast(eye, forward, 10.0f, LayerMask(kCrates + 1))) << "another layer";
  EXPECT_FALSE(Physics::Raycast(eye, forward, 4.0f, LayerMask(kCrates))) << "out of reach";

  // Thirty frames make half a second, in which a fall of 0.5 needs an acceleration of only about
  // 4. The ray checks come first because the falling crate leaves the ray's line.
  for (int i = 0; i < 30; ++i) Runtime::Frame(1.0 / 60.0);
  EXPECT_LT(box->GetTransform().Position().y, -0.5f) << "a dynamic body falls under gravity";
}

}  // namespace
