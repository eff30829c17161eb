#pragma once
// The abstract enemy: stands on its spawn cell facing one way, attacks a player
// who stops on the cell in front of it, and dies as a ragdoll when the player
// bumps into it from behind or a side. The board sees only PlayerCollided and
// IsDead; a kind of enemy decides what a bump does.
//
// Death: the dead material, slow motion, the push, the platform hidden, the
// sound; 2 s of real time later the body freezes and sinks to height -1 in
// 2 s of scaled time, then the enemy's object switches off.
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "game/flow/Direction.h"

namespace Engine {
class Animator;
class Material;
class MeshRenderer;
}  // namespace Engine

namespace Halvik::Ostra {

namespace Blocks {
class Block;
class EnemySpawnBlock;
}  // namespace Blocks
namespace Utilities {
class Ragdoll;
}

class EnemyBase : public Engine::Component {
 public:
  static constexpr float FREEZE_DELAY = 2.0f;   // real seconds from death to the frozen body
  static constexpr float SINK_DURATION = 2.0f;  // scaled seconds of sinking
  static constexpr float SINK_HEIGHT = -1.0f;

  const char* TypeName() const override { return "EnemyBase"; }
  static void Register();

  virtual void SetCurrentBlock(Blocks::Block* block);
  virtual void SetFaceDirection(Direction direction);
  virtual void PlayerCollided(Direction) {}
  virtual void GotKilled(const glm::vec3& position, const glm::vec3& direction, float forceAmount);
  virtual void ChangeColour(const std::shared_ptr<Engine::Material>& material);
  virtual void Attack();
  virtual bool IsDead() const { return _isDead; }

  Direction FaceDirection() const { return _faceDirection; }
  Blocks::Block* CurrentBlock() const;
  Blocks::EnemySpawnBlock* SpawnBlock() const;
  void SetSpawnBlock(Blocks::EnemySpawnBlock* block);

 private:
  Engine::Event<> OnEnemyDied_;
 public:
  Engine::Sink<> OnEnemyDied{OnEnemyDied_};

  // Set on the template.
  Engine::Ref<Engine::Animator> m_Anim;
  Engine::Ref<Utilities::Ragdoll> m_Ragdoll;
  Engine::Ref<Engine::GameObject> m_StandingPlatform;
  Engine::Ref<Engine::MeshRenderer> m_SkinnedMeshRenderer;
  std::shared_ptr<Engine::Material> m_DeadMaterial;
  std::string m_AttackStartedSFX;
  std::string m_KilledPlayerSFX;
  std::string m_GotKilledSFX;

 protected:
  void SetIsDead(bool dead) { _isDead = dead; }

 private:
  void Sink();

  Engine::Ref<Blocks::EnemySpawnBlock> _enemySpawnBlock;
  Engine::Ref<Blocks::Block> _currentBlock;
  Direction _faceDirection = Direction::None;
  bool _isDead = false;
};

}  // namespace Halvik::Ostra
