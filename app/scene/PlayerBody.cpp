// Level scene part: the player's body as the saw blades feel it, a capsule on
// the character layer. The ragdoll's limbs sit on their own layer, so a blade
// reacts to this body only; a character model that brings its own body
// collider on the character layer keeps it, and this part adds nothing.
#include <vector>

#include "app/LevelScene.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/characters/PlayerController.h"
#include "game/flow/GameLayers.h"

namespace Ostra::App {

namespace {

using Ostra::Constant::GameLayers;

}  // namespace

void AddPlayerBody(LevelSceneContext& ctx) {
  if (!ctx.player) return;
  Engine::GameObject* player = ctx.player->GetGameObject();
  std::vector<Engine::Collider*> colliders;
  player->GetComponentsInChildren(colliders, true);
  for (Engine::Collider* c : colliders)
    if (c->GetGameObject()->Layer() == GameLayers::CHARACTER) return;
  Engine::GameObject* body = Engine::GameObject::Create("BodyCollider", &player->GetTransform());
  body->SetLayer(GameLayers::CHARACTER);
  body->AddComponent<Engine::CapsuleCollider>(0.14f, 0.6f, 1, glm::vec3(0, 0.1f, 0));
}

}  // namespace Ostra::App
