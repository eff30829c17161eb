/*
 * Keeps an enemy's board links, facing and dead flag, and runs the effects of its attack and
 * death. The setters only store state, and the facing also turns the transform. GotKilled raises
 * the flag first and the event last, so a listener already finds IsDead true. Between the two it
 * queues Sink, which takes the body from physics and lowers it by tween until the object switches
 * off.
 */
#include "game/characters/EnemyBase.h"

#include "engine/animation/Animation.h"
#include "engine/core/Templates.h"
#include "engine/core/Trace.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "framework/utilities/AudioController.h"
#include "framework/vibration/HapticVibration.h"
#include "game/blocks/Block.h"
#include "game/blocks/EnemySpawnBlock.h"
#include "game/characters/AnimatorExtensions.h"
#include "game/characters/Ragdoll.h"
#include "game/flow/AnimHashes.h"
#include "game/flow/GameController.h"
#include "game/flow/TemplateFields.h"
#include "game/flow/Utility.h"

namespace Halvik::Ostra {

namespace {
void Play(const std::string& name) {
  if (!name.empty()) Halvik::Utilities::AudioController::Play(name, 1.0f, std::nullopt);
}
}  // namespace

void EnemyBase::Register() {
  Engine::Classes::Register("EnemyBase", "", nullptr)
      .fields.Add(Field("m_AttackStartedSFX", &EnemyBase::m_AttackStartedSFX))
      .Add(Field("m_KilledPlayerSFX", &EnemyBase::m_KilledPlayerSFX))
      .Add(Field("m_GotKilledSFX", &EnemyBase::m_GotKilledSFX));
}

void EnemyBase::SetCurrentBlock(Blocks::Block* block) { _currentBlock = block; }
Blocks::Block* EnemyBase::CurrentBlock() const { return _currentBlock.Get(); }
Blocks::EnemySpawnBlock* EnemyBase::SpawnBlock() const { return _enemySpawnBlock.Get(); }
void EnemyBase::SetSpawnBlock(Blocks::EnemySpawnBlock* block) { _enemySpawnBlock = block; }

void EnemyBase::SetFaceDirection(Direction direction) {
  _faceDirection = direction;
  GetTransform().SetEulerAngles(Utilities::Utility::GetRotationBasedOnDirection(direction));
}

// Swaps the body's material only; it is virtual, so a kind of enemy with more renderers can
// repaint those as well, and GotKilled reaches that override.
void EnemyBase::ChangeColour(const std::shared_ptr<Engine::Material>& material) {
  if (Engine::MeshRenderer* body = m_SkinnedMeshRenderer.Get()) body->SetSharedMaterial(material);
}

void EnemyBase::Attack() {
  Halvik::Utilities::AnimatorExtensions::SetParameter(m_Anim.Get(), ::Ostra::Constants::AnimHashes::Attack, {},
                                                      Halvik::Utilities::AnimatorParamType::Trigger);
  Play(m_AttackStartedSFX);
}

void EnemyBase::GotKilled(const glm::vec3& position, const glm::vec3& direction, float forceAmount) {
  _isDead = true;
  if (Engine::Trace::On()) {
    auto line = Engine::Trace::Begin("enemy_killed");
    if (Blocks::Block* b = _currentBlock.Get()) line.Int("c", b->Position().x).Int("r", b->Position().y);
  }
  // Without a dead material the body keeps its living colours.
  if (m_DeadMaterial) ChangeColour(m_DeadMaterial);
  GameController::SlowTime(0.1f, 0.4f);
  if (Utilities::Ragdoll* ragdoll = m_Ragdoll.Get()) ragdoll->AddForceOnRagdoll(position, direction, forceAmount);
  if (Engine::GameObject* platform = m_StandingPlatform.Get()) platform->SetActive(false);
  Play(m_GotKilledSFX);
  // Real time: the body lies for 2 s however slow the game runs.
  Engine::Tweens::DelayedCall(FREEZE_DELAY, [this] { Sink(); }, true).SetTarget(GetGameObject());
  Halvik::Vibration::HapticVibration::TriggerHeavyImpact();
  OnEnemyDied_.Invoke();
}

void EnemyBase::Sink() {
  // The body must be kinematic before the tween starts, or physics and the tween would both move
  // it.
  if (Utilities::Ragdoll* ragdoll = m_Ragdoll.Get()) ragdoll->SetAsKinematic(true);
  // The object is switched off only when the tween completes, so the body stays visible all the
  // way down.
  Engine::Tweens::MoveY(GetTransform(), SINK_HEIGHT, SINK_DURATION).OnComplete([this] { GetGameObject()->SetActive(false); });
}

}  // namespace Halvik::Ostra
