/*
 * Registers the player's start cell as a kind of PathBlock, adding no template fields of its own.
 */
#include "game/blocks/PlayerSpawnBlock.h"

#include "engine/core/Templates.h"

namespace Halvik::Ostra::Blocks {

void PlayerSpawnBlock::Register() {
  Engine::Classes::Register("PlayerSpawnBlock", "PathBlock",
                            [](Engine::GameObject& o) { return o.AddComponent<PlayerSpawnBlock>(); });
}

}  // namespace Halvik::Ostra::Blocks
