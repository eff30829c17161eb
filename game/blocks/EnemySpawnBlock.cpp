/*
 * Creates an enemy under the cell's own transform during Init and links the two, so the cell knows
 * its enemy and the enemy its current block, spawn block and facing.
 */
#include "game/blocks/EnemySpawnBlock.h"

#include "engine/core/Templates.h"
#include "game/characters/EnemyBase.h"
#include "game/flow/TemplateFields.h"

namespace Halvik::Ostra::Blocks {

void EnemySpawnBlock::Register() {
  Engine::Classes::Register("EnemySpawnBlock", "PathBlock",
                            [](Engine::GameObject& o) { return o.AddComponent<EnemySpawnBlock>(); })
      .fields.Add(TemplateField("m_EnemyTemplate", &EnemySpawnBlock::m_EnemyTemplate, "EnemyBase"));
}

void EnemySpawnBlock::Init(int c, int r, Direction facingDirection) {
  Block::Init(c, r, facingDirection);
  // An empty or unknown template name leaves a path cell without an enemy.
  if (m_EnemyTemplate.empty() || !Engine::Templates::Has(m_EnemyTemplate)) return;
  Engine::GameObject* obj = Engine::Templates::Instantiate(m_EnemyTemplate, &GetTransform());
  obj->GetTransform().SetLocalPosition({0, 0, 0});
  EnemyBase* enemy = obj->GetComponent<EnemyBase>();
  // An object without an EnemyBase stays under the cell but is not linked to it.
  if (!enemy) return;
  SetEnemyOnBlock(enemy);
  m_EnemyFaceDirection = facingDirection;
  enemy->SetCurrentBlock(this);
  enemy->SetFaceDirection(m_EnemyFaceDirection);
  enemy->SetSpawnBlock(this);
}

}  // namespace Halvik::Ostra::Blocks
