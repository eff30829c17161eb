#pragma once
// Switches scenes behind the wipe: load in the background with activation
// held, close the wipe, kill every tween, switch the scene in, open the wipe.
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace Mirel::SceneLoading {

class SceneLoader : public Engine::Component {
 public:
  const char* TypeName() const override { return "SceneLoader"; }
  static SceneLoader* Instance() { return _instance.Get(); }
  void Awake() override { _instance = this; }

  // Starts the sequence; it runs on by itself (nobody waits for it) and ends
  // once the opening wipe has been started.
  static Engine::TaskId LoadSceneAsync(int buildIndex);
  // Kills every tween without completing it.
  static void CleanUp();

 private:
  static Engine::Task Sequence(int buildIndex);
  static inline Engine::Ref<SceneLoader> _instance;
};

}  // namespace Mirel::SceneLoading
