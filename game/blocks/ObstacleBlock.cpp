#include "game/blocks/ObstacleBlock.h"

#include "engine/core/Templates.h"
#include "game/flow/TemplateFields.h"

namespace Halvik::Ostra::Blocks {

void ObstacleBlock::Register() {
  Engine::Classes::Register("ObstacleBlock", "Block",
                            [](Engine::GameObject& o) { return o.AddComponent<ObstacleBlock>(); })
      .fields.Add(Field("m_TurnOffForCertainTheme", &ObstacleBlock::m_TurnOffForCertainTheme));
}

bool ObstacleBlock::HasAnyPlayableBlockAround() const {
  Block* up = GetConnectedBlock(Direction::Up);
  Block* down = GetConnectedBlock(Direction::Down);
  const Block* around[8] = {
      down,
      GetConnectedBlock(Direction::Left),
      GetConnectedBlock(Direction::Right),
      up,
      up ? up->GetConnectedBlock(Direction::Left) : nullptr,
      up ? up->GetConnectedBlock(Direction::Right) : nullptr,
      down ? down->GetConnectedBlock(Direction::Left) : nullptr,
      down ? down->GetConnectedBlock(Direction::Right) : nullptr,
  };
  for (const Block* b : around) {
    if (!b) continue;
    auto* obstacle = dynamic_cast<const ObstacleBlock*>(b);
    if (!obstacle || !obstacle->TurnOffForCertainTheme()) return true;
  }
  return false;
}

}  // namespace Halvik::Ostra::Blocks
