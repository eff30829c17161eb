// Level scene part: the player's equipment, on the player, so that a new scene
// starts with nothing picked up.
#include "app/LevelScene.h"
#include "engine/core/Core.h"
#include "game/characters/PlayerController.h"
#include "game/items/PlayerEquipment.h"

namespace Ostra::App {

void AddEquipment(LevelSceneContext& ctx) {
  Engine::GameObject* owner = ctx.player ? ctx.player->GetGameObject() : Engine::GameObject::Create("PlayerEquipment");
  owner->AddComponent<Halvik::Ostra::PlayerEquipment>();
}

}  // namespace Ostra::App
