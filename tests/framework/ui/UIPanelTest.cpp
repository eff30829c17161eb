// The panel base (show delay, fade, pop, backdrop, sibling order, real time)
// and the press pop of buttons.
#include <string>

#include "engine/tween/Tween.h"
#include "framework/ui/ButtonClickPop.h"
#include "framework/ui/UIPanel.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using namespace Engine;
using Halvik::UI::ButtonClickPop;
using Halvik::UI::UIPanel;

// Shows and hides panels frame by frame and checks alpha, scale, input flags and visibility at set
// times, then does the same for the press pop of buttons. MakePanel wires a UIPanel to a content
// group, a backdrop and a pop rectangle and returns them as Parts. Show waits for the delay, makes
// the panel visible and then animates, and Hide animates out before visibility ends. Frames run at
// 60 per second, so the frame counts are chosen just below or above the durations they test.
class UIPanelTest : public TestSupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    root_ = MakeCanvas("Screen");
    Trace::CaptureTo(&trace_);
  }

  struct Parts {
    UIPanel* panel;
    CanvasGroup* content;
    CanvasGroup* modal;
    RectTransform* pop;
  };
  // A panel as scenes build one: the panel on its own object, the canvas and
  // content group on a child, a backdrop and a pop rectangle under that.
  Parts MakePanel(const std::string& name, float in, float out, float delay, bool pop, bool modal) {
    GameObject* obj = CreateUIObject(name, &root_->GetTransform());
    // The panel is wired while inactive and activated once its fields are set, so that its startup
    // finds the canvas, groups and timings in place.
    obj->SetActive(false);
    GameObject* c = CreateUIObject("Canvas", &obj->GetTransform());
    auto* canvas = c->AddComponent<Canvas>();
    auto* content = c->AddComponent<CanvasGroup>();
    // The size of the whole screen, as a backdrop has to cover everything behind the panel.
    GameObject* m = Element("Modal", canvas, {0, 0}, {1080, 1920});
    auto* modalGroup = m->AddComponent<CanvasGroup>();
    GameObject* body = Element("Body", canvas, {0, 0}, {600, 400});
    body->AddComponent<Image>();
    auto* p = obj->AddComponent<UIPanel>();
    p->m_Canvas = canvas;
    p->m_Panel = content;
    p->m_AnimateInDuration = in;
    p->m_AnimateOutDuration = out;
    p->m_ShowDelay = delay;
    p->m_HasModal = modal;
    p->m_ModalCanvasGroup = modalGroup;
    p->m_UsePopAnimation = pop;
    p->m_PopRect = body->GetComponent<RectTransform>();
    obj->SetActive(true);
    return {p, content, modalGroup, body->GetComponent<RectTransform>()};
  }
  // Frames of real time until the condition holds; the count, or -1.
  int FramesUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      Frames(1);
    }
    return -1;
  }

  Canvas* root_ = nullptr;
  std::string trace_;
};

TEST_F(UIPanelTest, APanelStartsHiddenAndAZeroDelayShowsWithinTheCall) {
  // A negative delay has to behave like zero.
  for (float delay : {0.0f, -1.0f}) {
    Parts p = MakePanel("Caption" + std::to_string(delay), 0.3f, 0.2f, delay, false, false);
    EXPECT_FALSE(p.panel->IsVisible()) << "hidden from creation";
    EXPECT_FALSE(p.content->interactable);
    p.panel->Show();
    EXPECT_TRUE(p.panel->IsVisible()) << "delay " << delay << ": on within Show";
    // Visible and transparent at once: IsVisible turns true when the fade begins, not when there
    // is something to see.
    EXPECT_FLOAT_EQ(p.content->alpha, 0.0f);
    EXPECT_TRUE(p.content->blocksRaycasts);
    EXPECT_FALSE(p.content->interactable) << "interactable only once the fade has ended";
    Frames(20);  // 0.3 s fade
    EXPECT_FLOAT_EQ(p.content->alpha, 1.0f);
    EXPECT_TRUE(p.content->interactable);
    p.panel->Hide();
    EXPECT_FALSE(p.content->interactable) << "at once";
    EXPECT_TRUE(p.panel->IsVisible()) << "still disappearing";
    // 14 frames are about 0.23 s, just past the 0.2 s fade-out.
    Frames(14);
    EXPECT_FLOAT_EQ(p.content->alpha, 0.0f);
    EXPECT_FALSE(p.content->blocksRaycasts);
    EXPECT_FALSE(p.panel->IsVisible());
  }
  // The trace names the panel by its object, and std::to_string writes the zero delay with six
  // decimals, hence the long name.
  EXPECT_NE(trace_.find(R"("ev":"panel","name":"Caption0.000000","show":true)"), std::string::npos) << trace_;
  EXPECT_NE(trace_.find(R"("ev":"panel","name":"Caption0.000000","show":false)"), std::string::npos) << trace_;
}

TEST_F(UIPanelTest, AShowDelayWaitsOnRealTimeButTheSiblingOrderChangesAtOnce) {
  Parts late = MakePanel("Late", 0.2f, 0.2f, 0.5f, false, false);
  // A second panel after Late, without which Late would already be the last sibling and the move
  // to the end could not be seen.
  MakePanel("Other", 0.2f, 0.2f, 0.0f, false, false);
  ASSERT_EQ(late.panel->GetTransform().GetSiblingIndex(), 0u);
  Time::SetTimeScale(0.0f);  // the game paused: panels keep real time
  late.panel->Show();
  EXPECT_EQ(late.panel->GetTransform().GetSiblingIndex(), 1u) << "last among its siblings before the delay";
  EXPECT_EQ(root_->GetTransform().GetChild(1), &late.panel->GetTransform());
  EXPECT_FALSE(late.panel->IsVisible()) << "waiting";
  const int frames = FramesUntil([&] { return late.panel->IsVisible(); });
  // Half a second is 30 frames, with one and a half frames allowed for where the delay ends within
  // a frame.
  EXPECT_NEAR(frames / 60.0, 0.5, 1.5 / 60) << "half a second of real time";
  EXPECT_NEAR(FramesUntil([&] { return late.content->interactable; }), 12, 1) << "then the 0.2 s fade";
}

TEST_F(UIPanelTest, PopWithModalAndItsReplay) {
  Parts p = MakePanel("Won", 0.4f, 0.3f, 0.25f, true, true);
  p.panel->Show();
  // 14 frames are about 0.233 s, one frame short of the 0.25 s delay.
  Frames(14);  // inside the delay
  EXPECT_FLOAT_EQ(p.content->alpha, 0.0f);
  FramesUntil([&] { return p.panel->IsVisible(); });
  EXPECT_FLOAT_EQ(p.modal->alpha, 1.0f) << "a popping panel's backdrop is opaque at once";
  EXPECT_FLOAT_EQ(p.content->alpha, 1.0f);
  EXPECT_EQ(p.pop->GetTransform().LocalScale(), glm::vec3(0.0f)) << "pops from nothing";
  // 26 frames are about 0.433 s, enough for the 0.4 s pop-in to end at full scale.
  Frames(26);
  EXPECT_EQ(p.pop->GetTransform().LocalScale(), glm::vec3(1.0f));
  EXPECT_TRUE(p.content->interactable);

  p.panel->Hide();
  // The backdrop fades over the in-duration (0.4 s) while the pop-out takes 0.3 s.
  Frames(20);
  EXPECT_EQ(p.pop->GetTransform().LocalScale(), glm::vec3(0.0f));
  EXPECT_FALSE(p.panel->IsVisible());
  EXPECT_GT(p.modal->alpha, 0.0f) << "still fading after the pop-out ended";
  Frames(6);
  EXPECT_FLOAT_EQ(p.modal->alpha, 0.0f);
  EXPECT_FLOAT_EQ(p.content->alpha, 1.0f) << "a pop-out leaves the content's alpha alone";

  p.panel->Show();
  // The pop-out left the content's alpha at 1, so without this reset the content would not be
  // hidden while the delay runs.
  EXPECT_FLOAT_EQ(p.content->alpha, 0.0f) << "the next Show clears it before the delay";
  FramesUntil([&] { return p.panel->IsVisible(); });
  EXPECT_FLOAT_EQ(p.content->alpha, 1.0f);
  Frames(30);
  p.panel->Show();  // on a shown panel: the appearance plays again
  // Stops at the first frame in which the scale has dropped from 1. The delay takes about 15
  // frames, so 30 are enough. If the pop did not replay, the scale would still be 1 and the check
  // below would fail.
  FramesUntil([&] { return p.pop->GetTransform().LocalScale().x < 1.0f; }, 30);
  EXPECT_LT(p.pop->GetTransform().LocalScale().x, 0.5f);
}

TEST_F(UIPanelTest, AFadingPanelsBackdropFadesIn) {
  Parts p = MakePanel("Lost", 0.3f, 0.3f, 0.0f, false, true);
  p.panel->Show();
  EXPECT_FLOAT_EQ(p.modal->alpha, 0.0f);
  // 10 frames are about 0.167 s, a little over half of the 0.3 s fade. Ten more bring it to 0.333
  // s, past the end.
  Frames(10);
  EXPECT_GT(p.modal->alpha, 0.2f);
  EXPECT_LT(p.modal->alpha, 1.0f);
  EXPECT_NEAR(p.modal->alpha, p.content->alpha, 1e-5f) << "both over the in-duration";
  Frames(10);
  EXPECT_FLOAT_EQ(p.modal->alpha, 1.0f);
}

TEST_F(UIPanelTest, ButtonClickPopFollowsTheButtonsOwnFlagOnlyWhenAsked) {
  struct Case {
    bool disableWhenNotInteractable, interactable;
    // Just the last case keeps its scale: the flag is set and the button is not interactable.
    // Without the flag a disabled button still pops.
    float pressedScale;
  } cases[] = {{false, true, 0.8f}, {false, false, 0.8f}, {true, true, 0.8f}, {true, false, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flag " << c.disableWhenNotInteractable << " interactable " << c.interactable);
    GameObject* o = Element("Pop", root_, {0, 0}, {200, 100});
    o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    b->SetInteractable(c.interactable);
    auto* pop = o->AddComponent<ButtonClickPop>();
    pop->m_RootRect = o->GetComponent<RectTransform>();
    pop->m_Button = b;
    pop->m_DisableWhenNotInteractable = c.disableWhenNotInteractable;
    pop->m_ClickScale = 0.8f;
    // With game time stopped, the pop can finish within the eight frames below just by running on
    // real time.
    Time::SetTimeScale(0.0f);  // real time
    PointerEventData e;
    // The handlers are called directly, so the press reaches the component whatever the button's
    // state, and the component's own check decides.
    pop->OnPointerDown(e);
    Frames(8);
    EXPECT_NEAR(o->GetTransform().LocalScale().x, c.pressedScale, 1e-5f);
    pop->OnPointerUp(e);
    Frames(8);
    EXPECT_NEAR(o->GetTransform().LocalScale().x, 1.0f, 1e-5f);
    // Removed at once, so the next case does not share the spot and the name with this button.
    GameObject::DestroyImmediate(o);
  }
}

// A fast click: press and release reach the input between the same two frames.
TEST_F(UIPanelTest, ButtonClickPopGrowsBackAfterAQuickClick) {
  GameObject* o = Element("Pop", root_, {0, 0}, {200, 100});
  o->AddComponent<Image>();
  auto* b = o->AddComponent<Button>();
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  auto* pop = o->AddComponent<ButtonClickPop>();
  pop->m_RootRect = o->GetComponent<RectTransform>();
  pop->m_Button = b;
  Frames(1);
  const glm::vec2 centre = o->GetComponent<RectTransform>()->ScreenRect().Center();
  Input::FeedPointerDown(1, centre);
  // With no frame in between, the shrink of the press and the growth of the release meet in one
  // frame, and the growth has to win.
  Input::FeedPointerUp(1, centre);
  Frames(20);
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(o->GetTransform().LocalScale().x, 1.0f, 1e-5f) << "not left shrunk";
}

}  // namespace
