#pragma once
// The bat enemy. It guards the cell in front of it: a slide that ends there
// is met by a swing timed to the player's arrival (the wait is the player's
// move time from where the slide began to the enemy's cell, less 0.05 s, on
// scaled time), and the bat kills 0.2 s later. A slide that stops there
// without announcing itself (onto a locked door) is met on arrival. A player
// that bumps into it from behind or from a side stabs it; face to face, nothing
// happens here (that player stands on the guarded cell and is being attacked).
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/tween/Tween.h"
#include "game/characters/EnemyBase.h"

namespace Halvik::Ostra {

class MuscleEnemy : public EnemyBase {
 public:
  static constexpr float ATTACK_LEAD = 0.05f;  // the swing starts this long before the player arrives
  static constexpr float HIT_DELAY = 0.2f;     // from the swing to the kill

  const char* TypeName() const override { return "MuscleEnemy"; }
  static void Register();

  void Start() override { UpdateGuardedCell(); }
  void SetCurrentBlock(Blocks::Block* block) override;
  void SetFaceDirection(Direction direction) override;
  void PlayerCollided(Direction movingDirection) override;
  void ChangeColour(const std::shared_ptr<Engine::Material>& material) override;

  Blocks::Block* GuardedBlock() const { return _previousForwardBlock.Get(); }

  // Set on the template.
  Engine::Ref<Engine::GameObject> m_SmashParticle;
  Engine::Ref<Engine::MeshRenderer> m_Sunglass;  // two material slots
  Engine::Ref<Engine::MeshRenderer> m_BaseballBat;
  // The rest of the body's renderers, recoloured with the body.
  std::vector<Engine::Ref<Engine::MeshRenderer>> m_BodyRenderers;

 private:
  void UpdateGuardedCell();
  void PlayerReachedForwardBlock();
  void PlayerWillPassThroughForwardBlock(bool willStop);
  void KillPlayer();
  void AttackPlayer();

  Engine::Ref<Blocks::Block> _previousForwardBlock;
  Engine::Subscription _reachedSub;
  Engine::Subscription _willPassSub;
  Engine::Tween _attackCall;  // the wait before the swing, while it runs
  bool _attackStarted = false;
};

}  // namespace Halvik::Ostra
