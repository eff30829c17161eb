// Drawing in a real window (a private Xvfb when there is no display): pixels
// probed where the camera maps known objects.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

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
  // A white block above a white floor that takes its shadow, lit from
  // above and towards +z; no fog.
  void ShadowScene() {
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

// The sky is drawn behind the scene (after the opaque batches, where they
// left the far depth): what stands in front keeps its own colour, a blended
// object over the sky mixes with it, and the sky around them is untouched.
TEST_F(RenderWindowTest, SkyGradientRunsFromHorizonToTop) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1});
  cam->clearFlags = CameraClear::Skybox;
  cam->fieldOfView = 90.0f;
  RenderSettings::fog = false;
  RenderSettings::skybox =
      RenderSettings::MakeGradientSky({0, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}, 1.0f);
  auto red = std::make_shared<Material>("Red", "Unlit");
  red->SetColor({1, 0, 0, 1});
  Cube(red, {-1.5f, 0, 4}, 1.0f);
  auto glass = std::make_shared<Material>("Glass", "Unlit");
  glass->SetColor({0, 0, 0, 0.5f});
  glass->SetTransparent(true);
  Cube(glass, {1.5f, 0, 4}, 1.0f);
  Draw();
  const int cx = window_.Width() / 2, cy = window_.Height() / 2;
  EXPECT_TRUE(Near(window_.Pixel(cx, cy), {255, 255, 255, 255}, 10)) << "the horizon";
  const glm::ivec4 top = window_.Pixel(cx, window_.Height() - 1), bottom = window_.Pixel(cx, 0);
  EXPECT_GT(top.b, top.r + 80) << "towards the top colour";
  EXPECT_GT(bottom.g, bottom.r + 80) << "towards the bottom colour";
  EXPECT_TRUE(Near(At(*cam, {-1.5f, 0, 3.5f}), {255, 0, 0, 255}, 6)) << TestSupport::Str(At(*cam, {-1.5f, 0, 3.5f}));
  EXPECT_TRUE(Near(At(*cam, {1.5f, 0, 3.5f}), {128, 128, 128, 255}, 10))
      << "half black over the white horizon: " << TestSupport::Str(At(*cam, {1.5f, 0, 3.5f}));
}

TEST_F(RenderWindowTest, ShadowFallsAwayFromTheLight) {
  Camera* cam = MakeCamera({0, 6, 0.3f}, {0, 0, 0.3f});
  ShadowScene();
  Draw();
  const glm::ivec4 shadowed = At(*cam, {0, 0, 0.75f}), lit = At(*cam, {0, 0, -0.8f}), side = At(*cam, {1.5f, 0, 0.75f});
  EXPECT_LT(shadowed.r + 40, lit.r) << TestSupport::Str(shadowed) << " vs " << TestSupport::Str(lit);
  EXPECT_TRUE(Near(lit, side, 4)) << "the floor is lit evenly outside the shadow";
  EXPECT_EQ(Renderer::LastFrame().shadowDrawCalls, 1);
}

// A shadow's edge is soft: seen from close by, the floor across the edge of
// a block's shadow steps through many levels between shadow and light, not
// the few a grid of four taps would give, and only gets lighter outwards.
TEST_F(RenderWindowTest, ShadowEdgeFadesThroughManyLevels) {
  Renderer::SetShadowMapSize(256);
  Camera* cam = MakeCamera({0.25f, 0.6f, 0.55f}, {0.25f, 0, 0.6f});
  ShadowScene();
  Draw();
  Renderer::SetShadowMapSize(2048);
  const int y = static_cast<int>(cam->WorldToScreenPoint({0.25f, 0, 0.6f}).y);
  std::vector<int> row;
  for (int x = 0; x < window_.Width(); ++x) row.push_back(window_.Pixel(x, y).r);
  const int dark = row.front(), bright = row.back();
  ASSERT_LT(dark + 40, bright) << "the row runs from the shadow into the light";
  std::set<int> between;
  for (size_t i = 1; i < row.size(); ++i) {
    EXPECT_GE(row[i] + 2, row[i - 1]) << "lighter outwards, at x " << i;
    if (row[i] > dark + 2 && row[i] < bright - 2) between.insert(row[i]);
  }
  EXPECT_GE(between.size(), 8u) << "levels across the edge";
}

// Drawing still renderers from their pools must not show: the same lit,
// shadowed scene of scaled, turned and parented blocks draws the same pixels
// pooled and drawn one by one, also after members moved, switched off, took
// another mesh or material (of the same key or another) and a shared
// material changed colour. The cubes are enough for a pool drawn from its
// own buffer, the spheres few enough to be copied into the frame's.
TEST_F(RenderWindowTest, StaticBatchDrawsWhatItsMembersDrew) {
  MakeCamera({0, 5, -4}, {0, 0, 0.5f});
  RenderSettings::fog = false;
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({50, 30, 0});
  sun->AddComponent<Light>()->shadowStrength = 1.0f;
  auto warm = std::make_shared<Material>("Warm", "Lit", glm::vec4(0.9f, 0.6f, 0.3f, 1));
  auto cool = std::make_shared<Material>("Cool", "Lit", glm::vec4(0.3f, 0.5f, 0.9f, 1));
  GameObject* board = GameObject::Create("Board");
  board->GetTransform().SetEulerAngles({0, 20, 0});
  auto sphere = Mesh::Sphere(10, 6, true);
  std::vector<MeshRenderer*> parts;
  for (int i = 0; i < 96; ++i) {
    GameObject* cell = GameObject::Create("Cell", &board->GetTransform());
    cell->GetTransform().SetLocalPosition({0.45f * static_cast<float>(i % 12) - 2.5f, 0, 0.45f * static_cast<float>(i / 12) - 1.6f});
    GameObject* part = GameObject::Create("Part", &cell->GetTransform());
    part->GetTransform().SetLocalScale({0.35f, 0.15f + 0.05f * static_cast<float>(i % 3), 0.3f});
    part->GetTransform().SetLocalEulerAngles({0, 15.0f * static_cast<float>(i), 0});
    parts.push_back(part->AddComponent<MeshRenderer>(i % 4 ? cube_ : sphere, i % 3 ? warm : cool));
  }
  auto pixels = [&] {
    Draw();
    std::vector<glm::ivec4> out;
    for (int y = 0; y < window_.Height(); ++y)
      for (int x = 0; x < window_.Width(); ++x) out.push_back(window_.Pixel(x, y));
    return out;
  };
  auto expectSame = [&](const std::vector<glm::ivec4>& a, const std::vector<glm::ivec4>& b) {
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
      if (!Near(a[i], b[i], 3)) ++differing;
    // A handful of edge pixels may round the other way.
    EXPECT_LE(differing, window_.Width() * window_.Height() / 1000);
  };
  const std::vector<glm::ivec4> alone = pixels();
  std::vector<GameObject*> cells;
  for (Transform* t : board->GetTransform().Children()) cells.push_back(t->GetGameObject());
  Renderer::CombineStatic(cells);
  ASSERT_EQ(Renderer::RendererCount(), 0u);
  {
    SCOPED_TRACE("pooled");
    expectSame(pixels(), alone);
  }

  auto green = std::make_shared<Material>("Green", "Lit", glm::vec4(0.2f, 0.8f, 0.3f, 1));
  auto glow = std::make_shared<Material>("Glow", "Lit", glm::vec4(0.8f, 0.2f, 0.7f, 1));
  glow->SetFloat("_Unused", 1.0f);  // a key of its own
  parts[1]->GetTransform().SetLocalPosition({0, 0.4f, 0});
  parts[2]->GetGameObject()->SetActive(false);
  parts[4]->SetSharedMaterial(green);
  parts[5]->SetSharedMaterial(green);
  parts[6]->SetSharedMaterial(glow);
  parts[7]->SetMesh(sphere);
  cool->SetColor({0.1f, 0.9f, 0.9f, 1});
  const std::vector<glm::ivec4> changed = pixels();
  EXPECT_EQ(Renderer::RendererCount(), 2u) << "the part that moved and the one with another mesh";
  for (MeshRenderer* r : parts) r->LeaveStaticBatch();
  EXPECT_EQ(Renderer::RendererCount(), 95u);
  {
    SCOPED_TRACE("changed, pooled and alone");
    const std::vector<glm::ivec4> changedAlone = pixels();
    expectSame(changed, changedAlone);
    int moved = 0;
    for (size_t i = 0; i < alone.size(); ++i)
      if (!Near(alone[i], changedAlone[i], 3)) ++moved;
    EXPECT_GT(moved, window_.Width() * window_.Height() / 100) << "the changes show";
  }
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
