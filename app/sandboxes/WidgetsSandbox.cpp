// `ostra --sandbox widgets`: the framework's UI widgets on their own. A
// group of three toggles at the top, a tab bar with three bodies in the
// middle, and a carousel of three pages with dots, page buttons and swipes
// at the bottom; a caption says what was picked last.
#include <string>
#include <vector>

#include "app/Sandbox.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "framework/ui/Slides.h"
#include "framework/ui/Tab.h"
#include "framework/ui/Tabs.h"
#include "framework/ui/ToggleButton.h"
#include "framework/ui/ToggleGroup.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using Halvik::UI::ToggleButton;
using Halvik::UI::ToggleGroup;
namespace Tabs = Halvik::UI::Tabs;
namespace Slider = Halvik::UI::Slider;

// Puts three widget groups on one canvas and shows their state in a caption. Small helpers make
// the panels, labels and toggles, and the builder wires these into a toggle group, a tab bar and a
// carousel. The tab bar and the carousel are filled while inactive and switched on once complete.
// The caption gets no events: it holds references to the widgets and reads their current choice
// each frame, so it is made last.
const glm::vec4 kAccent{0.98f, 0.62f, 0.20f, 1}, kIdle{0.25f, 0.28f, 0.36f, 1};
// Ink is the text colour on accented and coloured panels, pale the one on idle panels and on the
// background.
const glm::vec4 kInk{0.10f, 0.10f, 0.12f, 1}, kPale{0.85f, 0.87f, 0.92f, 1};

GameObject* Panel(const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size, glm::vec4 color) {
  GameObject* o = CreateUIObject(name, parent);
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  o->AddComponent<Image>()->SetColor(color);
  return o;
}

// The position is left to the caller, who can reach the RectTransform through the returned Text; a
// label inside a panel or button keeps the default one.
Text* Label(const std::string& name, Transform* parent, const std::string& text, float size, glm::vec4 color,
            glm::vec2 box) {
  GameObject* o = CreateUIObject(name, parent);
  o->GetComponent<RectTransform>()->SetSizeDelta(box);
  auto* t = o->AddComponent<Text>();
  t->SetText(text);
  t->SetFontSize(size);
  t->SetColor(color);
  return t;
}

// The name serves as both object name and visible text. The caption prints the object name of the
// picked toggle, so it matches what the button shows.
ToggleButton* Toggle(const std::string& name, Transform* parent, glm::vec2 pos, glm::vec2 size) {
  GameObject* o = Panel(name, parent, pos, size, kIdle);
  o->AddComponent<Button>();
  Label(name + "Label", &o->GetTransform(), name, 44, kPale, size);
  auto* t = o->AddComponent<ToggleButton>();
  t->SetColorForSelection(kAccent, kInk);
  t->SetColorForDeselection(kIdle, kPale);
  // Every toggle starts deselected, after both colour pairs are known.
  t->SetAsSelected(false, false);
  return t;
}

// Keeps the caption up to date with what the widgets report.
class WidgetsCaption : public Component {
 public:
  WidgetsCaption(Text* text, ToggleGroup* group, Tabs::Tabs* tabs, Slider::Slides* slides)
      : text_(text), group_(group), tabs_(tabs), slides_(slides) {}
  const char* TypeName() const override { return "WidgetsCaption"; }
  // Polls the widgets and rebuilds the whole line, for example "Toggle: B   Tab: 2   Page: 1".
  // Indices count from zero, so one is added; a missing tab bar or carousel shows as 0, which no
  // real page or tab can give.
  void Update() override {
    Text* t = text_.Get();
    if (!t) return;
    const ToggleButton* picked = group_ ? group_->CurrentlySelectedButton() : nullptr;
    std::string s = "Toggle: " + (picked ? picked->GetGameObject()->Name() : std::string("none"));
    s += "   Tab: " + std::to_string(tabs_ ? tabs_->CurrentIndex() + 1 : 0);
    s += "   Page: " + std::to_string(slides_ ? slides_->CurrentIndex() + 1 : 0);
    // The text is set only when it differs, so a frame without a change leaves the label
    // untouched.
    if (s != t->GetText()) t->SetText(s);
  }

 private:
  Ref<Text> text_;
  Ref<ToggleGroup> group_;
  Ref<Tabs::Tabs> tabs_;
  Ref<Slider::Slides> slides_;
};

}  // namespace

void BuildWidgetsSandbox(Scene&) {
  GameObject* cam = GameObject::Create("Main Camera");
  auto* camera = cam->AddComponent<Camera>();
  camera->clearFlags = CameraClear::SolidColor;
  camera->backgroundColor = {0.12f, 0.13f, 0.17f, 1};

  GameObject* ui = GameObject::Create("Canvas");
  ui->AddComponent<Canvas>()->referenceResolution = {1080, 1920};
  Transform* root = &ui->GetTransform();

  Text* caption = Label("Caption", root, "", 40, kPale, {1000, 80});
  caption->GetComponent<RectTransform>()->SetAnchoredPosition({0, 880});

  // A group of three: picking one drops the others.
  Label("GroupTitle", root, "Toggle group", 40, kPale, {1000, 60})->GetComponent<RectTransform>()->SetAnchoredPosition({0, 780});
  // The group takes the full list in its constructor, so the toggles are made first. They stand at
  // x -320, 0 and 320, and being 280 wide they leave gaps of 40.
  std::vector<Ref<ToggleButton>> toggles;
  for (int i = 0; i < 3; ++i)
    toggles.emplace_back(Toggle(std::string(1, static_cast<char>('A' + i)), root, {-320.0f + 320.0f * static_cast<float>(i), 680}, {280, 110}));
  GameObject* groupObj = GameObject::Create("ToggleGroup", root);
  auto* group = groupObj->AddComponent<ToggleGroup>(toggles);

  // A tab bar: each tab a toggle with a body below the bar.
  Label("TabsTitle", root, "Tabs", 40, kPale, {1000, 60})->GetComponent<RectTransform>()->SetAnchoredPosition({0, 540});
  GameObject* bar = GameObject::Create("TabBar", root);
  // Only the bar object is inactive here. The tab buttons and bodies hang from the canvas root, so
  // they are not switched off with it.
  bar->SetActive(false);
  std::vector<Ref<Tabs::Tab>> tabs;
  const glm::vec4 bodyColors[] = {{0.30f, 0.55f, 0.85f, 1}, {0.35f, 0.70f, 0.45f, 1}, {0.80f, 0.40f, 0.45f, 1}};
  for (int i = 0; i < 3; ++i) {
    ToggleButton* t = Toggle("Tab " + std::to_string(i + 1), root, {-320.0f + 320.0f * static_cast<float>(i), 440}, {300, 100});
    // All three bodies have the same position and size, so they cover one another unless just one
    // is shown.
    GameObject* body = Panel("Body" + std::to_string(i + 1), root, {0, 200}, {940, 340}, bodyColors[i]);
    Label("BodyText", &body->GetTransform(), "The body of tab " + std::to_string(i + 1), 56, kInk, {900, 120});
    // The tab component sits on the toggle's own object and ties that toggle to its body; the
    // order of this list is the order of the labels.
    tabs.emplace_back(t->GetGameObject()->AddComponent<Tabs::Tab>(t, body));
  }
  auto* tabBar = bar->AddComponent<Tabs::Tabs>(tabs);
  tabBar->m_ButtonSelectColor = kAccent;
  tabBar->m_ButtonDeselectColor = kIdle;
  tabBar->m_TextSelectColor = kInk;
  tabBar->m_TextDeselectColor = kPale;
  bar->SetActive(true);

  // A carousel: pages slide with an overshoot; swipe sideways or use the arrows.
  Label("SlidesTitle", root, "Carousel (swipe or use the arrows)", 40, kPale, {1000, 60})
      ->GetComponent<RectTransform>()->SetAnchoredPosition({0, -30});
  GameObject* carousel = Panel("Carousel", root, {0, -440}, {1000, 720}, {0.18f, 0.19f, 0.24f, 1});
  // Kept inactive while the pages, arrows, dot holder and template name are filled in below.
  carousel->SetActive(false);
  auto* slides = carousel->AddComponent<Slider::Slides>();
  const glm::vec4 pageColors[] = {{0.95f, 0.80f, 0.35f, 1}, {0.55f, 0.80f, 0.95f, 1}, {0.80f, 0.60f, 0.95f, 1}};
  for (int i = 0; i < 3; ++i) {
    GameObject* page = Panel("Page" + std::to_string(i + 1), &carousel->GetTransform(), {0, 30}, {760, 560}, pageColors[i]);
    Label("PageText", &page->GetTransform(), "Page " + std::to_string(i + 1), 96, kInk, {700, 160});
    // Pages are added in the order of their printed numbers, so index 0 is the one labelled "Page
    // 1".
    slides->m_Slides.emplace_back(page->AddComponent<Slider::Slide>());
  }
  // Builds one arrow under the carousel and returns its Button; x is the only placement that
  // differs between the two.
  auto arrow = [&](const char* name, const char* glyph, float x) {
    GameObject* b = Panel(name, &carousel->GetTransform(), {x, 30}, {90, 160}, kIdle);
    Label("Glyph", &b->GetTransform(), glyph, 72, kPale, {90, 160});
    return b->AddComponent<Button>();
  };
  slides->m_ButtonPrev = arrow("Prev", "<", -445);
  slides->m_ButtonNext = arrow("Next", ">", 445);
  GameObject* dots = CreateUIObject("Dots", &carousel->GetTransform());
  dots->GetComponent<RectTransform>()->SetAnchoredPosition({0, -300});
  slides->m_SliderIndicatorHolder = dots;
  // The template registry outlives this call, so the check keeps a second build from registering
  // the same name again.
  if (!Templates::Has("SandboxSlideDot"))
    Templates::Register({"SandboxSlideDot", "SlideIndexIndicator", nlohmann::json::object(), [](Transform* parent) {
                           GameObject* d = CreateUIObject("Dot", parent);
                           d->GetComponent<RectTransform>()->SetSizeDelta({34, 34});
                           d->AddComponent<Image>();
                           auto* dot = d->AddComponent<Slider::SlideIndexIndicator>();
                           dot->m_SelectedColor = kAccent;
                           dot->m_DeselectedColor = {0.45f, 0.47f, 0.55f, 1};
                           return d;
                         }});
  // Must be the same name as the one registered above.
  slides->m_SliderIndicatorTemplate = "SandboxSlideDot";
  slides->m_SlideAnimationDuration = 0.45f;
  carousel->SetActive(true);
  // Runs once the pages, buttons and dot template are all set, and before the indicators are read.
  // The loop below then puts three dots at x -60, 0 and 60; a different number of pages would need
  // a new starting offset to stay centred.
  slides->Init();
  // The dots in a row under the pages.
  for (size_t i = 0; i < slides->Indicators().size(); ++i)
    slides->Indicators()[i]->GetComponent<RectTransform>()->SetAnchoredPosition({-60.0f + 60.0f * static_cast<float>(i), 0});

  // The updater lives on an object of its own, apart from the text object of the same name.
  GameObject::Create("Caption")->AddComponent<WidgetsCaption>(caption, group, tabBar, slides);
}

}  // namespace Ostra::App
