#pragma once
// A path cell with a diamond on it, reported once when the player first passes.
#include "game/blocks/PathBlock.h"

namespace Halvik::Ostra::Blocks {

class DiamondBlock : public PathBlock {
 public:
  const char* TypeName() const override { return "DiamondBlock"; }
  static void Register();

  bool CanHaveGem() const override { return false; }
  void PlayerIsPassingThrough(Direction movingDirection) override;

  Engine::Ref<Engine::GameObject> m_Diamond;  // set by the template's look
};

}  // namespace Halvik::Ostra::Blocks
