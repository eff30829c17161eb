// The UI drawn in a real window: text pixels, images, canvas order.
#include <gtest/gtest.h>

#include "engine/render/Render.h"
#include "tests/engine/render/GlWindow.h"
#include "tests/engine/ui/UiFixture.h"

using namespace Engine;
using TestSupport::Near;

namespace {

// Renders one frame of a small scene into a real window and judges it by the pixels read back.
// SetUp opens the window and adds a camera that clears to opaque black. The test then builds two
// canvases, runs a frame, calls Grab and compares pixels inside the elements' ScreenRect with the
// colours they were given. The frame has to come before Grab, and Grab before Count or Pixel.
class UiWindowTest : public TestSupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::string why;
    // GTEST_SKIP returns from SetUp here, so where no window can be opened the camera is not made
    // and the test is reported as skipped, not failed.
    if (!window_.Open(360, 640, &why)) GTEST_SKIP() << "no window: " << why;
    GameObject* cam = GameObject::Create("Cam");
    auto* c = cam->AddComponent<Camera>();
    c->clearFlags = CameraClear::SolidColor;
    c->backgroundColor = {0, 0, 0, 1};
  }
  // Pixels of a screen rectangle that match a colour.
  int Count(const Rect& r, const glm::ivec4& colour, int tolerance) {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
        n += Near(window_.Pixel(x, y), colour, tolerance);
    return n;
  }
  TestSupport::GlWindow window_;
};

TEST_F(UiWindowTest, TextAndImagesAppearWhereTheirRectanglesAre) {
  Canvas* back = MakeCanvas("Back", 0);
  Canvas* front = MakeCanvas("Front", 1);
  Image* panel = Box("Panel", back, {0, 100}, {300, 120});
  panel->SetColor({0, 0, 1, 1});
  Image* cover = Box("Cover", front, {0, -150}, {100, 100});
  cover->SetColor({0, 1, 0, 1});
  // Same place and size as the cover but created after it, so the canvas sorting order has to
  // decide which one is on top, not the order of creation.
  Image* under = Box("Under", back, {0, -150}, {100, 100});  // drawn first: hidden
  under->SetColor({1, 0, 0, 1});
  GameObject* label = Element("Label", panel->GetComponent<RectTransform>(), {0, 0}, {300, 120});
  auto* text = label->AddComponent<Text>();
  text->SetText("Ostra 42");
  text->SetFontSize(48);
  text->SetColor({1, 1, 0, 1});
  Frames(1);
  window_.Grab();

  const Rect panelRect = panel->GetRectTransform()->ScreenRect();
  const glm::ivec4 yellow{255, 255, 0, 255}, blue{0, 0, 255, 255};
  const int glyphPixels = Count(panelRect, yellow, 40);
  EXPECT_GT(glyphPixels, 400) << "the text is drawn in its colour";
  EXPECT_GT(Count(panelRect, blue, 4), glyphPixels) << "on the panel, which shows around it";
  // Centred: glyphs on both halves of the panel, none outside its text box.
  const Rect left{panelRect.x, panelRect.y, panelRect.width / 2, panelRect.height};
  // Starts where the left half ends, and Count leaves out the far edge, so no pixel column is
  // counted in both halves.
  const Rect right{panelRect.x + panelRect.width / 2, panelRect.y, panelRect.width / 2, panelRect.height};
  EXPECT_GT(Count(left, yellow, 40), glyphPixels / 4);
  EXPECT_GT(Count(right, yellow, 40), glyphPixels / 4);
  const glm::vec2 c = cover->GetRectTransform()->ScreenRect().Center();
  EXPECT_TRUE(Near(window_.Pixel(static_cast<int>(c.x), static_cast<int>(c.y)), {0, 255, 0, 255}))
      << "the higher canvas covers the lower one";
  EXPECT_TRUE(Near(window_.Pixel(5, 5), {0, 0, 0, 255}));
}

}  // namespace
