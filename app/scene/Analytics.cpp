// Level scene part: the analytics hooks, run-wide under the game controller.
// They start switched off and the surviving game controller switches them on
// after it has cleared the static level-loaded event.
#include "app/LevelScene.h"
#include "debug/analytics/AnalyticsManager.h"
#include "engine/core/Core.h"
#include "game/flow/GameController.h"

namespace Ostra::App {

void BuildAnalytics(LevelSceneContext& ctx) {
  if (!ctx.gameControllerRoot || !ctx.gameController) return;
  Engine::GameObject* obj = Engine::GameObject::Create("AnalyticsManager", &ctx.gameControllerRoot->GetTransform());
  obj->SetActive(false);
  obj->AddComponent<Halvik::Ostra::AnalyticsManager>();
  ctx.gameController->m_EnableObjectsOnCreation.emplace_back(obj);
}

}  // namespace Ostra::App
