/*
 * Shared behaviour of the menus that pause the level. Open and Close are paired through _open: one
 * stops game time and switches the input object off, the other restores both. Subclasses supply
 * the content through BeforeShow, Refresh and TraceOpened.
 */
#include "game/ui/MenuPanelUI.h"

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/ui/Selectable.h"
#include "framework/utilities/AudioController.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelController.h"

namespace Halvik::Ostra::UI {

void MenuPanelUI::Awake() {
  UIPanel::Awake();
  Engine::Ref<MenuPanelUI> self(this);
  if (Engine::Button* b = m_OpenButton.Get())
    b->onClick.AddListener([self] {
      if (MenuPanelUI* m = self.Get()) {
        Halvik::Utilities::AudioController::ButtonClick();
        m->Open();
      }
    });
  if (Engine::Button* b = m_CloseButton.Get())
    b->onClick.AddListener([self] {
      if (MenuPanelUI* m = self.Get()) {
        Halvik::Utilities::AudioController::ButtonClick();
        m->Close();
      }
    });
}

void MenuPanelUI::Start() {
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) {
      // An ended level closes the menu, which also restores the time scale. Close does nothing if
      // the menu isn't open.
      if (s == LevelState::Completed || s == LevelState::Failed) Close();
    });
}

void MenuPanelUI::Open() {
  // A second Open would save the paused scale of 0 as the one to restore, and closing would leave
  // the game frozen.
  if (_open) return;
  _open = true;
  BeforeShow();
  Show();  // first, so what the menu holds is awake when it is brought up to date
  Refresh();
  TraceOpened();
  // Must be read before the pause below overwrites it.
  _timeScaleBefore = Engine::Time::TimeScale();
  GameController::UpdateTimeScale(0.0f);
  if (Engine::GameObject* input = m_Input.Get()) input->SetActive(false);
}

void MenuPanelUI::Close() {
  if (!_open) return;
  _open = false;
  Hide();
  GameController::UpdateTimeScale(_timeScaleBefore);
  if (Engine::GameObject* input = m_Input.Get()) input->SetActive(true);
}

}  // namespace Halvik::Ostra::UI
