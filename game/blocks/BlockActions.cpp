/*
 * Shared helpers that test their pointers before use: with an unset effect or no player they do
 * nothing, and PlayerIsOn answers false.
 */
#include "game/blocks/BlockActions.h"

#include "framework/utilities/AudioController.h"
#include "game/blocks/Block.h"
#include "game/characters/PlayerController.h"

namespace Halvik::Ostra::Blocks::BlockActions {

void PlaySound(const std::string& name) {
  if (!name.empty()) Halvik::Utilities::AudioController::Play(name, 1.0f, std::nullopt);
}

void PlayEffect(Engine::GameObject* effect) {
  if (!effect) return;
  // An effect that is already on must go off first, or switching it on would change nothing.
  effect->SetActive(false);
  effect->SetActive(true);
}

void KillPlayer(const glm::vec3& hitPosition, const glm::vec3& hitDirection, int force) {
  if (PlayerController* player = PlayerController::Instance()) player->PlayerGotKilled(hitPosition, hitDirection, force);
}

bool PlayerIsOn(const Block* block) {
  PlayerController* player = PlayerController::Instance();
  // Testing block first keeps a null argument from matching a player whose current block is null.
  return block && player && player->CurrentBlock() == block;
}

float LocalHeight(const Engine::Transform& t) { return t.LocalPosition().y; }

}  // namespace Halvik::Ostra::Blocks::BlockActions
