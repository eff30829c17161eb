#include "game/characters/MuscleEnemy.h"

#include "engine/core/Templates.h"
#include "engine/core/Trace.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "framework/utilities/AudioController.h"
#include "game/blocks/Block.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelController.h"
#include "game/flow/Utility.h"

namespace Halvik::Ostra {

void MuscleEnemy::Register() {
  Engine::Classes::Register("MuscleEnemy", "EnemyBase", [](Engine::GameObject& o) { return o.AddComponent<MuscleEnemy>(); });
}

void MuscleEnemy::SetCurrentBlock(Blocks::Block* block) {
  EnemyBase::SetCurrentBlock(block);
  UpdateGuardedCell();
}

void MuscleEnemy::SetFaceDirection(Direction direction) {
  EnemyBase::SetFaceDirection(direction);
  UpdateGuardedCell();
}

void MuscleEnemy::UpdateGuardedCell() {
  // While the board is being built its neighbour map does not exist yet; the
  // first frame, after the board is generated, does the work.
  LevelController* level = LevelController::Instance();
  if (!level || level->CurrentState() == LevelState::NotStarted) return;
  _reachedSub.Reset();
  _willPassSub.Reset();
  if (FaceDirection() == Direction::None) return;
  Blocks::Block* current = CurrentBlock();
  _previousForwardBlock = current ? current->GetConnectedBlock(FaceDirection()) : nullptr;
  Blocks::Block* guarded = _previousForwardBlock.Get();
  if (!guarded) return;
  _reachedSub = guarded->OnPlayerReached.Subscribe([this](Direction) { PlayerReachedForwardBlock(); });
  _willPassSub =
      guarded->OnPlayerWillPassThrough.Subscribe([this](Direction, bool willStop) { PlayerWillPassThroughForwardBlock(willStop); });
}

void MuscleEnemy::PlayerReachedForwardBlock() {
  if (IsDead()) return;
  KillPlayer();
  // From here the player refuses every swipe, so the bat must come. The swing
  // is usually on its way, timed at the start of the slide; a cell that
  // announces no slide (a locked door opening) leaves it to the arrival.
  if (!_attackStarted && !_attackCall.IsActive()) AttackPlayer();
}

void MuscleEnemy::KillPlayer() {
  if (PlayerController* player = PlayerController::Instance()) player->SetPlayerIsAboutToGetKilled();
}

void MuscleEnemy::PlayerWillPassThroughForwardBlock(bool willStop) {
  if (!willStop || IsDead()) return;
  PlayerController* player = PlayerController::Instance();
  Blocks::Block* from = player ? player->LastBlock() : nullptr;
  Blocks::Block* at = CurrentBlock();
  if (!from || !at) return;
  const float t = player->GetMoveDuration(glm::length(from->GetTransform().Position() - at->GetTransform().Position()));
  if (t > ATTACK_LEAD)
    // Scaled time: slow motion stretches the wait.
    _attackCall = Engine::Tweens::DelayedCall(t - ATTACK_LEAD, [this] { AttackPlayer(); }).SetTarget(GetGameObject());
  else
    AttackPlayer();
}

void MuscleEnemy::AttackPlayer() {
  if (_attackStarted) return;  // one swing per player
  _attackStarted = true;
  if (Engine::Trace::On())
    if (Blocks::Block* b = CurrentBlock()) Engine::Trace::Begin("enemy_attack").Int("c", b->Position().x).Int("r", b->Position().y);
  Attack();
  Engine::Tweens::DelayedCall(HIT_DELAY, [this] {
    PlayerController* player = PlayerController::Instance();
    if (!player) return;
    player->PlayerGotKilled(GetTransform().Position(), GetTransform().Forward(), 100);
    if (!m_KilledPlayerSFX.empty()) Halvik::Utilities::AudioController::Play(m_KilledPlayerSFX, 1.0f, std::nullopt);
    if (Engine::GameObject* smash = m_SmashParticle.Get()) {
      smash->GetTransform().SetPosition(player->GetTransform().Position() + glm::vec3(0, 0.4f, 0));
      smash->SetActive(false);
      smash->SetActive(true);
    }
  }).SetTarget(GetGameObject());
}

void MuscleEnemy::PlayerCollided(Direction movingDirection) {
  if (Utilities::Utility::IsOppositeDirection(movingDirection, FaceDirection())) return;
  PlayerController* player = PlayerController::Instance();
  if (!player) return;
  player->PlayKnifeImpactParticle();
  const glm::vec3 from = player->GetTransform().Position();
  const glm::vec3 d = GetTransform().Position() - from;
  GotKilled(from + glm::vec3(0, 0.5f, 0), glm::length(d) > 0.0f ? glm::normalize(d) : glm::vec3(0.0f), 200.0f);
}

void MuscleEnemy::ChangeColour(const std::shared_ptr<Engine::Material>& material) {
  EnemyBase::ChangeColour(material);
  for (auto& r : m_BodyRenderers)
    if (Engine::MeshRenderer* body = r.Get()) body->SetSharedMaterial(material);
  // Slot by slot: both slots exist already, so nothing is allocated at the death.
  if (Engine::MeshRenderer* glasses = m_Sunglass.Get()) {
    glasses->SetSharedMaterial(0, material);
    glasses->SetSharedMaterial(1, material);
  }
  if (Engine::MeshRenderer* bat = m_BaseballBat.Get()) bat->SetSharedMaterial(material);
}

}  // namespace Halvik::Ostra
