#include "framework/scene_loading/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tween.h"
#include "framework/scene_loading/SceneTransition.h"

namespace Mirel::SceneLoading {

Engine::TaskId SceneLoader::LoadSceneAsync(int buildIndex) {
  // Owned by no component: the old scene, loader included, goes away mid-sequence.
  return Engine::Tasks::Start(nullptr, Sequence(buildIndex));
}

void SceneLoader::CleanUp() { Engine::Tweens::KillAll(false); }

Engine::Task SceneLoader::Sequence(int buildIndex) {
  auto op = Engine::SceneManager::LoadSceneAsync(buildIndex);
  op->SetAllowSceneActivation(false);
  if (SceneTransition* t = SceneTransition::Instance()) {
    auto closed = t->TransitOut();
    co_await closed;
  }
  CleanUp();
  op->SetAllowSceneActivation(true);
  // A named awaiter: GCC 12 mishandles temporaries that hold captures inside
  // a co_await expression.
  auto switched = Engine::WaitUntil([op] { return op->IsDone(); });
  co_await switched;
  if (SceneTransition* t = SceneTransition::Instance()) t->TransitIn();
}

}  // namespace Mirel::SceneLoading
