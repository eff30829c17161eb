// The module's documented example (the Usage block atop
// engine/camera/Camera.h), word for word, and what it must do.
#include "engine/camera/Camera.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class CameraUsageTest : public TestSupport::EngineTest {};

TEST_F(CameraUsageTest, DocumentedExample) {
  GameObject* mainCamera = GameObject::Create("Main Camera");
  mainCamera->AddComponent<Engine::Camera>();
  GameObject* target = GameObject::Create("Player");
  auto* brain = mainCamera->AddComponent<Engine::CameraBrain>();
  brain->defaultBlend = 0.8f;
  auto* vcam = GameObject::Create("CM Follow")->AddComponent<Engine::VirtualCamera>();
  vcam->SetFollow(&target->GetTransform());
  vcam->SetLookAt(&target->GetTransform());
  vcam->followOffset = {0, 8, -5};
  vcam->SetPriority(100);  // the highest active priority is live
  Runtime::Frame(1.0 / 60.0);
  EXPECT_EQ(brain->ActiveVirtualCamera(), vcam);
  const Transform& seat = mainCamera->GetTransform();
  EXPECT_NEAR(glm::distance(seat.Position(), glm::vec3(0, 8, -5)), 0.0f, 1e-4f) << "the first live camera cuts in";
  EXPECT_NEAR(glm::dot(seat.Forward(), glm::normalize(glm::vec3(0, -8, 5))), 1.0f, 1e-4f) << "looking at the player";
}

}  // namespace
