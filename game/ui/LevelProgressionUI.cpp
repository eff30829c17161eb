/*
 * Shows the level caption at start and hides it once the level ends, after a delay that depends on
 * the outcome. The text is written only in Start, so progress made by winning doesn't change the
 * number on screen.
 */
#include "game/ui/LevelProgressionUI.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "game/flow/LevelController.h"

namespace Halvik::Ostra::UI {

void LevelProgressionUI::Start() {
  Show();
  UpdateLevelText();
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) { OnLevelStateChanged(s); });
}

void LevelProgressionUI::UpdateLevelText() {
  LevelController* level = LevelController::Instance();
  if (Engine::Text* t = m_LevelText.Get(); t && level) t->SetText(level->GetLevelNumberFormatted());
}

void LevelProgressionUI::OnLevelStateChanged(LevelState state) {
  // A lost level keeps its caption for 1.2 s, a won one for 0.3 s. Other states leave it alone.
  if (state == LevelState::Failed)
    HideAfter(HIDE_DELAY_ON_FAILED);
  else if (state == LevelState::Completed)
    HideAfter(HIDE_DELAY_ON_COMPLETED);
}

void LevelProgressionUI::HideAfter(float seconds) {
  Engine::Ref<LevelProgressionUI> self(this);
  Engine::Tweens::DelayedCall(seconds, [self] { if (self) self->Hide(); }, /*unscaled=*/true).SetTarget(this);
}

}  // namespace Halvik::Ostra::UI
