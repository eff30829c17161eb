// Level scene part: the player.
#include "app/LevelScene.h"
#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelController.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using Halvik::Ostra::PlayerController;

// A stand-in figure until the character has its own body.
void BuildPlayer(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  GameObject* obj = GameObject::Create("Player");
  obj->SetTag("Player");
  auto* player = obj->AddComponent<PlayerController>();
  const auto& pt = t["player"];
  player->m_MoveSpeed = pt.value("moveSpeed", 20.0f);
  player->m_PlayerMovedSFX = pt.value("movedSound", "PlayerMove");
  GameObject* rig = GameObject::Create("Rig", &obj->transform());
  static const auto body = std::make_shared<Material>("PlayerBody", "Lit", glm::vec4(0.96f, 0.48f, 0.36f, 1));
  static const auto face = std::make_shared<Material>("PlayerFace", "Lit", glm::vec4(0.98f, 0.86f, 0.72f, 1));
  Solid("Body", &rig->transform(), Mesh::Capsule(10, 3), body, {0, 0.05f, 0}, {0.32f, 0.28f, 0.32f});
  Solid("Head", &rig->transform(), Mesh::Sphere(10, 8), face, {0, 0.42f, 0}, glm::vec3(0.22f));
  Solid("Nose", &rig->transform(), Mesh::Cube(), body, {0, 0.42f, 0.11f}, {0.06f, 0.06f, 0.06f});
  player->m_Rig = rig;
  ctx.player = player;
  if (ctx.level) ctx.level->m_PlayerController = player;
}


}  // namespace

OSTRA_SCENE_PART(400, "player", BuildPlayer);

}  // namespace Ostra::App
