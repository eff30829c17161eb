#pragma once
// The wall: a cell the player never enters. Walls with the hide mark may be
// hidden where nothing playable lies around them; they still block.
#include "game/blocks/Block.h"

namespace Halvik::Ostra::Blocks {

class ObstacleBlock : public Block {
 public:
  const char* TypeName() const override { return "ObstacleBlock"; }
  static void Register();

  bool CanPassThrough(Direction) override { return false; }
  bool TurnOffForCertainTheme() const { return m_TurnOffForCertainTheme; }
  // True when one of the eight cells around this one is on the board and is
  // not a marked obstacle.
  bool HasAnyPlayableBlockAround() const;

  Engine::Ref<Engine::GameObject> m_ObstacleTransform;  // the visible part, set by the template's look

 protected:
  bool m_TurnOffForCertainTheme = false;
};

}  // namespace Halvik::Ostra::Blocks
