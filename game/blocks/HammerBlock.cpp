/*
 * Runs a tween cycle that renews itself and swings a hammer onto the neighbouring cell. Init turns
 * the mount, and Start finds the struck cell, subscribes to its crossings and begins the first
 * cycle. The tween callbacks keep two flags, striking and lying, which KillCheck reads to decide
 * whether and how the player dies.
 */
#include "game/blocks/HammerBlock.h"

#include "engine/core/Templates.h"
#include "game/blocks/BlockActions.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelController.h"
#include "game/flow/TemplateFields.h"
#include "game/flow/Utility.h"

namespace Halvik::Ostra::Blocks {

void HammerBlock::Register() {
  Engine::Classes::Register("HammerBlock", "ObstacleBlock",
                            [](Engine::GameObject& o) { return o.AddComponent<HammerBlock>(); })
      .fields.Add(Field("m_Interval", &HammerBlock::m_Interval))
      .Add(Field("m_AttackSpeed", &HammerBlock::m_AttackSpeed))
      .Add(Field("m_DelayOnSmashed", &HammerBlock::m_DelayOnSmashed))
      .Add(Field("m_SwingSFX", &HammerBlock::m_SwingSFX))
      .Add(Field("m_HitPlayerSFX", &HammerBlock::m_HitPlayerSFX));
}

void HammerBlock::Init(int c, int r, Direction facingDirection) {
  Block::Init(c, r, facingDirection);
  if (Engine::GameObject* holder = m_HammerHolder.Get())
    holder->GetTransform().SetEulerAngles(Utilities::Utility::GetRotationBasedOnDirection(facingDirection));
}

void HammerBlock::Start() {
  _BlockToHit = GetConnectedBlock(FacingDirection);
  // Catches a player who enters or slides over the cell in mid-cycle; one already standing there
  // is caught when the swing starts.
  if (Block* target = _BlockToHit.Get())
    _passingSub = target->OnPlayerIsPassingThrough.Subscribe([this](Direction) { KillCheck(); });
  Smash();
}

void HammerBlock::Smash() {
  // Only the end of a cycle calls Smash again, so returning here stops the hammer for good once
  // the level is decided.
  if (LevelController* level = LevelController::Instance())
    if (level->CurrentState() == LevelState::Completed || level->CurrentState() == LevelState::Failed) return;
  Engine::GameObject* hammerObj = m_Hammer.Get();
  if (!hammerObj) return;
  Engine::Transform& hammer = hammerObj->GetTransform();

  Engine::Tween down = Engine::Tweens::LocalRotate(hammer, {0, 0, 90}, m_AttackSpeed)
                           .SetEase(Engine::Ease::OutBounce)
                           .OnStart([this] {
                             // Must be set before the check below, because KillCheck does nothing
                             // while both flags are false.
                             _isSmashing = true;
                             BlockActions::PlaySound(m_SwingSFX);
                             if (BlockActions::PlayerIsOn(_BlockToHit.Get())) KillCheck();
                           })
                           .OnComplete([this] {
                             _isSmashing = false;
                             _isDown = true;
                           });
  Engine::Tween up = Engine::Tweens::LocalRotate(hammer, {0, 0, 0}, m_AttackSpeed)
                         .SetEase(Engine::Ease::InQuint)
                         .OnStart([this] {
                           // Real time: the hammer clears the cell on schedule even under slow motion.
                           Engine::Tweens::DelayedCall(0.2f * m_AttackSpeed, [this] { _isDown = false; }, true)
                               .SetTarget(GetGameObject());
                         })
                         .OnComplete([this] { _isSmashing = false; });
  // With the default values and normal time, the strike runs from 1.0 to 1.2 s, the hammer counts
  // as down until 1.74 s, and the next cycle starts at 1.9 s.
  _cycle = Engine::Tweens::CreateSequence();
  _cycle.SetTarget(GetGameObject())
      .AppendInterval(m_Interval)
      .Append(down)
      .AppendInterval(m_DelayOnSmashed)
      .Append(up)
      .OnComplete([this] { Smash(); });
}

void HammerBlock::KillCheck() {
  Block* target = _BlockToHit.Get();
  if (!target) return;
  const glm::vec3 at = target->GetTransform().Position();
  if (_isDown) {
    BlockActions::PlaySound(m_HitPlayerSFX);
    // Stays zero without a player or last block, or when that block is the struck cell, since
    // normalising a zero vector gives no valid direction. A last block at x = 2 and a struck cell
    // at x = 3 in the same row give (-1, 0, 0).
    glm::vec3 back{0.0f};
    if (PlayerController* player = PlayerController::Instance())
      if (Block* last = player->LastBlock()) {
        const glm::vec3 d = last->GetTransform().Position() - at;
        if (glm::length(d) > 0.0f) back = glm::normalize(d);
      }
    BlockActions::KillPlayer(at + glm::vec3(0, 0.2f, 0), back, 100);
  } else if (_isSmashing) {
    BlockActions::PlaySound(m_HitPlayerSFX);
    BlockActions::KillPlayer(at + glm::vec3(0, 0.5f, 0), {0, -1, 0}, 100);
  }
}

}  // namespace Halvik::Ostra::Blocks
