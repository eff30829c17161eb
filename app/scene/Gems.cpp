// Level scene part: the gem manager, run-wide under the game controller. It
// starts switched off; the surviving game controller switches it on, so a
// reloaded scene's copy never wakes (it goes with that scene's controller).
#include "app/LevelScene.h"
#include "engine/core/Core.h"
#include "framework/utilities/AudioController.h"
#include "game/flow/GameController.h"
#include "game/gems/GemManager.h"

namespace Ostra::App {

using namespace Engine;

void BuildGemManager(LevelSceneContext& ctx) {
  const nlohmann::json& gt = TunableSection(ctx.tunables, "gems");
  GameObject* obj = GameObject::Create("GemManager", &ctx.gameControllerRoot->GetTransform());
  obj->SetActive(false);
  obj->AddComponent<Halvik::Ostra::Currency::GemManager>()->m_GemCollectSFX = gt.value("collectSound", "GemCollect");
  ctx.gameController->m_EnableObjectsOnCreation.emplace_back(obj);

  // The screens' buttons click through the sound facade kept beside us.
  if (auto* audio = ctx.gameControllerRoot->GetComponentInChildren<Halvik::Utilities::AudioController>(true))
    if (audio->m_ButtonSFX.empty()) audio->m_ButtonSFX = ctx.tunables.value(nlohmann::json::json_pointer("/screens/buttonSound"), std::string("ButtonClick"));
}

}  // namespace Ostra::App
