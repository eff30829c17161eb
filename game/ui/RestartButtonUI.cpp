/*
 * Shows the panel at Start, wires the button's click to a level reload and hides the panel on the
 * state change that ends the level.
 */
#include "game/ui/RestartButtonUI.h"

#include "engine/ui/Selectable.h"
#include "framework/utilities/AudioController.h"
#include "game/flow/LevelController.h"

namespace Halvik::Ostra::UI {

void RestartButtonUI::Start() {
  Init();
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) { OnLevelStateChanged(s); });
}

void RestartButtonUI::Init() {
  Show();
  if (Engine::Button* b = m_RestartButton.Get())
    b->onClick.AddListener([] {
      Halvik::Utilities::AudioController::ButtonClick();
      // Looked up at each click rather than captured, so the listener holds no pointer to a
      // controller.
      if (LevelController* level = LevelController::Instance()) level->LoadAppropriateLevel();
    });
}

void RestartButtonUI::OnLevelStateChanged(LevelState state) {
  if (state == LevelState::Completed || state == LevelState::Failed) Hide();
}

}  // namespace Halvik::Ostra::UI
