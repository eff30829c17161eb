// Pointers through the event system: button colours, pointer calls, clicks,
// touches the UI keeps from the game, and scripted presses by name.
#include <gtest/gtest.h>

#include "tests/engine/ui/UiFixture.h"

using namespace Engine;

namespace {

// Records the pointer calls its object receives.
class Recorder : public Component {
 public:
  const char* TypeName() const override { return "Recorder"; }
  void OnPointerDown(const PointerEventData& e) override { Log("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Log("up", e); }
  void OnPointerClick(const PointerEventData& e) override { Log("click", e); }
  std::vector<std::string> calls;

 private:
  // Calls pile up until a test clears them, while lastPress is overwritten each time and holds the
  // pressed object of the newest event.
  void Log(const char* what, const PointerEventData& e) {
    calls.push_back(what);
    lastPress = e.pointerPress.Get();
  }

 public:
  GameObject* lastPress = nullptr;
};

// The button and the recorder sit on the same object, so a test can tell apart what the event
// system delivered (calls) and what the button made of it (clicks_).
class PointerTest : public TestSupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas_ = MakeCanvas("Canvas");
    image_ = Box("PlayButton", canvas_, {0, 0}, {400, 200});
    button_ = image_->GetGameObject()->AddComponent<Button>();
    recorder_ = image_->GetGameObject()->AddComponent<Recorder>();
    button_->onClick.AddListener([this] { ++clicks_; });
    // Without a fade the tint reaches its state's colour at once, so tests can compare it after a
    // single frame.
    button_->colors.fadeDuration = 0.0f;
    Frames(1);
  }
  // Feeding only hands the input over; the frame that follows is what delivers it. Down, Move and
  // Up each run one, so that a test can check the result straight after the call.
  static void Down(int id, glm::vec2 p) {
    Input::FeedPointerDown(id, p);
    Frames(1);
  }
  static void Move(int id, glm::vec2 p) {
    Input::FeedPointerMove(id, p);
    Frames(1);
  }
  static void Up(int id, glm::vec2 p) {
    Input::FeedPointerUp(id, p);
    Frames(1);
  }
  // The button covers x 340 to 740 and y 860 to 1060: kOn is its centre, and kOff lies well below
  // it with nothing there to hit.
  static constexpr glm::vec2 kOn{540, 960}, kOff{540, 300};
  Canvas* canvas_ = nullptr;
  Image* image_ = nullptr;
  Button* button_ = nullptr;
  Recorder* recorder_ = nullptr;
  int clicks_ = 0;
};

TEST_F(PointerTest, TapDeliversDownUpAndClickToEveryComponentOnTheButton) {
  Down(1, kOn);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"down"}));
  EXPECT_EQ(recorder_->lastPress, image_->GetGameObject());
  EXPECT_EQ(clicks_, 0);
  Up(1, kOn);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(clicks_, 1);

  // Dragged off before lifting: up, but no click.
  recorder_->calls.clear();
  Down(1, kOn);
  Move(1, kOff);
  Up(1, kOff);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(clicks_, 1);

  // A press on a child graphic reaches the button's object.
  Image* icon = Box("Icon", button_->GetComponent<RectTransform>(), {0, 0}, {50, 50});
  recorder_->calls.clear();
  // The icon covers the button's centre, so it is the icon that this press hits first.
  Down(2, kOn);
  Up(2, kOn);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(clicks_, 2);
  (void)icon;
}

TEST_F(PointerTest, NotInteractableStillReceivesPointerCallsButDoesNotClick) {
  button_->SetInteractable(false);
  Down(1, kOn);
  Up(1, kOn);
  // Interactable only decides whether the button raises onClick. The event system still delivers
  // the click to the object, so the recorder sees all three calls.
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(clicks_, 0);
  // The button's own switch goes back on, so that only the group added next can be what holds the
  // click back.
  button_->SetInteractable(true);
  image_->GetGameObject()->AddComponent<CanvasGroup>()->interactable = false;
  Down(1, kOn);
  Up(1, kOn);
  EXPECT_EQ(clicks_, 0) << "a group that is not interactable disables its buttons";
}

TEST_F(PointerTest, TheGroupsAboveAButtonDecideItsStateAsTheyChange) {
  GameObject* panel = Element("Panel", canvas_, {0, 0}, {800, 800});
  auto* outer = panel->AddComponent<CanvasGroup>();
  button_->GetTransform().SetParent(&panel->GetTransform(), false);
  Frames(1);
  // Most checks below read the state right after a change with no frame in between, so it has to
  // be worked out from the groups as they are at that moment.
  auto state = [&] { return button_->CurrentSelectionState(); };
  EXPECT_EQ(state(), SelectionState::Normal);
  outer->interactable = false;
  EXPECT_EQ(state(), SelectionState::Disabled) << "a group's switch counts at once";
  outer->SetEnabled(false);
  EXPECT_EQ(state(), SelectionState::Normal) << "a disabled group allows everything";
  outer->SetEnabled(true);
  auto* own = image_->GetGameObject()->AddComponent<CanvasGroup>();
  // The button's own group is interactable and stops the search there, so the panel's group, still
  // switched off, no longer counts.
  own->ignoreParentGroups = true;
  EXPECT_EQ(state(), SelectionState::Normal) << "a group that ignores those above";
  // Unlike the switches above, the removal is given a frame before its effect is checked.
  GameObject::Destroy(own);
  Frames(1);
  EXPECT_EQ(state(), SelectionState::Disabled) << "the ignoring group is gone";
  button_->GetTransform().SetParent(&canvas_->GetTransform(), false);
  EXPECT_EQ(state(), SelectionState::Normal) << "moved out from under the group";
}

TEST_F(PointerTest, ButtonTintFollowsItsStateThroughTheColourSet) {
  // A reference to the button's live colours, so each assignment through it, including the fade
  // duration further down, changes the button itself.
  ColorBlock& c = button_->colors;
  c.normalColor = {1, 1, 1, 1};
  c.pressedColor = {0.4f, 0.4f, 0.4f, 1};
  c.selectedColor = {0.8f, 0.9f, 1.0f, 1};
  c.disabledColor = {0.5f, 0.5f, 0.5f, 0.5f};
  c.colorMultiplier = 1.5f;
  Frames(1);
  EXPECT_EQ(image_->Tint(), glm::vec4(1)) << "normal x 1.5, clamped";
  EXPECT_EQ(image_->Color(), glm::vec4(1)) << "the colour itself is left alone";
  Down(1, kOn);
  EXPECT_EQ(button_->CurrentSelectionState(), SelectionState::Pressed);
  // 0.4 x 1.5 = 0.6 for the colour channels, while alpha, 1 x 1.5, is clamped to 1.
  EXPECT_EQ(image_->Tint(), glm::vec4(0.6f, 0.6f, 0.6f, 1));
  Move(1, kOff);
  EXPECT_EQ(button_->CurrentSelectionState(), SelectionState::Selected) << "held outside";
  Up(1, kOff);
  EXPECT_EQ(button_->CurrentSelectionState(), SelectionState::Selected);
  // The selected colour gives 1.2, 1.35 and 1.5, all clamped to 1, so this tint equals the normal
  // one and only the state tells the two apart.
  EXPECT_EQ(image_->Tint(), glm::vec4(1.0f, 1.0f, 1.0f, 1));
  Down(3, kOff);  // a press elsewhere takes the selection away
  EXPECT_EQ(button_->CurrentSelectionState(), SelectionState::Normal);
  Up(3, kOff);
  button_->SetInteractable(false);
  Frames(1);
  EXPECT_EQ(button_->CurrentSelectionState(), SelectionState::Disabled);
  // The multiplier applies to alpha as well: 0.5 x 1.5 = 0.75 in all four channels.
  EXPECT_EQ(image_->Tint(), glm::vec4(0.75f, 0.75f, 0.75f, 0.75f));

  // With a fade the tint moves over real time, whatever the time scale.
  c.fadeDuration = 0.5f;
  Time::SetTimeScale(0.0f);
  button_->SetInteractable(true);
  Frames(15);  // 0.25 s
  // Halfway from the disabled 0.75 to the normal 1.0 is 0.875. The time scale is zero, so a fade
  // running on scaled time would still be at 0.75.
  EXPECT_NEAR(image_->Tint().r, 0.875f, 0.03f);
  // 35 frames in all, about 0.58 s, is more than the 0.5 s fade.
  Frames(20);
  EXPECT_FLOAT_EQ(image_->Tint().r, 1.0f);
}

TEST_F(PointerTest, TouchesThatBeganOverTheUiAreConsumed) {
  Down(1, kOn);
  Down(2, kOff);
  EXPECT_TRUE(EventSystem::IsPointerConsumed(1));
  EXPECT_FALSE(EventSystem::IsPointerConsumed(2));
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(1));
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(2));
  // Asked without an id, one pointer over the UI is enough, although touch 2 is off it.
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  // The touch stays the UI's for its whole life, also when it leaves the UI,
  // and in the frame it ends, when gesture code reads it.
  Move(1, kOff);
  EXPECT_TRUE(EventSystem::IsPointerConsumed(1));
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(1));
  Input::FeedPointerUp(1, kOff);
  Frames(1);
  // The touch is still listed in the frame it ends, and that is the frame in which the next check
  // must find it consumed.
  ASSERT_EQ(Input::Touches()[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(EventSystem::IsPointerConsumed(1));
  // One frame later the touch is gone, and its mark with it.
  Frames(1);
  EXPECT_FALSE(EventSystem::IsPointerConsumed(1));
  // A new touch with the same finger over the board is the game's.
  Down(1, kOff);
  // The decision belongs to the touch and is made where it begins, so reusing id 1 inherits
  // nothing.
  EXPECT_FALSE(EventSystem::IsPointerConsumed(1));
}

TEST_F(PointerTest, ListenersComeAndGoAtRunTimeEvenDuringAClick) {
  std::vector<std::string> order;
  // Declared before the first listener, which captures it by reference: the id is only known once
  // the second listener has been added, and it is read when the click happens.
  int second = 0;
  const int first = button_->onClick.AddListener([&] {
    order.push_back("first");
    button_->onClick.RemoveListener(second);
    button_->onClick.AddListener([&] { order.push_back("late"); });
  });
  second = button_->onClick.AddListener([&] { order.push_back("second"); });
  // The third listener is the click counter added in SetUp.
  EXPECT_EQ(button_->onClick.ListenerCount(), 3u);
  button_->onClick.Invoke();
  EXPECT_EQ(order, (std::vector<std::string>{"first"})) << "removed in the click: not called; added: next time";
  // Left in place, the first listener would run again and add another "late" on the next click.
  button_->onClick.RemoveListener(first);
  order.clear();
  button_->onClick.Invoke();
  EXPECT_EQ(order, (std::vector<std::string>{"late"}));
  button_->onClick.RemoveAllListeners();
  EXPECT_EQ(button_->onClick.ListenerCount(), 0u);
  // The two direct calls to Invoke have already raised the counter through SetUp's listener, so
  // the check compares with its value here and not with zero.
  const int before = clicks_;
  Down(1, kOn);
  Up(1, kOn);
  EXPECT_EQ(clicks_, before);
  EXPECT_TRUE(order == std::vector<std::string>{"late"});
}

TEST_F(PointerTest, ClickButtonByNamePressesOnlyWhatATapCouldReach) {
  EXPECT_TRUE(EventSystem::ClickButton("PlayButton"));
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_FALSE(EventSystem::ClickButton("NoSuchButton"));
  EXPECT_FALSE(EventSystem::ClickButton("Canvas")) << "not a button";
  button_->SetInteractable(false);
  EXPECT_FALSE(EventSystem::ClickButton("PlayButton"));
  button_->SetInteractable(true);
  canvas_->SetEnabled(false);
  EXPECT_FALSE(EventSystem::ClickButton("PlayButton")) << "hidden canvas";
  // Each obstacle is lifted before the next is set up, so that every refusal has a single cause.
  canvas_->SetEnabled(true);
  image_->GetGameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_FALSE(EventSystem::ClickButton("PlayButton")) << "the group lets pointers through";
  // Still the one click from the start: the refused presses had no effect on the button.
  EXPECT_EQ(clicks_, 1);
}

// A scripted press is a finger at the button's centre: what is drawn over
// that point (a closing wipe, a backdrop) takes it, as it would a real touch.
TEST_F(PointerTest, ClickButtonByNameGoesThroughTheHitTestAtTheButtonsCentre) {
  Canvas* top = MakeCanvas("Top", 10);
  // The button's centre is (540, 960). The small cover spans x 530 to 550 and takes the press; the
  // edge cover spans 690 to 750, overlaps the button but misses its centre, and so must not stop
  // it.
  const struct {
    const char* what;
    glm::vec2 pos, size;
    bool raycast, pressed;
  } cases[] = {
      {"a cover over the whole button", {0, 0}, {1080, 1920}, true, false},
      {"a small cover on its centre", {0, 0}, {20, 20}, true, false},
      {"a cover over its edge only", {180, 0}, {60, 60}, true, true},
      {"a picture that lets touches through", {0, 0}, {1080, 1920}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image* cover = Box("Cover", top, c.pos, c.size);
    cover->raycastTarget = c.raycast;
    recorder_->calls.clear();
    // clicks_ adds up over the cases, so each one checks only its own difference.
    const int before = clicks_;
    EXPECT_EQ(EventSystem::ClickButton("PlayButton"), c.pressed);
    EXPECT_EQ(clicks_ - before, c.pressed ? 1 : 0);
    EXPECT_EQ(recorder_->calls.empty(), !c.pressed) << "nothing at all reaches a button under a cover";
    GameObject::Destroy(cover->GetGameObject());
    // Lets the destroyed cover go before the next case, which would otherwise be hit-tested with
    // two covers.
    Frames(1);
  }
}

// The event system may meet a touch first in the frame it ends (its press
// was latched before the event system ran); it still gets its release.
TEST_F(PointerTest, ATouchFirstSeenAsItEndsIsPressedAndReleased) {
  Input::FeedPointerDown(1, kOn);
  // Latching here takes in the press by itself, so the frame below latches the release and the
  // event system meets the touch already ended. All three calls must then come in that one frame.
  Input::Latch();
  Input::FeedPointerUp(1, kOn);
  Frames(1);
  ASSERT_EQ(Input::Touches().at(0).phase, TouchPhase::Ended);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(clicks_, 1);

  // A press and release fed between the same two frames: down, then up and click.
  Frames(1);
  recorder_->calls.clear();
  Input::FeedPointerDown(2, kOn);
  Input::FeedPointerUp(2, kOn);
  Frames(1);
  // With no latch in between, the release is held back for a frame, so the press is seen by itself
  // first.
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"down"}));
  Frames(1);
  EXPECT_EQ(recorder_->calls, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(clicks_, 2);
}

}  // namespace
