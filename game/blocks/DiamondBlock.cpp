/*
 * Switches off the cell's diamond on the player's first crossing and reports its world position to
 * the running level.
 */
#include "game/blocks/DiamondBlock.h"

#include "engine/core/Templates.h"
#include "engine/core/Trace.h"
#include "game/flow/LevelController.h"

namespace Halvik::Ostra::Blocks {

void DiamondBlock::Register() {
  Engine::Classes::Register("DiamondBlock", "PathBlock",
                            [](Engine::GameObject& o) { return o.AddComponent<DiamondBlock>(); });
}

void DiamondBlock::PlayerIsPassingThrough(Direction movingDirection) {
  PathBlock::PlayerIsPassingThrough(movingDirection);
  Engine::GameObject* diamond = m_Diamond.Get();
  // Only an active diamond counts, so it is reported once per level.
  if (!diamond || !diamond->ActiveSelf()) return;
  diamond->SetActive(false);
  if (Engine::Trace::On())
    Engine::Trace::Begin("diamond_collected").Int("c", Position().x).Int("r", Position().y);
  // The diamond is only switched off, not destroyed, so its transform can still be read here. With
  // no level running it vanishes all the same, but nothing is reported.
  if (LevelController* level = LevelController::Instance()) level->GemsCollected(diamond->GetTransform().Position());
}

}  // namespace Halvik::Ostra::Blocks
