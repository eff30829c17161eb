/*
 * Ties three toggles to their stored switches, in both directions. Awake subscribes to the clicks,
 * each of which stores and applies the toggle's selection and renews its label. Refresh goes the
 * other way and sets toggles and labels from the store.
 */
#include "game/ui/SettingsUI.h"

#include "engine/core/Object.h"
#include "engine/ui/Text.h"
#include "framework/utilities/AudioController.h"

namespace Halvik::Ostra::UI {

void SettingsUI::Awake() {
  MenuPanelUI::Awake();
  // The callbacks hold a handle, not this, so a click that comes after the panel is gone finds
  // null and returns.
  Engine::Ref<SettingsUI> self(this);
  for (size_t i = 0; i < m_Switches.size(); ++i)
    if (Halvik::UI::ToggleButton* t = m_Switches[i].toggle.Get())
      _clicks[i] = t->OnClick.Subscribe([self, i] {
        SettingsUI* s = self.Get();
        if (!s) return;
        const Switch& sw = s->m_Switches[i];
        const Halvik::UI::ToggleButton* toggle = sw.toggle.Get();
        if (!toggle) return;
        PlayerSettings::Set(sw.setting, toggle->IsSelected());
        s->ShowState(sw, toggle->IsSelected());
        // After the switch: turning sound on is heard, turning it off is not.
        Halvik::Utilities::AudioController::ButtonClick();
      });
}

void SettingsUI::Refresh() {
  for (const Switch& s : m_Switches) {
    const bool on = PlayerSettings::IsOn(s.setting);
    if (Halvik::UI::ToggleButton* t = s.toggle.Get()) t->SetAsSelected(on, false);
    ShowState(s, on);
  }
}

void SettingsUI::ShowState(const Switch& s, bool on) {
  if (Engine::Text* t = s.state.Get()) t->SetText(on ? "On" : "Off");
}

}  // namespace Halvik::Ostra::UI
