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
  if (SceneTransition* t = SceneTransition::Instance()) co_await t->TransitOut();
  CleanUp();
  op->SetAllowSceneActivation(true);
  co_await Engine::WaitUntil([op] { return op->IsDone(); });
  if (SceneTransition* t = SceneTransition::Instance()) t->TransitIn();
}

}  // namespace Mirel::SceneLoading
