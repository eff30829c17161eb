// Level scene part: the player, the ground its ragdoll lands on, and the
// development aid that kills it with a given hit (`debug KillPlayer`).
#include <cmath>
#include <vector>

#include "app/DebugActions.h"
#include "app/LevelScene.h"
#include "engine/core/Core.h"
#include "engine/core/Number.h"
#include "engine/physics/Physics.h"
#include "game/blocks/Block.h"
#include "game/blocks/ObstacleBlock.h"
#include "game/characters/PlayerController.h"
#include "game/characters/PlayerLook.h"
#include "game/flow/LevelController.h"

namespace Ostra::App {

namespace {

using namespace Engine;
using Halvik::Ostra::LevelController;
using Halvik::Ostra::PlayerController;
using Halvik::Ostra::PlayerLook;

// Static colliders for a thrown body to land on and bounce off: the board's
// tiles as one box (their tops are 0.1 above the ground), the ground around
// it, and a box on the visible part of every obstacle (hidden with it). Only
// ragdolls use them; the slide itself reads the board, not physics.
class BoardGround : public Component {
 public:
  const char* TypeName() const override { return "BoardGround"; }
  void Start() override {
    LevelController* level = LevelController::Instance();
    if (!level) return;
    constexpr float L = Halvik::Ostra::Blocks::Block::BLOCK_LENGTH;
    const float w = static_cast<float>(level->ColumnLength()) * L, d = static_cast<float>(level->RowLength()) * L;
    GameObject* tiles = GameObject::Create("BoardTilesCollider", &GetTransform());
    tiles->GetTransform().SetPosition({0.0f, 0.05f, d * 0.5f});
    tiles->AddComponent<BoxCollider>(glm::vec3(w, 0.1f, d));
    GameObject* ground = GameObject::Create("GroundCollider", &GetTransform());
    ground->GetTransform().SetPosition({0.0f, -0.5f, d * 0.5f});
    ground->AddComponent<BoxCollider>(glm::vec3(60.0f, 1.0f, 60.0f));
    for (int c = 0; c < level->ColumnLength(); ++c)
      for (int r = 0; r < level->RowLength(); ++r)
        if (auto* wall = dynamic_cast<Halvik::Ostra::Blocks::ObstacleBlock*>(level->GetBlockAt(c, r)))
          if (GameObject* body = wall->m_ObstacleTransform.Get()) body->AddComponent<BoxCollider>(glm::vec3(1.0f));
  }
};

// The numbers of a KillPlayer value: none, or 3, 4 or 7 finite numbers
// between commas. False for anything else.
bool KillPlayerNumbers(const std::string& value, bool hasValue, std::vector<float>& n) {
  n.clear();
  if (!hasValue) return true;
  const char* at = value.data();
  const char* const end = at + value.size();
  for (;;) {
    float f = 0.0f;
    const char* next = nullptr;
    if (!Engine::ParseFloat(at, end, f, &next) || !std::isfinite(f)) return false;
    n.push_back(f);
    if (next == end) break;
    if (*next != ',') return false;
    at = next + 1;
  }
  return n.size() == 3 || n.size() == 4 || n.size() == 7;
}

std::string CheckKillPlayer(const std::string& value, bool hasValue) {
  std::vector<float> n;
  return KillPlayerNumbers(value, hasValue, n) ? ""
                                               : "KillPlayer takes no value, dx,dy,dz[,force] or px,py,pz,dx,dy,dz,force";
}

// KillPlayer: a blow from in front of the player at its hips, force 100.
// KillPlayer=dx,dy,dz[,force]: that direction, from half a unit before the hips.
// KillPlayer=px,py,pz,dx,dy,dz,force: exactly that hit.
bool KillPlayer(const std::string& value, bool hasValue) {
  PlayerController* p = PlayerController::Instance();
  if (!p) return false;
  std::vector<float> n;
  if (!KillPlayerNumbers(value, hasValue, n)) return false;
  const glm::vec3 hips = p->m_Hips ? p->m_Hips->GetTransform().Position() : p->GetTransform().Position();
  glm::vec3 dir = -p->GetTransform().Forward();
  if (Halvik::Ostra::SkinnedMeshRig* rig = p->Rig()) dir = -rig->GetTransform().Forward();
  float force = 100.0f;
  glm::vec3 pos;
  if (n.size() == 3 || n.size() == 4) {
    dir = {n[0], n[1], n[2]};
    if (n.size() == 4) force = n[3];
  } else if (n.size() == 7) {
    pos = {n[0], n[1], n[2]};
    dir = {n[3], n[4], n[5]};
    force = n[6];
  } else if (!n.empty()) {
    return false;
  }
  if (n.size() != 7) pos = hips - (glm::dot(dir, dir) > 0.0f ? glm::normalize(dir) : glm::vec3(0.0f)) * 0.5f;
  p->PlayerGotKilled(pos, dir, static_cast<int>(force));
  return true;
}

}  // namespace

void BuildPlayer(LevelSceneContext& ctx) {
  const nlohmann::json& t = ctx.tunables;
  PlayerLook::RegisterTemplate();
  GameObject* obj = Templates::Instantiate(PlayerLook::kTemplate, nullptr);
  auto* player = obj->GetComponent<PlayerController>();
  const auto& pt = TunableSection(t, "player");
  player->m_MoveSpeed = pt.value("moveSpeed", 20.0f);
  player->m_PlayerMovedSFX = pt.value("movedSound", "PlayerMove");
  GameObject::Create("BoardGround")->AddComponent<BoardGround>();
  ctx.player = player;
  if (ctx.level) ctx.level->m_PlayerController = player;
  DebugActions::Register("KillPlayer", KillPlayer, CheckKillPlayer);
}

}  // namespace Ostra::App
