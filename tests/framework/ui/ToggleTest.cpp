// Toggle buttons, a group of them, and the tab bar built on them.
#include <string>
#include <vector>

#include "framework/ui/Tab.h"
#include "framework/ui/Tabs.h"
#include "framework/ui/ToggleButton.h"
#include "framework/ui/ToggleGroup.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using namespace Engine;
using Halvik::UI::ToggleButton;
using Halvik::UI::ToggleGroup;
using Halvik::UI::Tabs::Tab;
using Halvik::UI::Tabs::Tabs;

// Checks toggle buttons alone, then in a group, then as the heads of a tab bar. MakeToggle builds
// a button with a label and the four colours declared here, and the tests read the result from the
// button's colour block and the label's colour. TabsTest builds on the same fixture: it adds a Tab
// to each of three toggles, gives it a body to show, and hands the tabs to a Tabs bar that opens
// the first one in the first frame.
const glm::vec4 kOn{0, 1, 0, 1}, kOff{0.5f, 0.5f, 0.5f, 1}, kTextOn{1, 1, 0, 1}, kTextOff{0, 0, 1, 1};

class ToggleTest : public TestSupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas_ = MakeCanvas("Canvas");
  }
  // A button with a label, laid out left to right so taps can reach each one.
  ToggleButton* MakeToggle(const std::string& name) {
    // 200 px steps with a width of 180 leave a 20 px gap, so neighbouring toggles do not overlap.
    GameObject* o = Element(name, canvas_, {-400.0f + 200.0f * static_cast<float>(count_++), 0}, {180, 100});
    // A grey that the toggle has to replace with white. Left in place, it would darken the
    // button's tint.
    o->AddComponent<Image>()->SetColor({0.3f, 0.3f, 0.3f, 1});
    o->AddComponent<Button>();
    Element(name + "Label", o->GetComponent<RectTransform>(), {0, 0}, {180, 100})->AddComponent<Text>()->SetText(name);
    auto* t = o->AddComponent<ToggleButton>();
    t->SetColorForSelection(kOn, kTextOn);
    t->SetColorForDeselection(kOff, kTextOff);
    return t;
  }
  Canvas* canvas_ = nullptr;
  int count_ = 0;
};

// An event fires when the value differs from the start or when forced, and the new value picks
// which one. True to true is silent unless forced, and then it selects again.
TEST_F(ToggleTest, SetAsSelectedFiresOnChangeOrWhenForced) {
  struct Case {
    bool start, value, force;
    int selects, deselects;
  } cases[] = {
      {false, true, false, 1, 0},  {true, true, false, 0, 0},  {true, true, true, 1, 0},
      {false, false, false, 0, 0}, {false, false, true, 0, 1}, {true, false, false, 0, 1},
  };
  for (const Case& c : cases) {
    ToggleButton* t = MakeToggle("T" + std::to_string(count_));
    // The start state is set before the events are attached, so it is not counted.
    t->SetAsSelected(c.start, false);
    int selects = 0, deselects = 0;
    // The callbacks count a call just when they are handed this very toggle, so a wrong argument
    // fails the test too.
    t->SetEvents([&](ToggleButton* b) { selects += b == t; }, [&](ToggleButton* b) { deselects += b == t; });
    t->SetAsSelected(c.value, c.force);
    SCOPED_TRACE(testing::Message() << "from " << c.start << " to " << c.value << " forced " << c.force);
    EXPECT_EQ(selects, c.selects);
    EXPECT_EQ(deselects, c.deselects);
    EXPECT_EQ(t->IsSelected(), c.value);
    // Recoloured in every case, also when nothing fired.
    const ColorBlock& cb = t->button()->colors;
    EXPECT_EQ(cb.normalColor, c.value ? kOn : kOff);
    EXPECT_EQ(cb.pressedColor, kOn) << "pressing always shows the selected tint";
    EXPECT_EQ(t->text()->Color(), c.value ? kTextOn : kTextOff);
  }
}

TEST_F(ToggleTest, ColoursSetLaterApplyAtTheNextChangeAndTheRestOfTheSetStays) {
  ToggleButton* t = MakeToggle("T");
  t->button()->colors.disabledColor = {0.1f, 0.2f, 0.3f, 0.4f};
  t->button()->colors.fadeDuration = 0.25f;
  t->SetAsSelected(true, false);
  t->SetColorForSelection({1, 0, 0, 1}, {0, 0, 0, 1});
  EXPECT_EQ(t->button()->colors.normalColor, kOn) << "not at once";
  // The value stays the same and nothing is forced, so no event would fire, but the call still
  // recolours the button. That is how the new colours take effect.
  t->SetAsSelected(true, false);
  EXPECT_EQ(t->button()->colors.normalColor, glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(t->button()->colors.disabledColor, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_FLOAT_EQ(t->button()->colors.fadeDuration, 0.25f);
  EXPECT_EQ(t->GetComponent<Image>()->Color(), glm::vec4(1)) << "the tint alone decides the look";
}

TEST_F(ToggleTest, ClicksToggleAndRaiseOnClickAfterTheChange) {
  ToggleButton* t = MakeToggle("T");
  std::vector<bool> seen;
  // Reads the state from inside the event, so the recorded values show that the toggle has already
  // changed when OnClick is raised.
  auto sub = t->OnClick.Subscribe([&] { seen.push_back(t->IsSelected()); });
  ASSERT_TRUE(EventSystem::ClickButton("T"));
  ASSERT_TRUE(EventSystem::ClickButton("T"));
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  // Two clicks have left the toggle unselected. With the flag set the third click selects it and
  // the fourth would deselect it, but leaves it as it is.
  t->m_DisableClickToDeselect = true;
  EventSystem::ClickButton("T");
  EventSystem::ClickButton("T");
  EXPECT_TRUE(t->IsSelected()) << "a click cannot deselect it";
  EXPECT_EQ(seen.size(), 4u) << "OnClick is raised in every case";
}

TEST_F(ToggleTest, AGroupOfThreeKeepsOneSelected) {
  std::vector<Ref<ToggleButton>> toggles = {MakeToggle("A"), MakeToggle("B"), MakeToggle("C")};
  auto* group = GameObject::Create("Group")->AddComponent<ToggleGroup>(toggles);
  EventSystem::ClickButton("A");
  EXPECT_EQ(group->CurrentlySelectedButton(), toggles[0].Get());
  EventSystem::ClickButton("B");
  EXPECT_FALSE(toggles[0]->IsSelected());
  EXPECT_TRUE(toggles[1]->IsSelected());
  EXPECT_FALSE(toggles[2]->IsSelected());
  EXPECT_EQ(group->CurrentlySelectedButton(), toggles[1].Get());
  EXPECT_EQ(toggles[0]->button()->colors.normalColor, kOff) << "the one unselected takes its colours";
  // The group deselects the others when one is selected but does not insist on a selection, so the
  // second click on B leaves all three off.
  EventSystem::ClickButton("B");
  EXPECT_FALSE(toggles[1]->IsSelected()) << "a click on the selected one leaves none";
}

class TabsTest : public ToggleTest {
 protected:
  void SetUp() override {
    ToggleTest::SetUp();
    std::vector<Ref<Tab>> tabs;
    for (int i = 0; i < 3; ++i) {
      ToggleButton* toggle = MakeToggle("Tab" + std::to_string(i));
      GameObject* body = Element("Body" + std::to_string(i), canvas_, {0, -400}, {600, 400});
      bodies_.push_back(body);
      // The Tab sits on the toggle's own object, so a click on the button named Tab2 reaches both
      // the toggle and the tab.
      tabs.emplace_back(toggle->GetGameObject()->AddComponent<Tab>(toggle, body));
    }
    GameObject* bar = GameObject::Create("Bar");
    // Inactive until the bar has its colours, so activation does not set up the tabs with other
    // ones.
    bar->SetActive(false);
    tabs_ = bar->AddComponent<Tabs>(tabs);
    tabs_->m_ButtonSelectColor = kOn;
    tabs_->m_ButtonDeselectColor = kOff;
    tabs_->m_TextSelectColor = kTextOn;
    tabs_->m_TextDeselectColor = kTextOff;
    bar->SetActive(true);
    // Done after the activation because the index is copied into the callback and picks the slot
    // in shown_, and before the first frame so that the opening of the first tab is counted.
    for (auto& t : tabs) subs_.push_back(t->GotShown.Subscribe([this, i = t->Index()] { ++shown_[i]; }));
  }
  // Tab k is taken as open by its visible body, its colours and the bar's index. IsSelected is
  // left out on purpose, since the open tab's toggle reads unselected after a click.
  void ExpectOnly(int k) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(bodies_[static_cast<size_t>(i)]->ActiveSelf(), i == k);
      const ToggleButton* t = tabs_->AllTabs()[static_cast<size_t>(i)]->m_ToggleButton.Get();
      EXPECT_EQ(t->button()->colors.normalColor, i == k ? kOn : kOff);
      EXPECT_EQ(t->text()->Color(), i == k ? kTextOn : kTextOff);
    }
    EXPECT_EQ(tabs_->CurrentIndex(), k);
  }
  Tabs* tabs_ = nullptr;
  std::vector<GameObject*> bodies_;
  std::vector<Subscription> subs_;
  int shown_[3] = {0, 0, 0};
};

TEST_F(TabsTest, FirstFrameOpensTheFirstTab) {
  Frames(1);
  ExpectOnly(0);
  EXPECT_EQ(shown_[0], 1);
  EXPECT_EQ(tabs_->AllTabs()[2]->Index(), 2);
  EXPECT_EQ(tabs_->AllTabs()[2]->OwnerTabs(), tabs_);
}

TEST_F(TabsTest, OpeningTabTwoByClickOrCall) {
  Frames(1);
  int clicks = 0;
  auto sub = tabs_->AllTabs()[2]->OnClick.Subscribe([&] { ++clicks; });
  ASSERT_TRUE(EventSystem::ClickButton("Tab2"));
  ExpectOnly(2);
  EXPECT_EQ(shown_[2], 1);
  EXPECT_EQ(clicks, 1);
  // The bar hides every tab from inside the opening, so the open tab's
  // toggle reads unselected and a second click opens it again.
  EXPECT_FALSE(tabs_->AllTabs()[2]->IsOpen());
  // shown_ goes from 1 to 2 here, so opening the tab that is already open raises GotShown again.
  EventSystem::ClickButton("Tab2");
  EXPECT_EQ(shown_[2], 2);
  ExpectOnly(2);
  tabs_->AllTabs()[1]->ShowTab();
  ExpectOnly(1);
  EXPECT_EQ(shown_[1], 1);
  // Moves the bar's index from 1 to 0 without opening anything, so the body of tab 1 stays
  // visible. ShowTab is the call that switches bodies.
  tabs_->SetCurrentIndex(0);
  EXPECT_EQ(tabs_->CurrentIndex(), 0);
  EXPECT_TRUE(bodies_[1]->ActiveSelf()) << "the index alone changes";
}

}  // namespace
