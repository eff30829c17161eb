/*
 * Waits for the level to fail, shows the panel after a delay in real time and reloads when restart
 * is pressed. The delayed call and the button's listener both hold the panel through a Ref, since
 * either may fire after it is gone.
 */
#include "game/ui/LevelFailedUI.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Selectable.h"
#include "framework/utilities/AudioController.h"
#include "game/flow/LevelController.h"

namespace Halvik::Ostra::UI {

void LevelFailedUI::Awake() {
  UIPanel::Awake();
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) { OnLevelStateChanged(s); });
  if (Engine::Button* b = m_RestartButton.Get()) {
    Engine::Ref<LevelFailedUI> self(this);
    b->onClick.AddListener([self] {
      if (self) self->OnRestartButtonClicked();
    });
  }
}

void LevelFailedUI::OnLevelStateChanged(LevelState state) {
  if (state != LevelState::Failed) return;
  Engine::Ref<LevelFailedUI> self(this);
  // Unscaled, so the screen still comes up if game time is slowed or stopped at the loss.
  Engine::Tweens::DelayedCall(SHOW_DELAY_ON_FAILED, [self] { if (self) self->Show(); }, /*unscaled=*/true)
      .SetTarget(this);
}

void LevelFailedUI::OnRestartButtonClicked() {
  Halvik::Utilities::AudioController::ButtonClick();
  // The button works once: dead from the first press on.
  if (Engine::Button* b = m_RestartButton.Get()) {
    b->SetInteractable(false);
    b->onClick.RemoveAllListeners();
  }
  LevelController* level = LevelController::Instance();
  // The state is checked again at the press, so a level that is no longer failed isn't reloaded
  // from here.
  if (level && level->CurrentState() == LevelState::Failed) level->LoadAppropriateLevel();
}

}  // namespace Halvik::Ostra::UI
