#include "game/flow/GameController.h"

#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "game/flow/GameConstants.h"
#include "game/flow/LevelController.h"

namespace Halvik::Ostra {

namespace {
Engine::StaticReset reset_([] {});
}

void GameController::Awake() {
  if (_instance) {
    // A reloaded scene's copy: switched off at once so nothing under it is
    // created, and gone at the end of the frame.
    gameObject()->SetActive(false);
    Engine::GameObject::Destroy(gameObject());
    return;
  }
  _instance = this;
  Engine::Time::SetTargetFrameRate(60);
  // Our renderer has no run-time debug overlay to switch off.
  Engine::GameObject::DontDestroyOnLoad(gameObject());
  LevelController::ClearEvents();
  for (auto& o : m_EnableObjectsOnCreation)
    if (o) o->SetActive(true);
}

void GameController::SlowTime(float timeScale, float duration) {
  if (GameController* gc = Instance()) Engine::Tasks::Start(gc, SlowTimeRoutine(timeScale, duration));
}

Engine::Task GameController::SlowTimeRoutine(float timeScale, float duration) {
  co_await Engine::NextFrame();
  UpdateTimeScale(timeScale);
  Engine::Tweens::DelayedCall(duration, [] { UpdateTimeScale(1.0f); }, /*unscaled=*/true);
}

void GameController::UpdateTimeScale(float timeScaleValue) {
  Engine::Time::SetTimeScale(timeScaleValue);
  Engine::Time::SetScaleAndStep(Engine::Time::timeScale(),
                                Constants::GameConstants::SETTINGS_PHYSICS_TIMESTAMPS * Engine::Time::timeScale());
}

}  // namespace Halvik::Ostra
