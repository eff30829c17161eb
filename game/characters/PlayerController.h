#pragma once
// The character the player steers. A swipe slides it in a straight line, cell
// after cell, until the next cell refuses entry or the board ends; every block
// on the way hears of it in a fixed order (see game/blocks/Block.h).
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/particles/Particles.h"
#include "engine/tween/Tween.h"
#include "game/blocks/Block.h"
#include "game/characters/SkinnedMeshRig.h"
#include "game/flow/Direction.h"

namespace Halvik::Ostra {

class PlayerController : public Engine::Component {
 public:
  static constexpr float MOVEMENT_DELAY = 0.1f;

  const char* TypeName() const override { return "PlayerController"; }
  static PlayerController* Instance() { return _instance.Get(); }
  static void Register();

  // Set by the template and the scene.
  float m_MoveSpeed = 20.0f;
  Engine::Ref<Engine::GameObject> m_Trail;  // switched on when the player is placed
  Engine::Ref<Engine::GameObject> m_Hips;   // the death particles go to its x and z
  Engine::Ref<SkinnedMeshRig> m_Rig;        // the visible character; turned to face the move
  Engine::Ref<Engine::ParticleSystem> m_deathParticleSystem;
  Engine::Ref<Engine::ParticleSystem> m_ImpactParticle;
  std::string m_PlayerMovedSFX;

  SkinnedMeshRig* Rig() const { return m_Rig.Get(); }

  Blocks::Block* CurrentBlock() const { return _currentBlock.Get(); }
  Blocks::Block* LastBlock() const { return _lastBlock.Get(); }
  bool IsMoving() const { return _isMoving; }
  bool IsDead() const { return _isDead; }
  bool IsAboutToGetKilled() const { return _isAboutToGetKilled; }
  // Swipes taken in this level: every move the player accepted, a stab in
  // place included, as the solver counts the swipes of a plan.
  int SwipesTaken() const { return _swipesTaken; }

 private:
  Engine::Event<> OnNewBlockReached_;
  Engine::Event<> OnPlayerDied_;
 public:
  Engine::Sink<> OnNewBlockReached{OnNewBlockReached_};
  Engine::Sink<> OnPlayerDied{OnPlayerDied_};

  void Awake() override;
  void Init(Blocks::Block* spawnBlock);
  void SetCurrentBlock(Blocks::Block* block);
  void Move(Direction direction);
  float GetMoveDuration(float distance) const { return distance / m_MoveSpeed; }
  void SetPlayerIsAboutToGetKilled() { _isAboutToGetKilled = true; }
  void PlayerGotKilled(const glm::vec3& hitPosition, const glm::vec3& hitDirection, int forceAmount);
  void RotateAndDance();
  void PlayKnifeImpactParticle();

 private:
  struct MoveRecord {
    std::vector<Engine::Ref<Blocks::Block>> blocks;
    Direction direction = Direction::None;
    Engine::Ref<Blocks::Block> collided;
    int passed = 0;
  };
  void PassThroughStep();
  void Arrive();
  void EndMove();
  void SetAttack(bool on);
  void TurnRig(Direction d);
  void PlayDeathParticles();
  void TraceRefused(Direction d, const char* reason) const;

  Engine::Ref<Blocks::Block> _currentBlock;
  Engine::Ref<Blocks::Block> _lastBlock;
  bool _isMoving = false;
  bool _isDead = false;
  bool _isAboutToGetKilled = false;
  int _swipesTaken = 0;
  float _lastMoveEndedAt = 0.0f;
  MoveRecord _move;
  std::vector<Engine::Ref<Blocks::Block>> _pathCopy;  // Move's copy of the path, kept for its capacity
  Engine::Tween _tweener;
  static inline Engine::Ref<PlayerController> _instance;
};

}  // namespace Halvik::Ostra
