/*
 * Turns a collider entering the blade into a player death with its sound, dropping other layers
 * and a level that has already failed; with no level controller the kill still goes ahead.
 */
#include "game/blocks/SawBlade.h"

#include "engine/physics/Collider.h"
#include "game/blocks/BlockActions.h"
#include "game/flow/GameLayers.h"
#include "game/flow/LevelController.h"

namespace Halvik::Ostra::Utilities {

void SawBlade::OnTriggerEnter(Engine::Collider* other) {
  if (!other || other->GetGameObject()->Layer() != ::Ostra::Constant::GameLayers::CHARACTER) return;
  if (LevelController* level = LevelController::Instance())
    if (level->CurrentState() == LevelState::Failed) return;
  Blocks::BlockActions::KillPlayer({0, 0, 0}, {0, 0, 0}, 0);
  Blocks::BlockActions::PlaySound(m_KillSFX);
}

}  // namespace Halvik::Ostra::Utilities
