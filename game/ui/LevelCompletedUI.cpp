/*
 * Runs the winning screen as a chain in which each step starts the next. The Completed state shows
 * the panel, the end of the gem box's pop starts the next button, and the end of the button's pop
 * makes it clickable. A click shrinks both, plays the gem effects and schedules the next level's
 * load. Steps that finish later hold the panel through a Ref and test it before use.
 */
#include "game/ui/LevelCompletedUI.h"

#include "engine/tween/Tween.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/utilities/AudioController.h"
#include "game/flow/LevelController.h"
#include "game/gems/GemCollectionParticle.h"
#include "game/gems/GemLabel.h"
#include "game/gems/GemManager.h"

namespace Halvik::Ostra::UI {

using Engine::Tweens;

void LevelCompletedUI::Awake() {
  UIPanel::Awake();
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) { OnLevelStateChanged(s); });
}

// The box starts at zero scale so that the later tween to full size has something to pop from.
void LevelCompletedUI::Start() {
  if (Engine::GameObject* box = m_GemContainer.Get()) box->GetTransform().SetLocalScale(glm::vec3(0.0f));
}

void LevelCompletedUI::OnLevelStateChanged(LevelState state) {
  if (state == LevelState::Completed) Show();
}

void LevelCompletedUI::Show() {
  UIPanel::Show();
  // The button is both shrunk and disabled before the box appears, so it can't be pressed until
  // its own pop has finished.
  if (Engine::Button* next = m_NextButton.Get()) {
    next->GetTransform().SetLocalScale(glm::vec3(0.0f));
    next->SetInteractable(false);
  }
  ShowGemContainer();
}

void LevelCompletedUI::ShowGemContainer() {
  const Currency::GemManager* gems = Currency::GemManager::Instance();
  if (Engine::Text* t = m_GemsCountText.Get())
    t->SetText("+" + std::to_string(gems ? gems->TotalGemCollected() : 0) + " <size=+4><sprite=0></size>");
  Engine::Ref<LevelCompletedUI> self(this);
  // The next button hangs on this tween's completion, so a panel without a box never brings the
  // button in. With the default delay the pop begins 0.2 s after m_ShowDelay has passed.
  if (Engine::GameObject* box = m_GemContainer.Get())
    Tweens::Scale(box->GetTransform(), glm::vec3(1.0f), m_DurationForScaleUpGemContainer)
        .SetEase(Engine::Ease::OutBack)
        .SetDelay(m_DelayForGemContainerToPop + m_ShowDelay)
        .OnComplete([self] {
          if (self) self->NextButtonInit();
        });
  if (Engine::GameObject* shine = m_RadialShine.Get())
    Tweens::LocalRotate(shine->GetTransform(), {0.0f, 0.0f, 180.0f}, 2.0f, Engine::RotateMode::Beyond360)
        .SetEase(Engine::Ease::Linear)
        .SetLoops(-1, Engine::LoopType::Restart);
}

void LevelCompletedUI::NextButtonInit() {
  Engine::Button* next = m_NextButton.Get();
  if (!next) return;
  Engine::Ref<LevelCompletedUI> self(this);
  Tweens::Scale(next->GetTransform(), glm::vec3(1.0f), m_DurationForScaleUpGemContainer)
      .SetEase(Engine::Ease::OutBack)
      .OnComplete([self] {
        if (!self) return;
        if (Engine::Button* b = self->m_NextButton.Get()) {
          // The listener is added only now, and the click handler removes it again, so one showing
          // of the screen loads one level.
          b->onClick.AddListener([self] {
            if (self) self->OnNextButtonClick();
          });
          b->SetInteractable(true);
        }
      });
}

void LevelCompletedUI::OnNextButtonClick() {
  Halvik::Utilities::AudioController::ButtonClick();
  if (Engine::Button* b = m_NextButton.Get()) {
    // Disabled before anything else happens, so that a second press during the load delay can't
    // schedule another load.
    b->SetInteractable(false);
    b->onClick.RemoveAllListeners();
  }
  LevelController* level = LevelController::Instance();
  // A press that arrives after the level has left the Completed state does nothing further, and
  // the button stays disabled.
  if (!level || level->CurrentState() != LevelState::Completed) return;
  HideGemContainer();
  if (GemCollectionParticle* p = m_GemCollectionParticle.Get()) p->ShowGems();
  if (GemLabel* label = m_GemLabel.Get()) label->UpdateText(true);
  // The delay leaves time for the box to shrink and the gems to fly. It counts real time, so a
  // changed time scale doesn't stretch it. The controller is looked up again when the delay ends
  // instead of being kept from the press.
  Tweens::DelayedCall(
      m_DelayToLoadNextLevel,
      [] {
        if (LevelController* l = LevelController::Instance()) l->LoadAppropriateLevel();
      },
      /*unscaled=*/true)
      .SetTarget(this);
}

void LevelCompletedUI::HideGemContainer() {
  if (Engine::GameObject* box = m_GemContainer.Get())
    Tweens::Scale(box->GetTransform(), glm::vec3(0.0f), m_DurationForScaleDownGemContainer);
  if (Engine::Button* next = m_NextButton.Get())
    Tweens::Scale(next->GetTransform(), glm::vec3(0.0f), m_NextButtonHideDuration);
}

// Resets the box to zero scale at once, without a tween, so that the next Show can pop it again.
void LevelCompletedUI::Hide() {
  UIPanel::Hide();
  if (Engine::GameObject* box = m_GemContainer.Get()) box->GetTransform().SetLocalScale(glm::vec3(0.0f));
}

}  // namespace Halvik::Ostra::UI
