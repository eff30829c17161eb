// Rect transforms, canvas scaling, canvas groups and the UI ray cast.
#include <gtest/gtest.h>

#include "tests/engine/ui/UiFixture.h"

using namespace Engine;

namespace {

using LayoutTest = TestSupport::UiTest;

// One row of the placement table: the five layout inputs given to a child, and the rectangle they
// must produce. The description also becomes the child's object name.
struct LayoutCase {
  const char* what;
  glm::vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
  Rect expected;  // screen pixels inside a 400 x 200 parent whose bottom left is at (100, 300)
};

TEST_F(LayoutTest, AnchorsPivotAndSizePlaceTheScreenRectangle) {
  // The parent spans x 100 to 500 and y 300 to 500. Centred: the anchor is (300, 400), and half of
  // 100 x 50 taken off gives (250, 375). With margins: the anchors span the whole 400 x 200, a
  // size delta of (-40, -20) leaves 360 x 180, and centring that gives (120, 310). So the size
  // delta is the full size when the anchors coincide and a difference when they are apart.
  const LayoutCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 375, 100, 50}},
      {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {110, 320, 100, 50}},
      {"top right, pivot top right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {390, 440, 100, 50}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {120, 310, 360, 180}},
      {"stretched across, fixed height at the top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {100, 440, 400, 60}},
      {"bottom-right pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {0, 0}, {80, 40}, {220, 400, 80, 40}},
  };
  Canvas* canvas = MakeCanvas("Canvas");
  GameObject* parent = CreateUIObject("Parent", &canvas->GetTransform());
  auto* prt = parent->GetComponent<RectTransform>();
  // With anchors and pivot at the bottom left, the anchored position is the parent's own
  // bottom-left corner, so the expected values can be worked out by hand.
  prt->SetAnchors({0, 0}, {0, 0});
  prt->SetPivot({0, 0});
  prt->SetAnchoredPosition({100, 300});
  prt->SetSizeDelta({400, 200});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The children stay under the parent for the whole loop, because the resize check at the end
    // finds one of them by this name.
    GameObject* o = CreateUIObject(c.what, &parent->GetTransform());
    auto* rt = o->GetComponent<RectTransform>();
    rt->SetAnchors(c.anchorMin, c.anchorMax);
    rt->SetPivot(c.pivot);
    rt->SetAnchoredPosition(c.position);
    rt->SetSizeDelta(c.sizeDelta);
    const Rect r = rt->ScreenRect();
    EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
    EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
    // The world position is the pivot, in pixels.
    const glm::vec2 pivotAt = r.Min() + c.pivot * glm::vec2(r.width, r.height);
    // This ties the transform to the rectangle: for the top-right pivot the position must be (490,
    // 490), the corner at 390 + 100 and 440 + 50, and not the rectangle's bottom left.
    EXPECT_LT(glm::length(glm::vec2(o->GetTransform().Position()) - pivotAt), 1e-3f);
  }
  // Children follow when the parent resizes.
  prt->SetSizeDelta({800, 200});
  // The child keeps its size delta of -40, so its width becomes 800 - 40 = 760. No refresh runs
  // between the resize and this read, so ScreenRect itself must take the parent's new size into
  // account.
  EXPECT_NEAR(parent->GetTransform().Find("stretched with margins")->GetGameObject()->GetComponent<RectTransform>()->ScreenRect().width,
              760.0f, 1e-3f);
}

TEST_F(LayoutTest, CanvasScalesToTheReferenceResolutionAndFollowsTheScreen) {
  // Half the reference resolution on both axes, so the scale is 0.5 whichever axis is matched.
  Screen::Set(540, 960, 160.0f);
  Canvas* canvas = MakeCanvas("Canvas");
  canvas->referenceResolution = {1080, 1920};
  GameObject* box = CreateUIObject("Box", &canvas->GetTransform());
  auto* rt = box->GetComponent<RectTransform>();
  rt->SetAnchors({1, 0}, {1, 0});
  rt->SetPivot({1, 0});
  rt->SetSizeDelta({200, 100});
  UISystem::Refresh();
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
  Rect r = rt->ScreenRect();
  // The box is 200 units wide, which is 100 pixels at scale 0.5. Its right edge sits on the
  // screen's right edge, so it starts at 540 - 100 = 440.
  EXPECT_NEAR(r.x, 440.0f, 1e-3f);
  EXPECT_NEAR(r.width, 100.0f, 1e-3f);
  EXPECT_EQ(box->GetTransform().LossyScale(), glm::vec3(0.5f));

  // A wider screen with width matched: the canvas is 1080 units across.
  Screen::Set(2160, 1920, 160.0f);
  UISystem::Refresh();
  // The two axes now disagree: 2160 / 1080 = 2 by width and 1920 / 1920 = 1 by height. The match
  // value picks between them, which is why setting it to 1 below brings the factor down to 1.
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f);
  canvas->matchWidthOrHeight = 1.0f;
  UISystem::Refresh();
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
  r = rt->ScreenRect();
  // Anchored to the right, the box must end at the screen's new width although both the screen and
  // the scale have changed since it was placed.
  EXPECT_NEAR(r.x + r.width, 2160.0f, 1e-3f);
}

TEST_F(LayoutTest, RaycastReturnsHitsFrontToBack) {
  Canvas* back = MakeCanvas("Back", 0);
  Canvas* front = MakeCanvas("Front", 5);
  // All four boxes share the same centre, so a ray there meets each of them and only drawing order
  // and raycastTarget decide the result.
  Box("Floor", back, {0, 0}, {1000, 1000});
  Box("Over", back, {0, 0}, {300, 300});  // later sibling: drawn over Floor
  Box("Top", front, {0, 0}, {100, 100});
  Image* decoration = Box("Decoration", front, {0, 0}, {100, 100});
  decoration->raycastTarget = false;
  UISystem::Refresh();

  std::vector<RaycastResult> hits;
  const glm::vec2 centre(540, 960);
  EventSystem::RaycastAll(centre, hits);
  std::vector<std::string> names;
  for (auto& h : hits) names.push_back(h.gameObject->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Top", "Over", "Floor"}));
  // Floor reaches 500 pixels from the centre, Over 150 and Top 50, so 400 to the right only Floor
  // is left. The vector still holds three hits from the call before, so a size of one also shows
  // that RaycastAll replaces its contents.
  EventSystem::RaycastAll(centre + glm::vec2(400, 0), hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject->Name(), "Floor");

  // Sort order decides between canvases whatever their creation order.
  front->SetSortingOrder(-1);
  UISystem::Refresh();
  // Front has dropped from 5 to -1, below Back's 0, so the topmost hit is now Back's last sibling.
  EXPECT_EQ(EventSystem::RaycastTop(centre)->Name(), "Over");
}

TEST_F(LayoutTest, GroupsInactiveObjectsAndHiddenCanvasesLeaveTheRaycast) {
  Canvas* canvas = MakeCanvas("Canvas");
  Box("Floor", canvas, {0, 0}, {1000, 1000});
  GameObject* panel = Element("Panel", canvas, {0, 0}, {400, 400});
  auto* group = panel->AddComponent<CanvasGroup>();
  Image* button = Box("Button", panel->GetComponent<RectTransform>(), {0, 0}, {200, 200});
  const glm::vec2 centre(540, 960);
  // Refreshes before casting, so that each change made below is taken in first, and turns a miss
  // into a name instead of following a null pointer.
  auto top = [&] {
    UISystem::Refresh();
    GameObject* o = EventSystem::RaycastTop(centre);
    return o ? o->Name() : std::string("none");
  };
  EXPECT_EQ(top(), "Button");
  group->blocksRaycasts = false;
  EXPECT_EQ(top(), "Floor") << "a group that does not block lets pointers through";
  group->blocksRaycasts = true;
  group->alpha = 0.0f;
  EXPECT_EQ(top(), "Button") << "an invisible group still catches pointers";
  // The group's alpha stays at 0 from here on, so the remaining checks also run with an invisible
  // group. The panel itself is never hit: whenever the button drops out, the ray reaches Floor.
  button->GetTransform().SetLocalScale(glm::vec3(0.0f));
  EXPECT_EQ(top(), "Floor") << "scaled to nothing";
  button->GetTransform().SetLocalScale(glm::vec3(1.0f));
  button->GetGameObject()->SetActive(false);
  EXPECT_EQ(top(), "Floor");
  button->GetGameObject()->SetActive(true);
  canvas->SetEnabled(false);
  EXPECT_EQ(top(), "none") << "a disabled canvas hides everything on it";
  // The call to top() above has just refreshed, so this list already reflects the disabled canvas.
  EXPECT_EQ(UISystem::DrawList().size(), 0u);
}

TEST_F(LayoutTest, GroupAlphaMultipliesDownAndCountsOneDrawCallPerRun) {
  Canvas* canvas = MakeCanvas("Canvas");
  GameObject* panel = Element("Panel", canvas, {0, 0}, {400, 400});
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* inner = Element("Inner", panel->GetComponent<RectTransform>(), {0, 0}, {100, 100});
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  inner->AddComponent<Image>();
  Box("A", canvas, {0, 300}, {50, 50});
  Box("B", canvas, {0, -300}, {50, 50});
  // A whole frame and not just a refresh, because the draw call count below is read from the
  // renderer's last frame.
  Frames(1);
  const auto& list = UISystem::DrawList();
  ASSERT_EQ(list.size(), 3u);
  // Inner lies under two groups of 0.5 each, giving 0.5 x 0.5 = 0.25. It comes first in the list
  // because its panel was added to the canvas before A and B, and the panel, having no image, adds
  // no entry.
  EXPECT_FLOAT_EQ(list[0].alpha, 0.25f);
  EXPECT_EQ(Renderer::LastFrame().overlayDrawCalls, 1) << "solid images batch into one call";
}

}  // namespace

namespace {

TEST_F(LayoutTest, UiTweensAnimateRectsGroupsAndColoursAndDieWithThem) {
  Canvas* canvas = MakeCanvas("Canvas");
  Image* bar = Box("Bar", canvas, {0, 0}, {100, 40});
  auto* group = bar->GetGameObject()->AddComponent<CanvasGroup>();
  auto* rt = bar->GetRectTransform();
  UITweens::SizeDelta(*rt, {300, 40}, 0.5f).SetEase(Ease::Linear);
  UITweens::AnchoredPosition(*rt, {0, 200}, 0.5f).SetEase(Ease::Linear);
  UITweens::Fade(*group, 0.0f, 0.5f).SetEase(Ease::Linear);
  UITweens::Color(*bar, {1, 0, 0, 1}, 0.5f).SetEase(Ease::Linear);
  Frames(16);  // the tweens start in the first frame's tween phase: 0.25 s in
  // Halfway from 100 to 300. One frame moves the width by 200 / 30, about 6.7, so the tolerance of
  // 8 allows for being one frame off; the 0.04 for the fade does the same for its step of about
  // 0.033.
  EXPECT_NEAR(rt->SizeDelta().x, 200.0f, 8.0f);
  EXPECT_NEAR(rt->ScreenRect().width, rt->SizeDelta().x, 1e-3f) << "the layout follows at once";
  EXPECT_NEAR(group->alpha, 0.5f, 0.04f);
  // 36 frames in all, or 35 steps of tweening, is about 0.58 s and past the 0.5 s end, so the
  // values must equal their targets exactly.
  Frames(20);
  EXPECT_EQ(rt->SizeDelta(), glm::vec2(300, 40));
  EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(0, 200));
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_EQ(bar->Color(), glm::vec4(1, 0, 0, 1));

  UITweens::Fade(*bar, 0.0f, 1.0f);
  // Two frames start the one-second fade, so the object is destroyed while its tween is still
  // running.
  Frames(2);
  GameObject::Destroy(bar->GetGameObject());
  Frames(70);  // a tween outliving its graphic would touch freed memory here
  EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

}  // namespace

namespace {

// Layout keeps what it laid out until something it reads changes: each case
// changes one such thing and the element must land where a fresh layout puts it.
TEST_F(LayoutTest, ARefreshLaysOutAgainWhatChangedAndOnlyThat) {
  // The change is a plain function pointer, so the lambdas capture nothing and get all four rects
  // as arguments. Unchanged, Outer covers x 340 to 740 and y 860 to 1060, Middle 360 to 720 and
  // 880 to 1040, and the leaf's left half of that is {360, 880, 180, 160}.
  struct Case {
    const char* what;
    void (*change)(RectTransform& outer, RectTransform& middle, RectTransform& leaf, RectTransform& other);
    Rect expected;  // the leaf's screen rectangle after the change and a refresh
  };
  // Outer 400 x 200 at the screen's centre; middle stretched over it with a
  // 20-pixel margin; the leaf stretched over the middle's left half.
  const Case cases[] = {
      {"nothing", [](RectTransform&, RectTransform&, RectTransform&, RectTransform&) {}, {360, 880, 180, 160}},
      {"the leaf moved by its transform",
       [](RectTransform&, RectTransform&, RectTransform& leaf, RectTransform&) {
         // The expected rectangle is the unchanged one: a position written straight to the
         // transform does not last, since the refresh puts the leaf back where its anchors say.
         leaf.GetTransform().SetLocalPosition({5, 7, 0});
       },
       {360, 880, 180, 160}},
      {"the outer rect resized, two levels up",
       [](RectTransform& outer, RectTransform&, RectTransform&, RectTransform&) { outer.SetSizeDelta({600, 200}); },
       {260, 880, 280, 160}},
      {"the middle re-anchored",
       [](RectTransform&, RectTransform& middle, RectTransform&, RectTransform&) {
         // The anchors now span Outer's right half, 540 to 740. Less the 40 of margins that leaves
         // 160, from 560 to 720, and the leaf takes half, 80.
         middle.SetAnchors({0.5f, 0}, {1, 1});
       },
       {560, 880, 80, 160}},
      {"the middle moved under another parent",
       [](RectTransform&, RectTransform& middle, RectTransform&, RectTransform& other) {
         // Other fills the 1080 x 1920 canvas, so Middle becomes 1040 x 1880 starting at (20, 20)
         // and the leaf 520 wide.
         middle.GetTransform().SetParent(&other.GetTransform(), false);
       },
       {20, 20, 520, 1880}},
      {"another rect destroyed",
       [](RectTransform&, RectTransform&, RectTransform&, RectTransform& other) {
         // The reference to this rect dangles afterwards, so nothing later in the loop may use it.
         GameObject::DestroyImmediate(other.GetGameObject());
       },
       {360, 880, 180, 160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas* canvas = MakeCanvas("Canvas");
    auto* outer = Element("Outer", canvas, {0, 0}, {400, 200})->GetComponent<RectTransform>();
    auto* other = Element("Other", canvas, {0, 0}, {0, 0})->GetComponent<RectTransform>();
    other->Stretch();
    auto* middle = CreateUIObject("Middle", &outer->GetTransform())->GetComponent<RectTransform>();
    middle->Stretch();
    middle->SetSizeDelta({-40, -40});
    auto* leaf = CreateUIObject("Leaf", &middle->GetTransform())->GetComponent<RectTransform>();
    leaf->SetAnchors({0, 0}, {0.5f, 1});
    leaf->SetSizeDelta({0, 0});
    // This first refresh gives the layout something to keep. Without it the refresh after the
    // change would be the first one and would place everything afresh, whatever had changed.
    UISystem::Refresh();
    c.change(*outer, *middle, *leaf, *other);
    UISystem::Refresh();
    const Rect r = leaf->ScreenRect();
    EXPECT_NEAR(r.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(r.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(r.width, c.expected.width, 1e-3f);
    EXPECT_NEAR(r.height, c.expected.height, 1e-3f);
    // Destroyed at once, so that the next case starts without this one's canvas.
    GameObject::DestroyImmediate(canvas->GetGameObject());
  }
}

}  // namespace
