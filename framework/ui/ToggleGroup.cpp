/*
 * Selecting one toggle runs a callback that unselects the rest and records the one selected.
 */
#include "framework/ui/ToggleGroup.h"

namespace Halvik::UI {

// SetEvents replaces a toggle's callbacks, so a toggle obeys only whoever called it last, this
// group or another owner.
void ToggleGroup::Awake() {
  Engine::Ref<ToggleGroup> self(this);
  for (auto& t : m_ToggleButtons)
    if (ToggleButton* toggle = t.Get())
      toggle->SetEvents(
          [self](ToggleButton* selected) {
            if (ToggleGroup* g = self.Get()) g->ButtonSelected(selected);
          },
          nullptr);
}

void ToggleGroup::ButtonSelected(ToggleButton* selected) {
  // The deselect callbacks are none, so these fire nothing.
  for (auto& t : m_ToggleButtons)
    if (ToggleButton* toggle = t.Get(); toggle && toggle != selected) toggle->SetAsSelected(false, false);
  _currentlySelectedButton = selected;
}

}  // namespace Halvik::UI
