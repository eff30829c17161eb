// The drawing adapter, headless: the renderer runs everything but the GL calls.
#include "engine/particles/Particles.h"
#include "engine/render/Render.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class ParticleRendererTest : public TestSupport::EngineTest {};

TEST_F(ParticleRendererTest, LiveParticlesBecomeCameraFacingQuadsInOneDrawCall) {
  GameObject* camObj = GameObject::Create("Main Camera");
  camObj->SetTag("MainCamera");
  camObj->AddComponent<Camera>();
  camObj->GetTransform().SetEulerAngles({0, 90, 0});  // looking along +x: right is -z, up is +y

  // A turned and scaled emitter: the quads must still face the camera in world space.
  GameObject* fxObj = GameObject::Create("Sparks");
  fxObj->GetTransform().SetPosition({6, 1, 0});
  fxObj->GetTransform().SetEulerAngles({30, 45, 0});
  fxObj->GetTransform().SetLocalScale({2, 2, 2});
  auto* fx = fxObj->AddComponent<ParticleSystem>();
  // With no speed the three particles stay at the emitter's origin, so the first quad's centre is
  // known to be (6, 1, 0).
  fx->Settings().speed = {0.0f, 0.0f};
  fx->Settings().size = {0.5f, 0.5f};
  // Longer than the single frame run first and shorter than the 20 frames (a third of a second)
  // run later, so one burst shows both the drawn and the empty state.
  fx->Settings().lifetime = {0.25f, 0.25f};
  fx->Settings().bursts = {{0.0f, 3}};
  auto* pr = fxObj->AddComponent<ParticleRenderer>();
  fx->Play();

  Frames(1);
  const Mesh& mesh = *pr->DynamicMesh();
  // Three particles give 3 x 4 = 12 vertices and 3 x 2 = 6 triangles.
  ASSERT_EQ(mesh.Vertices().size(), 12u);
  EXPECT_EQ(mesh.TriangleCount(), 6u);
  // The vertices are in the emitter's own space, so its turn and scale have to be applied before
  // they can be compared with the camera's axes.
  const glm::mat4 model = fxObj->GetTransform().LocalToWorld();
  const glm::vec3 corner[4] = {glm::vec3(model * glm::vec4(mesh.Vertices()[0].position, 1)),
                               glm::vec3(model * glm::vec4(mesh.Vertices()[1].position, 1)),
                               glm::vec3(model * glm::vec4(mesh.Vertices()[2].position, 1)),
                               glm::vec3(model * glm::vec4(mesh.Vertices()[3].position, 1))};
  // Bottom-left, top-left, top-right, bottom-right as the camera sees them, 0.5 across.
  const glm::vec3 centre(6, 1, 0);
  // Half of 0.5 is 0.25, and left is +z for this camera. The emitter's scale of 2 must not widen
  // the quad in world space.
  EXPECT_NEAR(glm::distance(corner[0], centre + glm::vec3(0, -0.25f, 0.25f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(corner[2], centre + glm::vec3(0, 0.25f, -0.25f)), 0.0f, 1e-4f);
  for (const glm::vec3& c : corner) EXPECT_NEAR(c.x, 6.0f, 1e-4f) << "flat to the view";
  EXPECT_GE(Renderer::LastFrame().drawCalls, 1);

  // Taken while the burst is alive, so that whatever else the frame draws cancels out in the
  // comparison below.
  const int withParticles = Renderer::LastFrame().drawCalls;
  Frames(20);
  EXPECT_EQ(fx->ParticleCount(), 0u);
  EXPECT_TRUE(pr->DynamicMesh()->Vertices().empty());
  EXPECT_EQ(Renderer::LastFrame().drawCalls, withParticles - 1) << "no particles, no draw";
}

TEST_F(ParticleRendererTest, TheDefaultMaterialIsSharedBlendedAndRound) {
  auto a = ParticleRenderer::DefaultMaterial();
  auto b = GameObject::Create("fx")->AddComponent<ParticleRenderer>()->GetMaterial();
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a->Transparent());
  ASSERT_NE(a->MainTexture(), nullptr);
  const auto& px = a->MainTexture()->Pixels();
  const int w = a->MainTexture()->Width();
  // Four bytes per pixel with alpha last: the index is (row x width + column) x 4 + 3.
  EXPECT_EQ(px[static_cast<size_t>(((w / 2) * w + w / 2) * 4 + 3)], 255) << "solid in the middle";
  EXPECT_EQ(px[3], 0) << "clear in the corner";
}

}  // namespace
