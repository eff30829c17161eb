/*
 * Turns swipes into slides across the block grid and tells the blocks and the rest of the game
 * what happens on the way. Move walks the grid first, stores the whole result in the move record,
 * then starts a linear tween; the tween's callbacks, PassThroughStep and Arrive, read that same
 * record as the body travels. The moving flag is held from an accepted swipe until EndMove, and
 * swipes are refused while it is set. Init has to put the player on a block before a swipe can be
 * accepted. A kill stops the tween and hands the body to the ragdoll.
 */
#include "game/characters/PlayerController.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <string>

#include "engine/core/Random.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "framework/utilities/AudioController.h"
#include "game/characters/AnimatorExtensions.h"
#include "game/flow/AnimHashes.h"
#include "framework/vibration/HapticVibration.h"
#include "game/blocks/Block.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelController.h"
#include "game/flow/Utility.h"

namespace Halvik::Ostra {

using Blocks::Block;
using Halvik::Utilities::AnimatorExtensions;
using Halvik::Utilities::AnimatorParamType;
using Halvik::Vibration::HapticVibration;
using ::Ostra::Constants::AnimHashes;
using Utilities::Utility;

namespace {

// A missing block becomes the JSON word null, so a move that hit nothing still traces as valid
// JSON.
std::string CellJson(const Block* b) {
  if (!b) return "null";
  return "[" + std::to_string(b->Position().x) + "," + std::to_string(b->Position().y) + "]";
}

}  // namespace

void PlayerController::Register() {
  auto& cls = Engine::Classes::Register("PlayerController", "",
                                        [](Engine::GameObject& o) { return o.AddComponent<PlayerController>(); });
  // The setter and the separate check share this parser, so both accept the same values. Move
  // divides by the speed, which is why zero is refused; the negated comparison would also refuse a
  // NaN.
  static constexpr auto speed = [](const nlohmann::json& v) {
    if (!v.is_number()) throw Engine::FieldError("m_MoveSpeed needs a number");
    const float s = v.get<float>();
    if (!(s > 0.0f)) throw Engine::FieldError("m_MoveSpeed must be above 0");
    return s;
  };
  cls.fields.Add({"m_MoveSpeed", Engine::FieldType::Float,
                  [](Engine::Component& c, const nlohmann::json& v) { static_cast<PlayerController&>(c).m_MoveSpeed = speed(v); },
                  {},
                  [](const nlohmann::json& v) { (void)speed(v); }});
  cls.fields.Add({"m_PlayerMovedSFX", Engine::FieldType::String,
                  [](Engine::Component& c, const nlohmann::json& v) {
                    static_cast<PlayerController&>(c).m_PlayerMovedSFX = v.get<std::string>();
                  },
                  {}});
}

void PlayerController::Awake() { _instance = this; }

// Without a spawn block nothing changes, and Move keeps refusing because there is no current
// block. The position is set before the trail is switched on, so the trail starts at the spawn
// cell.
void PlayerController::Init(Block* spawnBlock) {
  if (!spawnBlock) return;
  GetTransform().SetPosition(spawnBlock->GetTransform().Position());
  if (m_Rig) m_Rig->GetTransform().SetEulerAngles(Utility::GetRotationBasedOnDirection(spawnBlock->FacingDirection));
  SetCurrentBlock(spawnBlock);
  if (m_Trail) m_Trail->SetActive(true);
  // A slide crosses at most a row or a column: room for the longest one now,
  // while the board is built, rather than at the first swipes.
  if (LevelController* level = LevelController::Instance())
    if (level->m_CurrentLevelData) {
      // On a board of 5 columns and 8 rows both buffers get room for 8 cells, which covers a full
      // column with the starting cell included.
      const auto& grid = level->m_CurrentLevelData->BlockContainers();
      const size_t longest = static_cast<size_t>(std::max(grid.Columns(), grid.Rows()));
      _move.blocks.reserve(longest);
      _pathCopy.reserve(longest);
    }
}

// The old block must be saved before it is overwritten. After a slide has begun, LastBlock is
// therefore the cell it started from.
void PlayerController::SetCurrentBlock(Block* block) {
  _lastBlock = _currentBlock;
  _currentBlock = block;
}

void PlayerController::TraceRefused(Direction d, const char* reason) const {
  if (Engine::Trace::On()) Engine::Trace::Begin("move_refused").Str("dir", DirectionName(d)).Str("reason", reason);
}

// The refusals come first and change no state, so a refused swipe is neither counted nor starts a
// new cooldown. Their order decides which reason is traced when several apply.
void PlayerController::Move(Direction direction) {
  if (_isMoving) return TraceRefused(direction, "moving");
  LevelController* level = LevelController::Instance();
  // Measured on scaled time, so slowed time lengthens the real wait. After a move that ended at
  // 12.0, a swipe at 12.05 is refused and one at 12.2 passes.
  if (Engine::Time::ScaledTime() < _lastMoveEndedAt + MOVEMENT_DELAY) return TraceRefused(direction, "cooldown");
  if (!level || level->CurrentState() != LevelState::Started) return TraceRefused(direction, "state");
  if (_isAboutToGetKilled) return TraceRefused(direction, "doomed");
  Block* current = CurrentBlock();
  if (!current) return TraceRefused(direction, "state");

  _isMoving = true;
  ++_swipesTaken;
  // Reset in place: the path keeps its capacity, so a swipe allocates nothing.
  _move.blocks.clear();
  _move.collided = Engine::Ref<Block>();
  _move.passed = 0;
  _move.direction = direction;
  const glm::ivec2 start = current->Position();
  // With no direction there is no step to walk; the path stays empty and the move is handled as
  // one in place.
  if (direction != Direction::None) {
    const GridStep step = StepOf(direction);
    // The walk begins at the player's own cell, which can itself refuse the direction and is
    // otherwise entry 0 of the path. From (2,5) with a column step of +1, if columns 2 to 4 let
    // the player through and 5 refuses, the path is (2,5), (3,5), (4,5), the destination is (4,5)
    // and the collided block is (5,5).
    for (int c = start.x, r = start.y;; c += step.dc, r += step.dr) {
      Block* b = level->GetBlockAt(c, r);
      if (!b) break;  // the board ends
      if (!b->CanPassThrough(direction)) {
        _move.collided = b;
        break;
      }
      _move.blocks.emplace_back(b);
    }
  }
  Block* destination = _move.blocks.empty() ? current : _move.blocks.back().Get();

  if (Engine::Trace::On()) {
    std::string path = "[";
    for (size_t i = 0; i < _move.blocks.size(); ++i) path += (i ? "," : "") + CellJson(_move.blocks[i].Get());
    path += "]";
    Engine::Trace::Begin("move")
        .Str("dir", DirectionName(direction))
        .Raw("from", CellJson(current))
        .Raw("to", CellJson(destination))
        .Raw("path", path)
        .Raw("collided", CellJson(_move.collided.Get()));
  }

  TurnRig(direction);
  SetAttack(true);
  Halvik::Utilities::AudioController::Play(m_PlayerMovedSFX, 1.0f, std::nullopt);

  // A move in place has no tween, so the blocks are called here directly: the current one hears
  // that the player stops on it, then the refusing one is hit. The attack pose is held for 0.1 s
  // of real time, and the handle guards against the player being gone by then.
  if (destination == current) {
    current->PlayerWillPassThrough(0, direction, true);
    if (Block* hit = _move.collided.Get()) hit->PlayerCollided(direction);
    Engine::Ref<PlayerController> self(this);
    Engine::Tweens::DelayedCall(
        0.1f,
        [self] {
          if (self) self->SetAttack(false);
        },
        /*unscaled=*/true);
    EndMove();
    return;
  }

  // CurrentBlock is the destination from here on, while the body is still travelling. Arrive
  // relies on this to find the block it reached.
  SetCurrentBlock(destination);
  _move.passed = 0;
  HapticVibration::TriggerSelection();
  const glm::vec3 to = destination->GetTransform().Position();
  // Constant speed: 4 units at a speed of 20 take 0.2 s. GetMoveDuration uses the same division,
  // so the two must stay in step for anything timed to the arrival.
  const float duration = glm::length(to - GetTransform().Position()) / m_MoveSpeed;
  _tweener = Engine::Tweens::Move(GetTransform(), to, duration)
                 .SetEase(Engine::Ease::Linear)
                 .OnUpdate([this] { PassThroughStep(); })
                 .OnComplete([this] { Arrive(); });
  // Copy the path: a block's handler may start something that replaces the
  // record. The copy lives in a kept buffer (a nested move finds it taken and
  // uses a fresh one).
  std::vector<Engine::Ref<Block>> path;
  path.swap(_pathCopy);
  path.assign(_move.blocks.begin(), _move.blocks.end());
  // Every cell is told up front, with its index and whether it is the last: for three cells (0,
  // false), (1, false), (2, true). The tween already exists, so a handler that kills the player
  // can stop it. Each handle is tested again because an earlier handler may have removed the
  // block.
  for (size_t i = 0; i < path.size(); ++i)
    if (Block* b = path[i].Get()) b->PlayerWillPassThrough(static_cast<int>(i), direction, i + 1 == path.size());
  path.clear();
  // Keeps the larger of the two buffers, since a nested move may have left its own here.
  if (_pathCopy.capacity() < path.capacity()) _pathCopy.swap(path);
}

// Runs on each tween update and tells the cells passed so far, in path order. With three cells,
// 20% of the way gives 0.6, rounded to 1, so the first is told; at 90%, 2.7 rounds to 3 and all
// are due. The loop catches up when a long frame crosses several cells, and the counter keeps any
// cell from being told twice.
void PlayerController::PassThroughStep() {
  const int n = static_cast<int>(_move.blocks.size());
  if (n < 1) return;
  // Ties go to the even neighbour (the default rounding mode).
  const int k = static_cast<int>(std::nearbyint(_tweener.ElapsedPercentage() * static_cast<float>(n)));
  while (_move.passed < k && _move.passed < n) {
    Block* b = _move.blocks[static_cast<size_t>(_move.passed)].Get();
    ++_move.passed;
    if (b) b->PlayerIsPassingThrough(_move.direction);
  }
}

// The order matters: listeners first, then the block reached, then the block that stopped the
// slide, which is hit with the attack still on. The moving flag is cleared last, so a swipe made
// from one of these handlers is refused.
void PlayerController::Arrive() {
  OnNewBlockReached_.Invoke();
  if (Block* b = CurrentBlock()) b->PlayerReached(_move.direction);
  if (Block* hit = _move.collided.Get()) hit->PlayerCollided(_move.direction);
  SetAttack(false);
  EndMove();
}

void PlayerController::EndMove() {
  _lastMoveEndedAt = Engine::Time::ScaledTime();
  _isMoving = false;
  HapticVibration::TriggerLightImpact();
}

void PlayerController::SetAttack(bool on) {
  if (SkinnedMeshRig* rig = Rig()) AnimatorExtensions::SetParameter(rig->Anim(), AnimHashes::Attack, on, AnimatorParamType::Bool);
}

void PlayerController::TurnRig(Direction d) {
  if (m_Rig) m_Rig->GetTransform().SetEulerAngles(Utility::GetRotationBasedOnDirection(d));
}

// Only the first kill counts; later ones return before a second push, event or burst.
void PlayerController::PlayerGotKilled(const glm::vec3& hitPosition, const glm::vec3& hitDirection, int forceAmount) {
  if (_isDead) return;
  _isDead = true;
  if (Engine::Trace::On())
    Engine::Trace::Begin("player_killed").Vec("pos", hitPosition).Vec("dir", hitDirection).Int("force", forceAmount);
  if (SkinnedMeshRig* rig = Rig())
    if (Utilities::Ragdoll* ragdoll = rig->Ragdoll())
      ragdoll->AddForceOnRagdoll(hitPosition, hitDirection, static_cast<float>(forceAmount));
  GameController::SlowTime(0.1f, 0.4f);
  // A slide in progress stops here: no arrival, and IsMoving stays true.
  Engine::Tweens::KillTarget(&GetTransform(), false);
  // Raised after the tween is killed, so listeners find the body no longer sliding.
  OnPlayerDied_.Invoke();
  Engine::Ref<PlayerController> self(this);
  // Real time, so the slowdown started above does not delay the burst.
  Engine::Tweens::DelayedCall(
      1.0f,
      [self] {
        if (self) self->PlayDeathParticles();
      },
      /*unscaled=*/true);
  HapticVibration::TriggerHeavyImpact();
}

// The ragdoll may have carried the hips away from the player's own position, so the burst is moved
// under them but keeps its own height. Hips at (3, 0.4, 5) and an effect at height 0.1 give (3,
// 0.1, 5).
void PlayerController::PlayDeathParticles() {
  Engine::ParticleSystem* fx = m_deathParticleSystem.Get();
  if (!fx) return;
  if (Engine::GameObject* hips = m_Hips.Get()) {
    const glm::vec3 at = hips->GetTransform().Position();
    const glm::vec3 own = fx->GetTransform().Position();
    fx->GetTransform().SetPosition({at.x, own.y, at.z});
  }
  fx->Play();
}

void PlayerController::RotateAndDance() {
  if (m_Rig) Engine::Tweens::Rotate(m_Rig->GetTransform(), {0.0f, 180.0f, 0.0f}, 0.2f);
  Engine::Animator* anim = Rig() ? Rig()->Anim() : nullptr;
  const int32_t dance = Engine::Random::Range(0, 6);  // 0 to 5
  // The dance number is set before the trigger, so it is already in place when the trigger is
  // acted on.
  AnimatorExtensions::SetParameter(anim, AnimHashes::Dance, dance, AnimatorParamType::Int);
  AnimatorExtensions::SetParameter(anim, AnimHashes::DoDance, {}, AnimatorParamType::Trigger);
}

void PlayerController::PlayKnifeImpactParticle() {
  if (Engine::ParticleSystem* fx = m_ImpactParticle.Get()) {
    // Clearing first removes sparks left from an earlier stab, so each impact starts afresh.
    fx->Clear();
    fx->Play();
  }
}

}  // namespace Halvik::Ostra
