#pragma once
// The settings: a toggle each for sound, music and vibration, remembered in
// the store (PlayerSettings). A toggle is selected while its switch is on;
// its label says which.
#include <array>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "framework/ui/ToggleButton.h"
#include "game/ui/MenuPanelUI.h"
#include "game/ui/PlayerSettings.h"

namespace Engine {
class Text;
}

namespace Halvik::Ostra::UI {

class SettingsUI : public MenuPanelUI {
 public:
  struct Switch {
    Setting setting = Setting::Sound;
    Engine::Ref<Halvik::UI::ToggleButton> toggle;
    Engine::Ref<Engine::Text> state;  // "On" or "Off"
  };

  const char* TypeName() const override { return "SettingsUI"; }

  std::array<Switch, 3> m_Switches;

  void Awake() override;

 protected:
  void Refresh() override;

 private:
  void ShowState(const Switch& s, bool on);
  std::array<Engine::Subscription, 3> _clicks;
};

}  // namespace Halvik::Ostra::UI
