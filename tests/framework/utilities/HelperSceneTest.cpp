// Helper functions that work on the UI, the renderer and their scene objects.
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UI.h"
#include "framework/utilities/Helper.h"
#include "tests/support/EngineFixture.h"

using namespace Halvik::Utilities;
using Engine::GameObject;

namespace {

// Puts a canvas with a 540 x 960 reference on a 1080 x 1920 screen. Both axes give the same
// factor, 1080 / 540 = 1920 / 960 = 2, so the expected numbers do not depend on which axis the
// canvas fits.
class HelperSceneTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Screen::Set(1080, 1920, 420);
    hud = GameObject::Create("HUD");
    canvas = hud->AddComponent<Engine::Canvas>();
    canvas->referenceResolution = {540, 960};
  }
  // Each call adds a new label below the HUD, so SetUp must have run. The returned component
  // belongs to the label object, and destroying that object ends it too.
  Engine::Text* Label() {
    GameObject* label = Engine::CreateUIObject("GemLabel", &hud->GetTransform());
    return label->AddComponent<Engine::Text>();
  }
  GameObject* hud = nullptr;
  Engine::Canvas* canvas = nullptr;
};

TEST_F(HelperSceneTest, AnimateNumberForTextCountsUpWithPrefixAndSuffix) {
  Engine::Text* text = Label();
  int done = 0;
  Helper::AnimateNumberForText(text, 0, 10, 0.5f, "", " gems", [&] { ++done; });
  // Starts below the first possible number, so that a count beginning at 0 passes the comparison.
  int last = -1;
  for (int i = 0; i < 40; ++i) {
    Frames(1);
    // The label can still be empty before the count writes to it, and std::stoi throws on empty
    // text.
    if (text->GetText().empty()) continue;
    ASSERT_TRUE(text->GetText().ends_with(" gems")) << text->GetText();
    // std::stoi stops at the first character that is no digit, so "7 gems" gives 7. This works
    // only because the prefix is empty here; a leading dollar sign would make it throw.
    const int n = std::stoi(text->GetText());
    EXPECT_GE(n, last) << "counts one way";
    last = n;
    if (i == 10) {
      EXPECT_TRUE(n > 0 && n < 10) << "part-way after 11 frames: " << n;
    }
  }
  EXPECT_EQ(text->GetText(), "10 gems");
  EXPECT_EQ(done, 1);

  Helper::AnimateNumberForText(text, 3, 7, 0.2f);
  Frames(20);
  EXPECT_EQ(text->GetText(), "$7") << "the prefix defaults to a dollar sign";
}

TEST_F(HelperSceneTest, TheCountDiesWithTheLabel) {
  Engine::Text* text = Label();
  int done = 0;
  Engine::Tween t = Helper::AnimateNumberForText(text, 0, 100, 1.0f, "", "", [&] { ++done; });
  Frames(5);
  GameObject::Destroy(text->GetGameObject());
  // Runs on far past the moment of destruction, so a tween that outlived its label would have had
  // time to finish and raise the counter.
  Frames(90);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(done, 0);
}

TEST_F(HelperSceneTest, TouchingTheUiNeedsATouchOverARayCastTarget) {
  GameObject* button = Engine::CreateUIObject("RestartButton", &hud->GetTransform());
  button->GetComponent<Engine::RectTransform>()->SetSizeDelta({100, 100});  // 200 pixels at scale 2
  button->AddComponent<Engine::Image>();
  Frames(1);
  // At 200 pixels a side, a button centred on the first point covers x 440 to 640 and y 860 to
  // 1060, which leaves the second point well outside.
  const glm::vec2 centre(540, 960), aside(100, 100);
  EXPECT_FALSE(Helper::IsTouchingUIElement(centre)) << "no touch is down";
  Engine::Input::FeedPointerDown(0, centre);
  Frames(1);
  EXPECT_TRUE(Helper::IsTouchingUIElement(centre));
  // The touch is still down at the centre, so the answer depends on the position passed in and not
  // just on a touch existing.
  EXPECT_FALSE(Helper::IsTouchingUIElement(aside));
  EXPECT_EQ(Helper::GetScaledUIPosFromScreenPos(*canvas, {100, 200}), glm::vec2(50, 100))
      << "the canvas is scaled by 2 to fit its 540 x 960 reference";
}

TEST_F(HelperSceneTest, DebugCubeIsPlacedScaledAndColoured) {
  GameObject* holder = GameObject::Create("Holder");
  // Moves the parent off the origin so that world and local positions differ. World (2, 3, 4) is
  // local (1, 3, 4) here, and a cube placed in local space would fail the check below.
  holder->GetTransform().SetPosition({1, 0, 0});
  GameObject* cube = Helper::CreateDebugCube({2, 3, 4}, {0.5f, 1, 2}, {1, 0, 0, 1}, &holder->GetTransform());
  EXPECT_EQ(cube->GetTransform().Parent(), &holder->GetTransform());
  EXPECT_EQ(cube->GetTransform().Position(), glm::vec3(2, 3, 4)) << "world position";
  EXPECT_EQ(cube->GetTransform().LocalScale(), glm::vec3(0.5f, 1, 2));
  auto* r = cube->GetComponent<Engine::MeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->SharedMaterial()->Color(), glm::vec4(1, 0, 0, 1));
  // A box has six faces of two triangles each.
  EXPECT_EQ(r->GetMesh()->TriangleCount(), 12u);
}

TEST_F(HelperSceneTest, DebugCircleShowsForOneFrame) {
  Helper::DrawDebugCircle({1, 2, 3}, 2.0f, {0, 1, 0, 1});
  GameObject* lines = Engine::SceneManager::Find("DebugLines");
  ASSERT_NE(lines, nullptr);
  // The reference is used again after the next frame, so the last check relies on the mesh being
  // emptied in place and not replaced by another.
  const Engine::Mesh& mesh = *lines->GetComponent<Engine::MeshRenderer>()->GetMesh();
  ASSERT_EQ(mesh.TriangleCount(), 60u) << "30 segments of two triangles";
  // Every strip runs between two points of the circle, at the centre's height.
  for (const Engine::Vertex& v : mesh.Vertices()) {
    EXPECT_FLOAT_EQ(v.position.y, 2.0f);
    // Measures in the ground plane from the centre's x and z, 1 and 3. The tolerance leaves room
    // for the width of the strips, whose vertices need not lie exactly on the radius.
    EXPECT_NEAR(glm::distance(glm::vec2(v.position.x, v.position.z), glm::vec2(1, 3)), 2.0f, 0.02f);
    EXPECT_EQ(v.color, glm::vec4(0, 1, 0, 1));
  }
  // The centre's x of 1 plus the radius of 2 gives 3, while z stays at the centre's own 3.
  EXPECT_NEAR(mesh.Vertices()[0].position.x, 3.0f, 0.02f) << "starts at centre.x + radius";
  EXPECT_NEAR(mesh.Vertices()[0].position.z, 3.0f, 0.02f);
  Frames(1);
  EXPECT_EQ(mesh.TriangleCount(), 0u) << "gone the next frame";
}

}  // namespace
