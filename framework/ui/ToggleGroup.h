#pragma once
// Makes its toggle buttons mutually exclusive: selecting one unselects the
// others. A click on the selected one unselects it (leaving none) unless that
// toggle refuses click-to-deselect.
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "framework/ui/ToggleButton.h"

namespace Halvik::UI {

class ToggleGroup : public Engine::Component {
 public:
  ToggleGroup() = default;
  explicit ToggleGroup(std::vector<Engine::Ref<ToggleButton>> toggles) : m_ToggleButtons(std::move(toggles)) {}
  const char* TypeName() const override { return "ToggleGroup"; }
  std::vector<Engine::Ref<ToggleButton>> m_ToggleButtons;

  ToggleButton* CurrentlySelectedButton() const { return _currentlySelectedButton.Get(); }
  void Awake() override;

 private:
  void ButtonSelected(ToggleButton* selected);
  Engine::Ref<ToggleButton> _currentlySelectedButton;
};

}  // namespace Halvik::UI
