// Drawing in a real window (a private Xvfb when there is no display): pixels
// probed where the camera maps known objects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Render.h"
#include "tests/engine/render/GlWindow.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;
using TestSupport::Near;

namespace {

class RenderWindowTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::string why;
    if (!window_.Open(320, 480, &why)) GTEST_SKIP() << "no window: " << why;
  }
  void Draw() {
    Frames(1);
    window_.Grab();
  }
  glm::ivec4 At(const Camera& cam, const glm::vec3& world) {
    const glm::vec3 s = cam.WorldToScreenPoint(world);
    return window_.Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
  }
  static Camera* MakeCamera(glm::vec3 at, glm::vec3 lookAt) {
    GameObject* c = GameObject::Create("Cam");
    c->GetTransform().SetPosition(at);
    c->GetTransform().LookAt(lookAt);
    auto* cam = c->AddComponent<Camera>();
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0, 0, 0, 1};
    return cam;
  }
  void Cube(const std::shared_ptr<Material>& m, glm::vec3 at, float size) {
    GameObject* o = GameObject::Create("Cube");
    o->GetTransform().SetPosition(at);
    o->GetTransform().SetLocalScale(glm::vec3(size));
    o->AddComponent<MeshRenderer>(cube_, m);
  }
  std::shared_ptr<Mesh> cube_ = Mesh::Cube();
  TestSupport::GlWindow window_;
};

TEST_F(RenderWindowTest, FarCubeTakesTheFogColourAndNearOneKeepsItsOwn) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  RenderSettings::fog = true;
  RenderSettings::fogColor = {0.2f, 0.6f, 0.4f, 1};
  RenderSettings::fogStartDistance = 10.0f;
  RenderSettings::fogEndDistance = 30.0f;
  auto red = std::make_shared<Material>("Red", "Unlit", glm::vec4(1, 0, 0, 1));
  Cube(red, {0, 0, 60}, 8.0f);
  Cube(red, {-1.5f, 0, 5}, 1.0f);
  Cube(red, {0, 1.5f, 20}, 2.0f);  // halfway into the fog
  Draw();
  EXPECT_TRUE(Near(At(*cam, {0, 0, 60}), {51, 153, 102, 255})) << TestSupport::Str(At(*cam, {0, 0, 60}));
  EXPECT_TRUE(Near(At(*cam, {-1.5f, 0, 4.5f}), {255, 0, 0, 255}));
  const glm::ivec4 half = At(*cam, {0, 1.5f, 19});
  EXPECT_TRUE(Near(half, {153, 77, 51, 255}, 12)) << "red mixed halfway with the fog: " << TestSupport::Str(half);
  EXPECT_TRUE(Near(At(*cam, {3, -3, 10}), {0, 0, 0, 255})) << "the background shows between them";
  EXPECT_EQ(Renderer::DrawCallsLastFrame(), 1);
}

// Materials that differ in colour alone share one instanced call; each
// instance still shows its own material's colour, and follows a change to it.
TEST_F(RenderWindowTest, OneCallDrawsEachInstanceInItsMaterialsColour) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  RenderSettings::fog = false;
  auto red = std::make_shared<Material>("Red", "Unlit", glm::vec4(1, 0, 0, 1));
  auto blue = std::make_shared<Material>("Blue", "Unlit", glm::vec4(0, 0, 1, 1));
  Cube(red, {-1.5f, 0, 6}, 1.0f);
  Cube(blue, {1.5f, 0, 6}, 1.0f);
  Cube(red, {0, 1.5f, 6}, 1.0f);
  Draw();
  EXPECT_EQ(Renderer::DrawCallsLastFrame(), 1);
  EXPECT_TRUE(Near(At(*cam, {-1.5f, 0, 5.5f}), {255, 0, 0, 255})) << TestSupport::Str(At(*cam, {-1.5f, 0, 5.5f}));
  EXPECT_TRUE(Near(At(*cam, {1.5f, 0, 5.5f}), {0, 0, 255, 255})) << TestSupport::Str(At(*cam, {1.5f, 0, 5.5f}));
  EXPECT_TRUE(Near(At(*cam, {0, 1.5f, 5.5f}), {255, 0, 0, 255}));
  blue->SetColor({0, 1, 0, 1});
  Draw();
  EXPECT_TRUE(Near(At(*cam, {1.5f, 0, 5.5f}), {0, 255, 0, 255})) << TestSupport::Str(At(*cam, {1.5f, 0, 5.5f}));
  EXPECT_TRUE(Near(At(*cam, {-1.5f, 0, 5.5f}), {255, 0, 0, 255}));
}

TEST_F(RenderWindowTest, SkyGradientRunsFromHorizonToTop) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  cam->clearFlags = CameraClear::Skybox;
  cam->fieldOfView = 90.0f;
  RenderSettings::skybox =
      RenderSettings::MakeGradientSky({0, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}, 1.0f);
  Draw();
  const int cx = window_.Width() / 2, cy = window_.Height() / 2;
  EXPECT_TRUE(Near(window_.Pixel(cx, cy), {255, 255, 255, 255}, 10)) << "the horizon";
  const glm::ivec4 top = window_.Pixel(cx, window_.Height() - 1), bottom = window_.Pixel(cx, 0);
  EXPECT_GT(top.b, top.r + 80) << "towards the top colour";
  EXPECT_GT(bottom.g, bottom.r + 80) << "towards the bottom colour";
}

TEST_F(RenderWindowTest, ShadowFallsAwayFromTheLight) {
  Camera* cam = MakeCamera({0, 6, 0.3f}, {0, 0, 0.3f});
  RenderSettings::fog = false;
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({60, 0, 0});  // down and towards +z
  auto* light = sun->AddComponent<Light>();
  light->shadowStrength = 1.0f;
  light->intensity = 0.6f;
  RenderSettings::ambientSkyColor = RenderSettings::ambientEquatorColor = glm::vec3(0.2f);
  auto white = std::make_shared<Material>("White", "Lit");
  GameObject* plane = GameObject::Create("Floor");
  plane->AddComponent<MeshRenderer>(Mesh::Plane(2), white)->castShadows = false;
  Cube(white, {0, 1, 0}, 0.5f);
  Draw();
  const glm::ivec4 shadowed = At(*cam, {0, 0, 0.75f}), lit = At(*cam, {0, 0, -0.8f}), side = At(*cam, {1.5f, 0, 0.75f});
  EXPECT_LT(shadowed.r + 40, lit.r) << TestSupport::Str(shadowed) << " vs " << TestSupport::Str(lit);
  EXPECT_TRUE(Near(lit, side, 4)) << "the floor is lit evenly outside the shadow";
  EXPECT_EQ(Renderer::LastFrame().shadowDrawCalls, 1);
}

// The circular wipe as a full-screen material pass: radius 0 covers every
// pixel, 1 shows every pixel, in between the middle opens first.
TEST_F(RenderWindowTest, WipeCoversAtZeroAndShowsAtOne) {
  MakeCamera({0, 0, 0}, {0, 0, 1})->backgroundColor = {1, 1, 0, 1};
  auto wipe = std::make_shared<Material>("Wipe", "Wipe", glm::vec4(0, 0, 1, 1));
  wipe->SetFloat("_RadiusMax", std::hypot(static_cast<float>(window_.Width()), static_cast<float>(window_.Height())));
  const int id = Renderer::AddOverlaySource([&](Overlay& o) {
    o.AddRect({0, 0}, {static_cast<float>(window_.Width()), static_cast<float>(window_.Height())}, glm::vec4(1),
              nullptr, wipe.get());
  });
  const int w = window_.Width() - 1, h = window_.Height() - 1;
  const glm::ivec2 probes[] = {{w / 2, h / 2}, {0, 0}, {w, h}, {0, h}, {w, 0}, {w / 4, h / 3}};
  struct Case {
    float radius;
    glm::ivec4 centre, corner;
  };
  const glm::ivec4 cover{0, 0, 255, 255}, scene{255, 255, 0, 255};
  for (const Case& c : {Case{0.0f, cover, cover}, Case{1.0f, scene, scene}, Case{0.5f, scene, cover}}) {
    SCOPED_TRACE(c.radius);
    wipe->SetFloat("_Radius", c.radius);
    Draw();
    EXPECT_TRUE(Near(window_.Pixel(probes[0].x, probes[0].y), c.centre));
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(Near(window_.Pixel(probes[i].x, probes[i].y), c.corner)) << i;
    if (c.radius != 0.5f) {
      EXPECT_TRUE(Near(window_.Pixel(probes[5].x, probes[5].y), c.centre));
    }
  }
  EXPECT_EQ(Renderer::LastFrame().overlayDrawCalls, 1);
  Renderer::RemoveOverlaySource(id);
}

}  // namespace
