#pragma once
// One tab of a tab bar: a toggle button and the body it shows while open.
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "framework/ui/ToggleButton.h"

namespace Halvik::UI::Tabs {

class Tabs;

class Tab : public Engine::Component {
 public:
  Tab() = default;
  Tab(ToggleButton* toggle, Engine::GameObject* body) : m_ToggleButton(toggle), m_Body(body) {}
  const char* TypeName() const override { return "Tab"; }

  Engine::Ref<ToggleButton> m_ToggleButton;
  Engine::Ref<Engine::GameObject> m_Body;
 private:
  Engine::Event<> GotShown_;
  Engine::Event<> OnClick_;
 public:
  Engine::Sink<> GotShown{GotShown_};
  Engine::Sink<> OnClick{OnClick_};

  int Index() const { return Index_; }
  Tabs* OwnerTabs() const { return Tabs_.Get(); }
  // The toggle's state (see Tabs.h for why the open tab may read false).
  bool IsOpen() const;
  void Init(Tabs* tabs, int index);
  // Both always raise the toggle's callback.
  void ShowTab();
  void HideTab();
  void SetColorForSelection(const glm::vec4& buttonColor, const glm::vec4& textColor);
  void SetColorForDeselection(const glm::vec4& buttonColor, const glm::vec4& textColor);

  void Awake() override;

 private:
  void Show(ToggleButton* toggle);
  void Hide(ToggleButton* toggle);

  int Index_ = 0;
  Engine::Ref<Tabs> Tabs_;
  Engine::Subscription _toggleClick;
};

}  // namespace Halvik::UI::Tabs
