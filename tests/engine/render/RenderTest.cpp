// Drawing without a context: meshes, materials, cameras and the batcher's
// draw-call counts (the same numbers the GL path issues).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Render.h"
#include "tests/engine/render/BoardScene.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class RenderTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::Set(1080, 1920, 420.0f);
  }
  static GameObject* Block(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& m, glm::vec3 at) {
    GameObject* o = GameObject::Create("Block");
    o->GetTransform().SetPosition(at);
    o->AddComponent<MeshRenderer>(mesh, m);
    return o;
  }
  static GameObject* CameraAt(glm::vec3 at, glm::vec3 lookAt) {
    GameObject* c = GameObject::Create("Cam");
    c->AddComponent<Camera>();
    c->GetTransform().SetPosition(at);
    c->GetTransform().LookAt(lookAt);
    return c;
  }
};

struct ShapeCase {
  const char* name;
  std::shared_ptr<Mesh> (*make)();
  glm::vec3 halfExtent;
};

// Every face of a closed shape is wound so that its normal points away from
// the shape's axis; a flipped face would be culled from the outside.
TEST_F(RenderTest, ProceduralShapesFaceOutwardAndFitTheirBounds) {
  const ShapeCase cases[] = {
      {"cube", [] { return Mesh::Cube(); }, {0.5f, 0.5f, 0.5f}},
      {"cylinder", [] { return Mesh::Cylinder(10); }, {0.5f, 0.5f, 0.5f}},
      {"cone", [] { return Mesh::Cone(9); }, {0.5f, 0.5f, 0.5f}},
      {"sphere", [] { return Mesh::Sphere(10, 7); }, {0.5f, 0.5f, 0.5f}},
      {"capsule", [] { return Mesh::Capsule(10, 3); }, {0.5f, 1.0f, 0.5f}},
      {"torus", [] { return Mesh::Torus(0.5f, 0.2f, 12, 8); }, {0.7f, 0.2f, 0.7f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = c.make();
    ASSERT_GT(m->TriangleCount(), 8u);
    EXPECT_TRUE(glm::all(glm::lessThanEqual(m->BoundsMax(), c.halfExtent + 1e-3f)));
    EXPECT_TRUE(glm::all(glm::greaterThanEqual(m->BoundsMin(), -c.halfExtent - 1e-3f)));
    EXPECT_NEAR(m->BoundsMax().y, c.halfExtent.y, 1e-3f);
    EXPECT_NEAR(m->BoundsMin().y, -c.halfExtent.y, 1e-3f);
    const auto& v = m->Vertices();
    const auto& idx = m->Indices();
    for (size_t t = 0; t < idx.size(); t += 3) {
      const glm::vec3 a = v[idx[t]].position, b = v[idx[t + 1]].position, cc = v[idx[t + 2]].position;
      const glm::vec3 n = glm::cross(b - a, cc - a), centroid = (a + b + cc) / 3.0f;
      glm::vec3 away = centroid;
      if (std::string(c.name) == "torus") {
        const glm::vec3 ring = glm::normalize(glm::vec3(centroid.x, 0, centroid.z)) * 0.5f;
        away = centroid - ring;
      } else if (std::string(c.name) == "capsule") {
        away.y -= glm::clamp(centroid.y, -0.5f, 0.5f);
      }
      ASSERT_GT(glm::dot(n, away), 0.0f) << "triangle " << t / 3 << " faces inwards";
      // Flat shading: the stored normal is the face's own.
      ASSERT_GT(glm::dot(glm::normalize(n), v[idx[t]].normal), 0.999f);
    }
  }
}

TEST_F(RenderTest, SmoothNormalsFollowTheSurfaceAndMeshesFromArraysGetNormals) {
  auto s = Mesh::Sphere(16, 12, true);
  for (const Vertex& v : s->Vertices()) ASSERT_GT(glm::dot(v.normal, glm::normalize(v.position)), 0.99f);
  // One triangle wound clockwise seen from +y (our front-face rule) faces up.
  auto tri = Mesh::FromArrays({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
  for (const Vertex& v : tri->Vertices()) EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f);
}

TEST_F(RenderTest, DynamicMeshRefillsKeepCapacityAndBumpTheVersion) {
  Mesh m;
  for (int frame = 0; frame < 3; ++frame) {
    const uint64_t before = m.Version();
    m.Clear();
    for (int q = 0; q < 50; ++q) {
      const uint32_t a = m.AddVertex({}), b = m.AddVertex({}), c = m.AddVertex({}), d = m.AddVertex({});
      m.AddQuad(a, b, c, d);
    }
    EXPECT_GT(m.Version(), before);
    EXPECT_EQ(m.TriangleCount(), 100u);
  }
  const size_t cap = m.Vertices().capacity();
  m.Clear();
  EXPECT_EQ(m.Vertices().capacity(), cap);
}

// A painted texture draws its pixels once, when they are first needed, and
// a change made before that lands on the drawn picture, not under it.
TEST_F(RenderTest, APaintedTextureDrawsOnceWhenItsPixelsAreFirstNeeded) {
  int draws = 0;
  auto paint = [&draws](Texture2D& t) {
    ++draws;
    for (int y = 0; y < t.Height(); ++y)
      for (int x = 0; x < t.Width(); ++x) t.SetPixel(x, y, {1, 0, 0, 1});
  };
  const auto read = Texture2D::Painted(4, 2, paint);
  EXPECT_EQ(read->Width(), 4);
  EXPECT_EQ(read->Height(), 2);
  EXPECT_EQ(draws, 0) << "nothing is drawn until the pixels are needed";
  ASSERT_EQ(read->Pixels().size(), 4u * 2u * 4u);
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(read->Pixels()[0], 255);
  const uint64_t version = read->Version();
  (void)read->Pixels();
  EXPECT_EQ(draws, 1) << "drawn once";
  EXPECT_EQ(read->Version(), version);

  const auto changed = Texture2D::Painted(4, 2, paint);
  changed->SetPixel(1, 1, {0, 0, 1, 1});
  EXPECT_EQ(draws, 2);
  const uint8_t* p = &changed->Pixels()[(1 * 4 + 1) * 4];
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[2], 255) << "the change is on top of the picture";
  EXPECT_EQ(changed->Pixels()[0], 255);
}

TEST_F(RenderTest, MaterialsAreSharedUntilARendererAsksForItsOwn) {
  auto shared = std::make_shared<Material>("Gem", "Lit", glm::vec4(0, 1, 0, 1));
  shared->SetFloat("_Radius", 0.25f);
  shared->SetColor("_TopColor", {1, 0, 0, 1});
  EXPECT_FLOAT_EQ(shared->GetFloat("_Radius"), 0.25f);
  EXPECT_FLOAT_EQ(shared->GetFloat("_Missing", 7.0f), 7.0f);
  EXPECT_EQ(shared->GetColor("_TopColor"), glm::vec4(1, 0, 0, 1));
  EXPECT_FALSE(shared->Transparent());
  EXPECT_TRUE(Material("Smoke", "Particles").Transparent());

  auto* a = Block(Mesh::Cube(), shared, {})->GetComponent<MeshRenderer>();
  auto* b = Block(Mesh::Cube(), shared, {})->GetComponent<MeshRenderer>();
  auto own = a->Material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(a->Material(), own) << "the copy is made once";
  own->SetColor({1, 0, 0, 1});
  own->SetFloat("_Radius", 0.9f);
  EXPECT_EQ(b->SharedMaterial()->Color(), glm::vec4(0, 1, 0, 1));
  EXPECT_FLOAT_EQ(shared->GetFloat("_Radius"), 0.25f);
  a->SetSharedMaterial(shared);
  EXPECT_EQ(a->SharedMaterial(), shared);
  EXPECT_NE(a->Material(), shared) << "a new shared material is copied again on demand";
}

// x right, y up, z forward: a camera at the origin looking down +z sees +x on
// the right and +y at the top; a yaw of 90 makes it look down +x.
TEST_F(RenderTest, CameraMapsWorldAxesToTheScreen) {
  GameObject* c = CameraAt({0, 0, 0}, {0, 0, 10});
  auto* cam = c->GetComponent<Camera>();
  const glm::vec3 centre = cam->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 540.0f, 0.5f);
  EXPECT_NEAR(centre.y, 960.0f, 0.5f);
  EXPECT_NEAR(centre.z, 10.0f, 1e-3f);
  EXPECT_GT(cam->WorldToScreenPoint({1, 0, 10}).x, 600.0f);
  EXPECT_GT(cam->WorldToScreenPoint({0, 1, 10}).y, 1000.0f);
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -10}).z, 0.0f) << "behind the camera";

  const glm::vec3 p(1.5f, -2.0f, 8.0f);
  const Ray r = cam->ScreenPointToRay(glm::vec2(cam->WorldToScreenPoint(p)));
  EXPECT_LT(glm::length(glm::cross(r.direction, glm::normalize(p - r.origin))), 1e-4f);
  EXPECT_LT(glm::length(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(p)) - p), 1e-3f);

  c->GetTransform().SetEulerAngles({0, 90, 0});
  EXPECT_NEAR(cam->WorldToScreenPoint({10, 0, 0}).x, 540.0f, 0.5f);
  EXPECT_LT(cam->WorldToScreenPoint({10, 0, 10}).x, 540.0f) << "+z is to the left of a camera facing +x";

  cam->orthographic = true;
  cam->orthographicSize = 5.0f;
  c->GetTransform().SetEulerAngles({0, 0, 0});
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 5, 3}).y, 1920.0f, 0.5f);
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 5, 30}).y, 1920.0f, 0.5f) << "no perspective";
}

TEST_F(RenderTest, FullBoardDrawsWithinFiftyCalls) {
  TestSupport::BoardScene board = TestSupport::BuildBoardScene();
  Frames(2);
  const RenderStats& s = Renderer::LastFrame();
  ASSERT_GT(board.renderers, 200u);
  EXPECT_EQ(s.instances, static_cast<int>(board.renderers));
  EXPECT_LE(s.drawCalls, 50);
  // Ten lit materials that differ in colour alone over six meshes: one call per
  // mesh in the main pass, one per mesh in the shadow pass, plus the sky.
  EXPECT_EQ(s.shadowDrawCalls, 6);
  EXPECT_EQ(s.drawCalls, 6 + 6 + 1);
}

// The shadow pass draws depth only, so it groups by geometry whatever the
// material; the main pass splits by whatever the shader reads as a uniform.
TEST_F(RenderTest, ShadowPassGroupsByMeshAndMainPassByWhatMaterialsReallyDiffer) {
  GameObject* cam = CameraAt({0, 5, -10}, {0, 0, 0});
  cam->GetComponent<Camera>()->clearFlags = CameraClear::SolidColor;
  GameObject::Create("Sun")->AddComponent<Light>();
  auto cube = Mesh::Cube();
  auto base = [] { return std::make_shared<Material>("Base", "Lit", glm::vec4(0.8f, 0.2f, 0.2f, 1)); };
  struct Case {
    const char* name;
    void (*change)(Material&);
    int mainCalls;
  };
  const Case cases[] = {
      {"colour alone", [](Material& m) { m.SetColor({0.1f, 0.3f, 0.9f, 1}); }, 1},
      {"a float property", [](Material& m) { m.SetFloat("_Glow", 1.0f); }, 2},
      {"a colour property", [](Material& m) { m.SetColor("_Rim", glm::vec4(1)); }, 2},
      {"another shader", [](Material& m) { m.SetShader(Shader::Find("Unlit")); }, 2},
      {"a texture", [](Material& m) { m.SetMainTexture(std::make_shared<Texture2D>(2, 2)); }, 2},
      {"no back-face culling", [](Material& m) { m.cull = CullMode::Off; }, 2},
      {"a later queue", [](Material& m) { m.renderQueueOffset = 1; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = base(), b = base();
    c.change(*b);
    std::vector<GameObject*> made;
    for (int i = 0; i < 6; ++i) made.push_back(Block(cube, i % 2 ? a : b, {static_cast<float>(i), 0, 0}));
    Frames(1);
    const RenderStats& s = Renderer::LastFrame();
    EXPECT_EQ(s.shadowDrawCalls, 1) << "one mesh, one depth call";
    EXPECT_EQ(s.drawCalls - s.shadowDrawCalls, c.mainCalls);
    EXPECT_EQ(s.instances, 6);
    for (GameObject* o : made) GameObject::Destroy(o);
    Frames(1);
  }

  // Casters of two meshes: two depth calls. A renderer that casts no shadow,
  // or a transparent one, draws in the main pass only.
  auto lit = base();
  for (int i = 0; i < 4; ++i) Block(cube, lit, {static_cast<float>(i), 0, 0});
  Block(Mesh::Sphere(), lit, {0, 0, 2});
  Frames(1);
  EXPECT_EQ(Renderer::LastFrame().shadowDrawCalls, 2);
  EXPECT_EQ(Renderer::DrawCallsLastFrame(), 4);
  Block(Mesh::Cylinder(), lit, {0, 0, 4})->GetComponent<MeshRenderer>()->castShadows = false;
  Block(Mesh::Cone(), std::make_shared<Material>("Glass", "Particles"), {0, 0, 6});
  Frames(1);
  EXPECT_EQ(Renderer::LastFrame().shadowDrawCalls, 2);
  EXPECT_EQ(Renderer::DrawCallsLastFrame(), 6);
  EXPECT_EQ(Renderer::LastFrame().instances, 7);
}

TEST_F(RenderTest, DrawCallsFollowMaterialsLayersAndTransparency) {
  GameObject* cam = CameraAt({0, 5, -10}, {0, 0, 0});
  cam->GetComponent<Camera>()->clearFlags = CameraClear::SolidColor;
  auto cube = Mesh::Cube();
  auto red = std::make_shared<Material>("Red", "Unlit", glm::vec4(1, 0, 0, 1));
  auto blue = std::make_shared<Material>("Blue", "Lit", glm::vec4(0, 0, 1, 1));
  for (int i = 0; i < 10; ++i) Block(cube, red, {static_cast<float>(i), 0, 0});
  Frames(1);
  EXPECT_EQ(Renderer::DrawCallsLastFrame(), 1) << "ten cubes of one material are one instanced call";

  GameObject* b = Block(cube, blue, {0, 0, 2});
  Frames(1);
  EXPECT_EQ(Renderer::DrawCallsLastFrame(), 2);
  b->SetLayer(5);
  cam->GetComponent<Camera>()->cullingMask = ~(1u << 5);
  Frames(1);
  EXPECT_EQ(Renderer::DrawCallsLastFrame(), 1) << "layer 5 is masked out";
  b->GetComponent<MeshRenderer>()->SetEnabled(false);
  cam->GetComponent<Camera>()->cullingMask = ~0u;
  Frames(1);
  EXPECT_EQ(Renderer::DrawCallsLastFrame(), 1) << "a disabled renderer draws nothing";

  // Transparent objects draw back to front: same-material neighbours in that
  // order merge, an interleaved one splits them.
  auto glassA = std::make_shared<Material>("GlassA", "Particles");
  auto glassB = std::make_shared<Material>("GlassB", "Particles");
  glassB->SetMainTexture(std::make_shared<Texture2D>(2, 2));
  Block(cube, glassA, {0, 0, 5});
  Block(cube, glassA, {0, 0, 6});
  Frames(1);
  EXPECT_EQ(Renderer::DrawCallsLastFrame(), 2);
  Block(cube, glassB, {0, 0, 5.5f});
  Frames(1);
  EXPECT_EQ(Renderer::DrawCallsLastFrame(), 4);
}

TEST_F(RenderTest, SubMeshesDrawWithTheirOwnSlots) {
  CameraAt({0, 5, -10}, {0, 0, 0})->GetComponent<Camera>()->clearFlags = CameraClear::SolidColor;
  auto mesh = std::make_shared<Mesh>();
  mesh->BeginSubMesh();
  mesh->AddTriangle(mesh->AddVertex({}), mesh->AddVertex({{0, 0, 1}}), mesh->AddVertex({{1, 0, 0}}));
  mesh->BeginSubMesh();
  mesh->AddTriangle(mesh->AddVertex({{0, 1, 0}}), mesh->AddVertex({{0, 1, 1}}), mesh->AddVertex({{1, 1, 0}}));
  ASSERT_EQ(mesh->SubMeshes().size(), 2u);
  EXPECT_EQ(mesh->SubMeshes()[1].firstIndex, 3u);
  auto* r = Block(mesh, std::make_shared<Material>("A", "Unlit"), {})->GetComponent<MeshRenderer>();
  Frames(1);
  EXPECT_EQ(Renderer::DrawCallsLastFrame(), 1) << "a slot without a material is skipped";
  r->SetSharedMaterial(1, std::make_shared<Material>("B", "Unlit"));
  Frames(1);
  EXPECT_EQ(Renderer::DrawCallsLastFrame(), 2);
  EXPECT_EQ(Renderer::LastFrame().triangles, 2);
}

}  // namespace

namespace {

// A board's worth of still parts under cell objects, as a builder makes them.
struct StillBoard {
  std::vector<GameObject*> cells;
  std::vector<MeshRenderer*> parts;
  std::shared_ptr<Material> a = std::make_shared<Material>("A", "Lit", glm::vec4(1, 0, 0, 1));
  std::shared_ptr<Material> b = std::make_shared<Material>("B", "Lit", glm::vec4(0, 1, 0, 1));
  explicit StillBoard(int n) {
    auto cube = Mesh::Cube();
    GameObject* holder = GameObject::Create("Holder");
    for (int i = 0; i < n; ++i) {
      GameObject* cell = GameObject::Create("Cell", &holder->GetTransform());
      cell->GetTransform().SetLocalPosition({static_cast<float>(i), 0, 0});
      GameObject* part = GameObject::Create("Part", &cell->GetTransform());
      parts.push_back(part->AddComponent<MeshRenderer>(cube, i % 2 ? a : b));
      cells.push_back(cell);
    }
  }
};

}  // namespace

// Still parts draw from their pool, one call for both colours of one key; a
// part that stops being still (moves, or something above it does; changes
// mesh) leaves its pool and draws itself, one switched off is drawn by
// nothing; a change of material or colour stays in the pool; setting what it
// already holds is no move. A small pool's records draw in one call with the
// renderers of their mesh and key, a large one's from its own buffer.
TEST_F(RenderTest, StaticBatchKeepsOnlyWhatStaysStill) {
  struct Case {
    const char* name;
    void (*change)(StillBoard&);
    size_t renderersAfter;  // drawing themselves, besides half the parts when halfLeave
    int gone;               // objects no longer drawn
    int callsSmall, callsLarge;
    bool halfLeave = false;
  };
  auto glow = std::make_shared<Material>("Glow", "Lit", glm::vec4(1, 1, 0, 1));
  glow->SetFloat("_Glow", 1.0f);  // draws under a key of its own
  static std::shared_ptr<Material> other;
  other = glow;
  const Case cases[] = {
      {"nothing", [](StillBoard&) {}, 0, 0, 1, 1},
      {"a part moves", [](StillBoard& s) { s.parts[3]->GetTransform().SetLocalPosition({0, 1, 0}); }, 1, 0, 1, 2},
      {"its cell moves", [](StillBoard& s) { s.cells[3]->GetTransform().SetLocalScale({2, 2, 2}); }, 1, 0, 1, 2},
      {"set where it is", [](StillBoard& s) { s.cells[3]->GetTransform().SetLocalPosition({3, 0, 0}); }, 0, 0, 1, 1},
      {"switched off", [](StillBoard& s) { s.parts[3]->GetGameObject()->SetActive(false); }, 0, 1, 1, 1},
      {"disabled", [](StillBoard& s) { s.parts[3]->SetEnabled(false); }, 0, 1, 1, 1},
      {"another material", [](StillBoard& s) { s.parts[3]->SetSharedMaterial(s.b); }, 0, 0, 1, 1},
      {"a material of another key", [](StillBoard& s) { s.parts[3]->SetSharedMaterial(other); }, 0, 0, 2, 2},
      {"its own material", [](StillBoard& s) { s.parts[3]->Material()->SetColor({0, 0, 1, 1}); }, 0, 0, 1, 1},
      {"a shared colour", [](StillBoard& s) { s.a->SetColor({0, 0, 1, 1}); }, 0, 0, 1, 1},
      {"turned blended", [](StillBoard& s) { s.a->SetTransparent(true); }, 0, 0, 2, 2, true},
      {"another mesh", [](StillBoard& s) { s.parts[3]->SetMesh(Mesh::Sphere()); }, 1, 0, 2, 2},
      {"destroyed", [](StillBoard& s) { GameObject::DestroyImmediate(s.cells[3]); }, 0, 1, 1, 1},
  };
  for (const int n : {8, 100})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(n) + " parts");
      Statics::ResetAll();
      Screen::Set(1080, 1920, 420.0f);
      CameraAt({4, 6, -8}, {4, 0, 0});
      StillBoard board(n);
      Frames(1);
      ASSERT_EQ(Renderer::LastFrame().instances, n);
      Renderer::CombineStatic(board.cells);
      Frames(1);
      EXPECT_EQ(Renderer::RendererCount(), 0u);
      EXPECT_EQ(Renderer::LastFrame().instances, n);
      // A large pool's depth is drawn first, in a call of its own.
      EXPECT_EQ(Renderer::LastFrame().depthFirstDrawCalls, n > 64 ? 1 : 0);
      EXPECT_EQ(Renderer::DrawCallsLastFrame() - Renderer::LastFrame().depthFirstDrawCalls, 1);
      c.change(board);
      Frames(1);
      EXPECT_EQ(Renderer::RendererCount(), c.renderersAfter + (c.halfLeave ? static_cast<size_t>(n / 2) : 0));
      EXPECT_EQ(Renderer::LastFrame().instances, n - c.gone);
      EXPECT_EQ(Renderer::DrawCallsLastFrame() - Renderer::LastFrame().depthFirstDrawCalls,
                n > 64 ? c.callsLarge : c.callsSmall);
    }
  other.reset();
}

// What lies below behaviour is pooled until the behaviour moves it; a
// renderer on an object with behaviour too; a mesh refilled in place leaves;
// blended materials never join.
TEST_F(RenderTest, StaticBatchLeavesWhatBehaviourMovesAndBlending) {
  struct Spin : Component {
    void Update() override { if (turning) GetTransform().SetLocalEulerAngles({0, angle += 10.0f, 0}); }
    bool turning = false;
    float angle = 0.0f;
  };
  CameraAt({4, 6, -8}, {4, 0, 0});
  StillBoard board(4);
  GameObject* gem = GameObject::Create("Gem", &board.cells[0]->GetTransform());
  Spin* spin = gem->AddComponent<Spin>();
  GameObject::Create("Facet", &gem->GetTransform())->AddComponent<MeshRenderer>(Mesh::Cube(), board.a);
  gem->AddComponent<MeshRenderer>(Mesh::Sphere(), board.b);
  auto cone = Mesh::Cone();  // refilled by its owner, as a view cone is
  GameObject::Create("Cone", &board.cells[2]->GetTransform())->AddComponent<MeshRenderer>(cone, board.b);
  auto glass = std::make_shared<Material>("Glass", "Lit", glm::vec4(1, 1, 1, 0.5f));
  glass->SetTransparent(true);
  board.parts[1]->SetSharedMaterial(glass);
  Renderer::CombineStatic(board.cells);
  Frames(1);
  EXPECT_EQ(Renderer::RendererCount(), 1u) << "the glass part draws itself";
  EXPECT_EQ(Renderer::LastFrame().instances, 7);
  cone->SetColor({1, 0, 0, 1});
  spin->turning = true;
  Frames(1);
  EXPECT_EQ(Renderer::RendererCount(), 4u) << "the gem, its facet, the refilled cone and the glass part";
  EXPECT_EQ(Renderer::LastFrame().instances, 7);
}

// Pieces built and combined while registrations are held: what joins a pool
// never registers, what stays out registers when the outermost hold ends, in
// the order it registered, and what left meanwhile (destroyed, disabled,
// switched off) not at all, nor twice when it came back.
TEST_F(RenderTest, HeldRegistrationsRegisterWhatStaysOutOfThePoolsInOrder) {
  CameraAt({4, 6, -8}, {4, 0, 0});
  auto cube = Mesh::Cube();
  auto plain = std::make_shared<Material>("Plain", "Lit", glm::vec4(1, 1, 1, 1));
  auto glass = std::make_shared<Material>("Glass", "Lit", glm::vec4(1, 1, 1, 0.5f));
  glass->SetTransparent(true);
  GameObject* before = Block(cube, glass, {-1, 0, 0});  // registered before any hold
  std::vector<MeshRenderer*> expected{before->GetComponent<MeshRenderer>()};
  int drawn = 1;
  {
    Renderer::RegistrationHold outer;
    for (int i = 0; i < 6; ++i) {
      Renderer::RegistrationHold inner;  // a cell's own, inside the board's
      GameObject* cell = GameObject::Create("Cell");
      cell->GetTransform().SetLocalPosition({static_cast<float>(i), 0, 0});
      auto part = [&](const std::shared_ptr<Material>& m) {
        GameObject* p = GameObject::Create("Part", &cell->GetTransform());
        return p->AddComponent<MeshRenderer>(cube, m);
      };
      MeshRenderer* still = part(plain);
      MeshRenderer* clear = part(glass);
      bool drawsItself = true;
      if (i == 1) {
        GameObject::DestroyImmediate(clear->GetGameObject());
        drawsItself = false;
      } else if (i == 2) {
        clear->SetEnabled(false);
        drawsItself = false;
      } else if (i == 3) {
        clear->GetGameObject()->SetActive(false);
        drawsItself = false;
      } else if (i == 4) {
        clear->SetEnabled(false);
        clear->SetEnabled(true);
      }
      if (drawsItself) {
        expected.push_back(clear);
        ++drawn;
      }
      Renderer::CombineStatic({&cell, 1});
      ++drawn;
      EXPECT_TRUE(!still->staticParts.Empty()) << "cell " << i;
      EXPECT_EQ(Renderer::RendererCount(), 1u) << "nothing registers before the outer hold ends";
    }
  }
  std::vector<MeshRenderer*> registered;
  for (MeshRenderer* r : Renderer::Registered())
    if (r) registered.push_back(r);
  EXPECT_EQ(registered, expected);
  Frames(1);
  EXPECT_EQ(Renderer::LastFrame().instances, drawn);
  GameObject::DestroyImmediate(before);
}

namespace {

// Bit for bit: a -0 for a 0 or another NaN is a different instance.
template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void ExpectKeptEqualsFresh(const char* step) {
  SCOPED_TRACE(step);
  const std::vector<DrawPlan>& kept = Renderer::RecordedPlans();
  const std::vector<DrawPlan> fresh = Renderer::FreshPlans();
  ASSERT_EQ(kept.size(), fresh.size()) << "cameras";
  for (size_t c = 0; c < kept.size(); ++c) {
    SCOPED_TRACE("camera " + std::to_string(c));
    const DrawPlan &k = kept[c], &f = fresh[c];
    EXPECT_EQ(k.opaque, f.opaque);
    EXPECT_EQ(k.blended, f.blended);
    EXPECT_EQ(k.shadow, f.shadow);
    EXPECT_TRUE(SameBits(k.models, f.models)) << "instance matrices";
    EXPECT_TRUE(SameBits(k.tints, f.tints)) << "instance colours";
    EXPECT_EQ(k.shadows, f.shadows);
    EXPECT_EQ(std::memcmp(&k.shadowMatrix, &f.shadowMatrix, sizeof(glm::mat4)), 0) << "the light's box";
    EXPECT_EQ(k.triangles, f.triangles);
    EXPECT_EQ(k.instances, f.instances);
  }
}

// Spawns a renderer from its Update: one registered in the middle of a frame.
struct Spawner : Component {
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  bool armed = false;
  void Update() override {
    if (!armed) return;
    armed = false;
    GameObject* o = GameObject::Create("Spawned");
    o->GetTransform().SetPosition({-2, 0, 1});
    o->AddComponent<MeshRenderer>(mesh, material);
  }
};

}  // namespace

// The draw lists are kept from frame to frame and changed where something
// changed; every frame of a scene driven through every kind of change must
// draw exactly what lists built afresh would: the same calls in the same
// order, the same instances, the same shadow box, the same counts.
TEST_F(RenderTest, KeptDrawListsEqualAFreshBuildEveryFrame) {
  GameObject* sun = GameObject::Create("Sun");
  sun->GetTransform().SetEulerAngles({50, -30, 0});
  Light* light = sun->AddComponent<Light>();
  GameObject* camA = CameraAt({4, 6, -8}, {4, 0, 0});
  GameObject* camB = CameraAt({-3, 5, -6}, {2, 0, 2});
  camB->GetComponent<Camera>()->depth = 1;
  camB->GetComponent<Camera>()->cullingMask = ~(1u << 5);
  camB->GetComponent<Camera>()->clearFlags = CameraClear::Depth;
  GameObject* camC = CameraAt({8, 4, -5}, {4, 0, 2});  // camera A's mask, seen from elsewhere
  camC->GetComponent<Camera>()->depth = 2;

  StillBoard small(8), large(100);
  Renderer::CombineStatic(small.cells);
  Renderer::CombineStatic(large.cells);

  auto cube = Mesh::Cube(), sphere = Mesh::Sphere();
  auto red = std::make_shared<Material>("Red", "Lit", glm::vec4(1, 0, 0, 1));
  auto blue = std::make_shared<Material>("Blue", "Lit", glm::vec4(0, 0, 1, 1));
  auto glass = std::make_shared<Material>("Glass", "Particles", glm::vec4(1, 1, 1, 0.5f));
  GameObject* holder = GameObject::Create("Holder");
  std::vector<MeshRenderer*> r;
  for (int i = 0; i < 6; ++i) {
    GameObject* o = GameObject::Create("Part", &holder->GetTransform());
    o->GetTransform().SetLocalPosition({static_cast<float>(i), 1, 2});
    r.push_back(o->AddComponent<MeshRenderer>(i % 3 ? cube : sphere, i % 2 ? red : blue));
  }
  for (float z : {3.0f, 4.0f, 5.0f}) Block(cube, glass, {1, 0.5f, z});
  // Two slots, the second blended; and a mesh refilled in place, as particles are.
  auto twoSlots = std::make_shared<Mesh>();
  twoSlots->BeginSubMesh();
  twoSlots->AddTriangle(twoSlots->AddVertex({}), twoSlots->AddVertex({{0, 0, 1}}), twoSlots->AddVertex({{1, 0, 0}}));
  twoSlots->BeginSubMesh();
  twoSlots->AddTriangle(twoSlots->AddVertex({{0, 1, 0}}), twoSlots->AddVertex({{0, 1, 1}}), twoSlots->AddVertex({{1, 1, 0}}));
  auto* slots = Block(twoSlots, red, {3, 0, 4})->GetComponent<MeshRenderer>();
  slots->SetSharedMaterial(1, glass);
  auto refilled = std::make_shared<Mesh>();
  Block(refilled, blue, {2, 0, 6});
  auto fill = [&](int quads, float height) {
    refilled->Clear();
    for (int q = 0; q < quads; ++q) {
      const float x = static_cast<float>(q);
      refilled->AddQuad(refilled->AddVertex({{x, 0, 0}}), refilled->AddVertex({{x, height, 0}}),
                        refilled->AddVertex({{x + 1, height, 0}}), refilled->AddVertex({{x + 1, 0, 0}}));
    }
  };
  Spawner* spawner = GameObject::Create("Spawner")->AddComponent<Spawner>();
  spawner->mesh = sphere;
  spawner->material = blue;

  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"first frame", [] {}},
      {"nothing changed", [] {}},
      {"a renderer moves", [&] { r[1]->GetTransform().SetLocalPosition({1, 2, 2}); }},
      {"its parent moves", [&] { holder->GetTransform().SetLocalEulerAngles({0, 20, 0}); }},
      {"and again", [&] { holder->GetTransform().SetLocalPosition({0, 0.5f, 0}); }},
      {"a material swapped", [&] { r[2]->SetSharedMaterial(red); }},
      {"a shared colour", [&] { red->SetColor({0.5f, 0, 0, 1}); }},
      {"a colour of -0", [&] { blue->SetColor({-0.0f, 0, 1, 1}); }},
      {"a material's own copy", [&] { r[3]->Material()->SetColor({0, 1, 0, 1}); }},
      {"a material takes a key of its own", [&] { red->SetFloat("_Glow", 1.0f); }},
      {"a later queue", [&] { blue->renderQueueOffset = 1; }},
      {"no back-face culling", [&] { blue->cull = CullMode::Off; }},
      {"a material turns blended", [&] { blue->SetTransparent(true); }},
      {"and back", [&] { blue->SetTransparent(false); }},
      {"a mesh swapped", [&] { r[0]->SetMesh(cube); }},
      {"a mesh filled", [&] { fill(3, 1.0f); }},
      {"refilled alike, taller", [&] { fill(3, 2.0f); }},
      {"refilled with more", [&] { fill(5, 1.0f); }},
      {"emptied", [&] { fill(0, 1.0f); }},
      {"filled again", [&] { fill(2, 1.0f); }},
      {"the blended slot's mesh refilled", [&] { twoSlots->MarkChanged(); }},
      {"a renderer disabled", [&] { r[4]->SetEnabled(false); }},
      {"enabled again", [&] { r[4]->SetEnabled(true); }},
      {"an object switched off", [&] { r[5]->GetGameObject()->SetActive(false); }},
      {"switched on", [&] { r[5]->GetGameObject()->SetActive(true); }},
      {"a layer camera B leaves out", [&] { r[1]->GetGameObject()->SetLayer(5); }},
      {"no shadow cast", [&] { r[2]->castShadows = false; }},
      {"a renderer destroyed", [&] { GameObject::DestroyImmediate(r[3]->GetGameObject()); }},
      {"a renderer added during the frame", [&] { spawner->armed = true; }},
      {"the added one moves", [&] { SceneManager::Find("Spawned")->GetTransform().SetPosition({-2, 1, 1}); }},
      {"a pooled part moves and leaves its pool", [&] { small.parts[2]->GetTransform().SetLocalPosition({0, 1, 0}); }},
      {"a small pool's colour", [&] { small.a->SetColor({0.2f, 0.2f, 0.9f, 1}); }},
      {"a large pool's member takes another key", [&] { large.parts[7]->SetSharedMaterial(red); }},
      {"a pooled part switched off", [&] { large.parts[9]->GetGameObject()->SetActive(false); }},
      {"the light turns", [&] { sun->GetTransform().SetEulerAngles({60, -10, 0}); }},
      {"the light casts no shadow", [&] { light->shadows = false; }},
      {"a renderer moves without shadows", [&] { r[0]->GetTransform().SetLocalPosition({0, 3, 2}); }},
      {"shadows again", [&] { light->shadows = true; }},
      {"camera B's mask", [&] { camB->GetComponent<Camera>()->cullingMask = ~0u; }},
      {"camera A moves: the blended order turns", [&] { camA->GetTransform().SetPosition({4, 6, 12}); }},
      {"camera C off", [&] { camC->SetActive(false); }},
  };
  Renderer::RecordPlans(true);
  for (const Step& step : steps) {
    step.change();
    Frames(1);
    ExpectKeptEqualsFresh(step.name);
    // The same again, with nothing changed in between.
    Frames(1);
    ExpectKeptEqualsFresh(step.name);
  }
  // The scene drew what the steps meant to show.
  const std::vector<DrawPlan>& last = Renderer::RecordedPlans();
  ASSERT_EQ(last.size(), 2u);
  EXPECT_TRUE(last[0].shadows);
  EXPECT_FALSE(last[0].blended.empty());
  EXPECT_NE(std::find_if(last[0].opaque.begin(), last[0].opaque.end(), [](const DrawPlan::Call& c) { return c.pool; }),
            last[0].opaque.end())
      << "the large pool draws from its own buffer";
  Renderer::RecordPlans(false);
}
