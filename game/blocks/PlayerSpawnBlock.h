#pragma once
// The cell the player starts on, facing the cell's facing.
#include "game/blocks/PathBlock.h"

namespace Halvik::Ostra::Blocks {

class PlayerSpawnBlock : public PathBlock {
 public:
  const char* TypeName() const override { return "PlayerSpawnBlock"; }
  static void Register();

  bool IsSingleInstanceBlock() const override { return true; }
  bool CanHaveGem() const override { return false; }
};

}  // namespace Halvik::Ostra::Blocks
