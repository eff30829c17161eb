#pragma once
// Small actions that the hazards, items and doors share.
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Object.h"

namespace Halvik::Ostra::Blocks {

class Block;

namespace BlockActions {

// AudioController::Play(name, volume 1, no pitch); an empty name plays nothing.
void PlaySound(const std::string& name);
// Effect objects play when they are switched on, so playing one is a restart.
void PlayEffect(Engine::GameObject* effect);
// The player's kill; nothing when there is no player.
void KillPlayer(const glm::vec3& hitPosition, const glm::vec3& hitDirection, int force);
// The player stands on block, or is sliding towards it as the end of its move.
bool PlayerIsOn(const Block* block);
// The local height of a transform, for tweens that move only the height.
float LocalHeight(const Engine::Transform& t);

}  // namespace BlockActions
}  // namespace Halvik::Ostra::Blocks
