// The carousel: its buttons, refused page changes and swipe thresholds.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Templates.h"
#include "framework/ui/Slides.h"
#include "framework/utilities/Helper.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using namespace Engine;
using Halvik::UI::Slider::Slide;
using Halvik::UI::Slider::SlideIndexIndicator;
using Halvik::UI::Slider::Slides;
using Halvik::Utilities::Helper;

// Builds a carousel of three pages with previous and next buttons and a row of dots, then drives
// it by calls, button clicks and finger drags. SetUp wires the Slides component while its object
// is inactive, activates it, calls Init and runs one frame, which opens page 0. Page openings are
// collected in opened_ through OnSlideOpen. A page change starts an animation during which further
// changes are refused, so tests call Settle before they expect the next change to be accepted.
constexpr float kDpi = 420.0f;  // the fixture's screen

class SlidesTest : public TestSupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Canvas* canvas = MakeCanvas("Canvas");
    // Registers the dot under a name, since the carousel is given the template's name below and
    // makes its indicators from it, one for each page.
    Templates::Register({"Dot", "SlideIndexIndicator", nlohmann::json::object(), [](Transform* parent) {
                           GameObject* o = CreateUIObject("Dot", parent);
                           o->AddComponent<Image>();
                           o->AddComponent<SlideIndexIndicator>();
                           return o;
                         }});
    // The carousel covers the screen's middle; the page buttons sit at its sides.
    GameObject* root = Element("Carousel", canvas, {0, 0}, {900, 1200});
    root->AddComponent<Image>()->SetColor({0.1f, 0.1f, 0.1f, 1});
    // Kept inactive until the pages, buttons, dot holder and duration are set, so that activation
    // does not meet a half-wired carousel.
    root->SetActive(false);
    auto* slides = root->AddComponent<Slides>();
    for (int i = 0; i < 3; ++i) {
      GameObject* page = Element("Page" + std::to_string(i), root->GetComponent<RectTransform>(), {0, 0}, {900, 1000});
      page->AddComponent<Image>();
      slides->m_Slides.emplace_back(page->AddComponent<Slide>());
    }
    auto button = [&](const char* name, float x) {
      GameObject* b = Element(name, root->GetComponent<RectTransform>(), {x, 0}, {120, 120});
      b->AddComponent<Image>();
      return b->AddComponent<Button>();
    };
    // At 380 px from the centre and 120 px wide, a button spans 320 to 440 px, inside the
    // carousel's half-width of 450. It overlaps the pages and is made after them, so it lies on
    // top and gets the taps.
    slides->m_ButtonPrev = button("Prev", -380);
    slides->m_ButtonNext = button("Next", 380);
    slides->m_SliderIndicatorHolder = Element("Dots", root->GetComponent<RectTransform>(), {0, -560}, {300, 40});
    slides->m_SliderIndicatorTemplate = "Dot";
    slides->m_SlideAnimationDuration = 0.3f;
    root->SetActive(true);
    slides->Init();
    slides_ = slides;
    // Subscribed before the first frame runs, so the opening of page 0 is recorded too and opened_
    // begins with 0.
    sub_ = slides_->OnSlideOpen.Subscribe([this](int i) { opened_.push_back(i); });
    Frames(1);
  }
  bool PrevShown() const { return slides_->m_ButtonPrev->GetGameObject()->ActiveSelf(); }
  bool NextShown() const { return slides_->m_ButtonNext->GetGameObject()->ActiveSelf(); }
  // 30 frames at 60 per second are half a second, longer than the 0.3 s slide animation.
  void Settle() { Frames(30); }
  // A finger down at from, moved and lifted at to, a frame each.
  void Drag(glm::vec2 from, glm::vec2 to) {
    Input::FeedPointerDown(1, from);
    Frames(1);
    Input::FeedPointerMove(1, to);
    Frames(1);
    Input::FeedPointerUp(1, to);
    Frames(1);
  }
  Slides* slides_ = nullptr;
  std::vector<int> opened_;
  Subscription sub_;
};

TEST_F(SlidesTest, FirstFrameShowsPageZeroWithItsDot) {
  EXPECT_EQ(slides_->CurrentIndex(), 0);
  EXPECT_EQ(opened_, std::vector<int>{0});
  EXPECT_TRUE(slides_->AllSlides()[0]->GetGameObject()->ActiveSelf());
  EXPECT_FALSE(slides_->AllSlides()[1]->GetGameObject()->ActiveSelf());
  ASSERT_EQ(slides_->Indicators().size(), 3u);
  EXPECT_TRUE(slides_->Indicators()[0]->IsSelected());
  EXPECT_FALSE(slides_->Indicators()[1]->IsSelected());
  EXPECT_FALSE(PrevShown());
  EXPECT_TRUE(NextShown());
}

TEST_F(SlidesTest, ButtonsAndRefusedChanges) {
  int nextClicks = 0;
  auto s = slides_->OnNextButtonClick.Subscribe([&] { ++nextClicks; });
  ASSERT_TRUE(EventSystem::ClickButton("Next"));
  EXPECT_EQ(slides_->CurrentIndex(), 1);
  EXPECT_TRUE(PrevShown());
  EXPECT_TRUE(NextShown());
  EXPECT_FALSE(slides_->Next()) << "a second change inside the animation is refused";
  // Still inside the animation of the first click, so the click is counted but the index stays at
  // 1.
  EventSystem::ClickButton("Next");
  EXPECT_EQ(nextClicks, 2) << "the event is raised even when the change is refused";
  EXPECT_EQ(slides_->CurrentIndex(), 1);
  EXPECT_TRUE(slides_->AllSlides()[0]->GetGameObject()->ActiveSelf()) << "still sliding out";
  Settle();
  EXPECT_FALSE(slides_->AllSlides()[0]->GetGameObject()->ActiveSelf());
  EXPECT_NEAR(slides_->AllSlides()[1]->Rect()->AnchoredPosition().x, 0.0f, 1e-3f);
  EXPECT_TRUE(slides_->Next());
  Settle();
  EXPECT_FALSE(NextShown());
  EXPECT_FALSE(slides_->Next()) << "no page past the last";
  EXPECT_FALSE(slides_->GoTo(-1, false));
  // Going to the page already shown is refused with the animation and accepted without it.
  EXPECT_FALSE(slides_->GoTo(2)) << "the current page with animation";
  EXPECT_TRUE(slides_->GoTo(2, false));
  // Page 0 from the first frame, 1 from the click, 2 from Next, and 2 again from the GoTo without
  // animation. The refused calls add nothing.
  EXPECT_EQ(opened_, (std::vector<int>{0, 1, 2, 2}));
  EXPECT_TRUE(slides_->Indicators()[2]->IsSelected());
  EXPECT_FALSE(slides_->Indicators()[1]->IsSelected());
  EXPECT_TRUE(slides_->Previous());
  // Checked right after the call, when the page has hardly moved: x may be about zero but not
  // clearly negative, which would mean it leaves to the left.
  EXPECT_GT(slides_->AllSlides()[2]->Rect()->AnchoredPosition().x, -1.0f) << "going back, the old page leaves right";
  Settle();
  EXPECT_GT(slides_->AllSlides()[2]->Rect()->AnchoredPosition().x, 900.0f);
  EXPECT_EQ(slides_->CurrentIndex(), 1);
}

TEST_F(SlidesTest, SwipesTurnPagesOnlyPastPointOneFiveInch) {
  const glm::vec2 mid{540, 960};
  // At 420 dpi the limit of 0.15 inch is 63 px. This drag is 42 px long and the next ones are 84
  // px. Settling after each rules out a running animation as the reason for a refusal.
  Drag(mid, mid - glm::vec2(0.1f * kDpi, 0));
  Settle();
  EXPECT_EQ(slides_->CurrentIndex(), 0) << "0.1 inch";
  Drag(mid, mid - glm::vec2(0.2f * kDpi, 0));
  Settle();
  EXPECT_EQ(slides_->CurrentIndex(), 1) << "0.2 inch to the left: next";
  Drag(mid, mid + glm::vec2(0.2f * kDpi, 0));
  Settle();
  EXPECT_EQ(slides_->CurrentIndex(), 0) << "to the right: previous";
  // 210 px would be long enough, but the carousel is 1200 px high around y 960 and so ends at y
  // 1560. The start at y 1800 is what rules this drag out.
  Drag({540, 1800}, {540 - 0.5f * kDpi, 1800});
  Settle();
  EXPECT_EQ(slides_->CurrentIndex(), 0) << "a drag that starts outside the carousel";
}

TEST_F(SlidesTest, ADragOnOnePageButtonIsNoSwipe) {
  std::vector<std::string> lines;
  // The observer writes to a local vector by reference, so it has to be removed before the test
  // returns.
  const int obs = Log::AddObserver([&](LogLevel, std::string_view l) { lines.emplace_back(l); });
  const glm::vec2 next = slides_->m_ButtonNext->GetComponent<RectTransform>()->ScreenRect().Center();
  // 100 px to the left is past the 63 px limit, yet both ends lie on the button, which reaches 60
  // px either side of its centre. A swipe would lead to page 1 as well, so the index cannot tell
  // the two apart and the log line is checked for that.
  Drag(next + glm::vec2(50, 0), next - glm::vec2(50, 0));
  Log::RemoveObserver(obs);
  // The tap itself still clicks the button.
  EXPECT_EQ(slides_->CurrentIndex(), 1);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Touched the same button Next"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Current Index: 1"), lines.end());
}

TEST_F(SlidesTest, TouchQueriesOfTheHelper) {
  const glm::vec2 next = slides_->m_ButtonNext->GetComponent<RectTransform>()->ScreenRect().Center();
  EXPECT_EQ(Helper::TopUIButtonUnderPointer(next), nullptr) << "no touch down";
  // The finger rests on the page in the middle while the queries ask about other points: a touch
  // has to be down, but the position tested is the one passed in.
  Input::FeedPointerDown(1, {540, 960});
  Frames(1);
  EXPECT_EQ(Helper::TopUIButtonUnderPointer(next), slides_->m_ButtonNext.Get());
  EXPECT_EQ(Helper::TopUIButtonUnderPointer({540, 960}), nullptr) << "a page, no button";
  EXPECT_TRUE(Helper::IsTouchingUIElement(slides_->GetGameObject(), next)) << "a descendant";
  EXPECT_TRUE(Helper::IsTouchingUIElement(slides_->m_ButtonNext->GetGameObject(), next));
  EXPECT_FALSE(Helper::IsTouchingUIElement(slides_->m_ButtonPrev->GetGameObject(), next));
  EXPECT_FALSE(Helper::IsTouchingUIElement(slides_->GetGameObject(), {540, 1850}));
  Input::FeedPointerUp(1, {540, 960});
}

}  // namespace
