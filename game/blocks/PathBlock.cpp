#include "game/blocks/PathBlock.h"

#include "engine/core/Templates.h"
#include "game/characters/EnemyBase.h"
#include "game/flow/LevelController.h"
#include "game/flow/TemplateFields.h"
#include "game/gems/Gem.h"

namespace Halvik::Ostra::Blocks {

void PathBlock::Register() {
  Engine::Classes::Register("PathBlock", "Block", [](Engine::GameObject& o) { return o.AddComponent<PathBlock>(); })
      .fields.Add(Field("m_GemPositionOffset", &PathBlock::m_GemPositionOffset))
      .Add(Field("m_IsAffectedByColour", &PathBlock::m_IsAffectedByColour));
}

bool PathBlock::ClassCanHaveGem(std::string_view className) {
  if (!Engine::Classes::IsA(className, "PathBlock")) return false;
  // The kinds whose CanHaveGem answers false.
  for (const char* none : {"PlayerSpawnBlock", "EndBlock", "DiamondBlock", "ItemBlock", "LockedDoorBlock", "EnemySpawnBlock"})
    if (Engine::Classes::IsA(className, none)) return false;
  return true;
}

bool PathBlock::HasEnemy() const { return static_cast<bool>(_enemyOnBlock); }
EnemyBase* PathBlock::EnemyOnBlock() const { return _enemyOnBlock.Get(); }
void PathBlock::SetEnemyOnBlock(EnemyBase* enemy) { _enemyOnBlock = enemy; }
Currency::Gem* PathBlock::GetGem() const { return _gem.Get(); }

bool PathBlock::CanPassThrough(Direction) { return !HasEnemy(); }

void PathBlock::PlayerCollided(Direction movingDirection) {
  Block::PlayerCollided(movingDirection);
  EnemyBase* enemy = _enemyOnBlock.Get();
  if (!enemy) return;
  enemy->PlayerCollided(movingDirection);
  // The handler may have destroyed the enemy; a dead or gone enemy frees the cell.
  enemy = _enemyOnBlock.Get();
  if (!enemy || enemy->IsDead()) _enemyOnBlock = nullptr;
}

void PathBlock::PlayerIsPassingThrough(Direction movingDirection) {
  Block::PlayerIsPassingThrough(movingDirection);
  if (Currency::Gem* gem = _gem.Get()) gem->GotCollected();
  // The level being played says whether passed cells take its passed look;
  // with no level running they stay as they are.
  const LevelController* level = LevelController::Instance();
  if (!m_IsAffectedByColour || !level || !level->IsColouringBlock()) return;
  if (Engine::MeshRenderer* r = m_PathBlockMeshRenderer.Get())
    if (const auto& m = level->PassedMaterial()) r->SetSharedMaterial(m);
}

void PathBlock::SetGem(Currency::Gem* gem) {
  _gem = gem;
  if (gem) gem->GetTransform().SetLocalPosition(m_GemPositionOffset);
}

}  // namespace Halvik::Ostra::Blocks
