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
  EXPECT_LT(crate->transform().Position().y, 3.0f) << "the crate falls";
  Steps(240);
  EXPECT_NEAR(crate->transform().Position().y, 0.5f, 0.03f) << "it rests with its bottom on the floor top";
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
  EXPECT_NEAR(std::abs(glm::dot(crate->transform().Rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-3f)
      << "a flat drop does not tip it";
}

}  // namespace PhysicsTests
