// The module's documented example (the Usage block atop
// engine/render/Render.h), word for word, and what it must do.
#include "engine/render/Render.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class RenderUsageTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::Set(1080, 1920, 420.0f);
  }
};

TEST_F(RenderUsageTest, DocumentedExample) {
  auto mat = std::make_shared<Engine::Material>("Block", "Lit", glm::vec4(0.9f, 0.6f, 0.3f, 1));
  GameObject* block = GameObject::Create("Block");
  block->AddComponent<Engine::MeshRenderer>(Engine::Mesh::Cube(), mat);
  GameObject* eye = GameObject::Create("Main Camera");
  eye->AddComponent<Engine::Camera>();
  eye->GetTransform().SetPosition({0, 2, -6});
  eye->GetTransform().LookAt({0, 0, 0});
  Runtime::Frame(1.0 / 60.0);  // the frame ends with its drawing
  int calls = Engine::Renderer::DrawCallsLastFrame();
  EXPECT_EQ(calls, 1) << "the cube alone: no light casts its shadow, no sky material is set";
  EXPECT_EQ(Renderer::LastFrame().instances, 1);
  EXPECT_EQ(Renderer::LastFrame().shadowDrawCalls, 0);
}

}  // namespace
