#pragma once
// The run-wide game controller: the first one created survives every scene
// load, fixes the frame rate, and owns the game's only slow motion. Later
// copies (each level scene carries one) switch themselves off and go.
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace Halvik::Ostra {

class GameController : public Engine::Component {
 public:
  const char* TypeName() const override { return "GameController"; }
  static GameController* Instance() { return _instance.Get(); }

  // Objects that start switched off and are switched on, in list order, by
  // the surviving controller at its creation.
  std::vector<Engine::Ref<Engine::GameObject>> m_EnableObjectsOnCreation;

  void Awake() override;

  // One frame later the time scale becomes timeScale; after duration seconds
  // of real time it returns to 1. Overlapping calls each schedule their own return.
  static void SlowTime(float timeScale, float duration);
  // Sets the time scale and the physics step that follows it.
  static void UpdateTimeScale(float timeScaleValue);
  // Ends any slow motion, pending ones included: time scale 1 with its step.
  // A new level scene starts with it.
  static void ResetTimeScale();

 private:
  static Engine::Task SlowTimeRoutine(float timeScale, float duration);
  static inline Engine::Ref<GameController> _instance;
};

}  // namespace Halvik::Ostra
