#include "game/flow/GameController.h"

#include <algorithm>

#include "engine/core/Statics.h"
#include "engine/core/Time.h"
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
    GetGameObject()->SetActive(false);
    Engine::GameObject::Destroy(GetGameObject());
    return;
  }
  _instance = this;
  Engine::Time::SetTargetFrameRate(60);
  // Our renderer has no run-time debug overlay to switch off.
  Engine::GameObject::DontDestroyOnLoad(GetGameObject());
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
  // The return to 1 waits on this task, owned by the surviving controller: a
  // scene load, which kills every tween, cannot cancel it and leave the next
  // level stuck in slow motion.
  co_await Engine::RealSeconds(duration);
  UpdateTimeScale(1.0f);
}

void GameController::ResetTimeScale() {
  if (GameController* gc = Instance()) Engine::Tasks::StopAll(gc);
  UpdateTimeScale(1.0f);
}

void GameController::UpdateTimeScale(float timeScaleValue) {
  // Scale and step change together, in one step (and one trace line).
  const float scale = std::max(0.0f, timeScaleValue);
  Engine::Time::SetScaleAndStep(scale, Constants::GameConstants::SETTINGS_PHYSICS_TIMESTAMPS * scale);
}

}  // namespace Halvik::Ostra
