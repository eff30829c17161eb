#pragma once
// A tab bar: opening a tab hides every tab and shows the one opened, so only
// its body is visible and only its button carries the selection colours.
//
// The hiding runs inside the opening's own notification, so the opened tab's
// toggle ends unselected although it is shown: IsOpen() reads false for it and
// a further click opens it again (GotShown and OnClick fire again). This
// keeps the bar's behaviour as its users know it.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "framework/ui/Tab.h"

namespace Halvik::UI::Tabs {

class Tabs : public Engine::Component {
 public:
  Tabs() = default;
  explicit Tabs(std::vector<Engine::Ref<Tab>> tabs) : m_Tabs(std::move(tabs)) {}
  const char* TypeName() const override { return "Tabs"; }

  // In bar order; needs at least one.
  std::vector<Engine::Ref<Tab>> m_Tabs;
  glm::vec4 m_ButtonSelectColor{1.0f};
  glm::vec4 m_ButtonDeselectColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 m_TextSelectColor{0.0f, 0.0f, 0.0f, 1.0f};
  glm::vec4 m_TextDeselectColor{0.3f, 0.3f, 0.3f, 1.0f};

  const std::vector<Engine::Ref<Tab>>& AllTabs() const { return m_Tabs; }
  int CurrentIndex() const { return CurrentIndex_; }
  // Sets the index only; nothing is shown or hidden.
  void SetCurrentIndex(int index) { CurrentIndex_ = index; }

  void Awake() override;
  void Start() override;

 private:
  void HideAllTabs();
  int CurrentIndex_ = 0;
  std::vector<Engine::Subscription> _shown;
};

}  // namespace Halvik::UI::Tabs
