#pragma once
// The cell an enemy stands on: it creates the enemy from its template when the
// board is built and refuses the player while the enemy lives.
#include <string>

#include "game/blocks/PathBlock.h"

namespace Halvik::Ostra::Blocks {

class EnemySpawnBlock : public PathBlock {
 public:
  const char* TypeName() const override { return "EnemySpawnBlock"; }
  static void Register();

  bool CanHaveGem() const override { return false; }
  void Init(int c, int r, Direction facingDirection) override;

  std::string m_EnemyTemplate;
  Direction m_EnemyFaceDirection = Direction::None;  // overwritten by Init with the cell's facing
};

}  // namespace Halvik::Ostra::Blocks
