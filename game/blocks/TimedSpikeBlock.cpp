/*
 * Drives the spikes with a sequence that renews itself: Start delays the first Move, and each
 * finished loop calls Move for the next. _isDanger follows the travel of the spikes and is the one
 * gate in KillCheck, which is reached from a completed rise and from a crossing. _isDeactivate is
 * read at the head of Move, so it stops the next loop and not the current one.
 */
#include "game/blocks/TimedSpikeBlock.h"

#include "engine/core/Templates.h"
#include "engine/tween/Tween.h"
#include "game/blocks/BlockActions.h"
#include "game/flow/LevelController.h"
#include "game/blocks/HazardFields.h"

namespace Halvik::Ostra::Blocks {

void TimedSpikeBlock::Register() {
  Engine::Classes::Register("TimedSpikeBlock", "PathBlock",
                            [](Engine::GameObject& o) { return o.AddComponent<TimedSpikeBlock>(); })
      .fields.Add(Field("m_ActiveInterval", &TimedSpikeBlock::m_ActiveInterval))
      .Add(Field("m_HideInterval", &TimedSpikeBlock::m_HideInterval))
      .Add(Field("m_Duration", &TimedSpikeBlock::m_Duration))
      .Add(Field("m_HideYPos", &TimedSpikeBlock::m_HideYPos))
      .Add(Field("m_ActiveYPos", &TimedSpikeBlock::m_ActiveYPos))
      .Add(Field("m_StartDelay", &TimedSpikeBlock::m_StartDelay))
      .Add(EaseField("m_EaseTypeActive", &TimedSpikeBlock::m_EaseTypeActive))
      .Add(EaseField("m_EaseTypeHide", &TimedSpikeBlock::m_EaseTypeHide))
      .Add(Field("m_KillSfx", &TimedSpikeBlock::m_KillSfx));
}

void TimedSpikeBlock::Start() {
  // Real time for the start delay; the loop itself runs on scaled time.
  Engine::Tweens::DelayedCall(m_StartDelay, [this] { Move(); }, true).SetTarget(GetGameObject());
  if (LevelController* level = LevelController::Instance())
    _levelStateSub = level->OnLevelStateChanged.Subscribe([this](LevelState s) {
      if (s == LevelState::Failed) _isDeactivate = true;
    });
}

void TimedSpikeBlock::Move() {
  if (_isDeactivate) return;
  Engine::GameObject* meshObj = m_SpikeMesh.Get();
  if (!meshObj) return;
  Engine::Transform& mesh = meshObj->GetTransform();
  // Each loop is built afresh, so changed intervals or heights take effect from the next one. With
  // the defaults a loop lasts 1.0 + 0.2 + 1.0 + 0.2 = 2.4 s, and the spikes are harmless from 1.0
  // s to its end.
  Engine::Sequence loop = Engine::Tweens::CreateSequence();
  loop.SetTarget(GetGameObject())
      .AppendInterval(m_ActiveInterval)
      .Append(Engine::Tweens::LocalMoveY(mesh, m_HideYPos, m_Duration)
                  .SetEase(m_EaseTypeHide)
                  .OnStart([this] { _isDanger = false; }))
      .AppendInterval(m_HideInterval)
      .Append(Engine::Tweens::LocalMoveY(mesh, m_ActiveYPos, m_Duration)
                  .SetEase(m_EaseTypeActive)
                  .OnComplete([this] {
                    _isDanger = true;
                    // A player already standing here triggers no new crossing, so the finished
                    // rise has to look for one itself.
                    if (BlockActions::PlayerIsOn(this)) KillCheck();
                  }))
      .OnComplete([this] { Move(); });
}

void TimedSpikeBlock::PlayerIsPassingThrough(Direction movingDirection) {
  // The base runs first, so a gem on the cell is collected even by a crossing that kills.
  PathBlock::PlayerIsPassingThrough(movingDirection);
  KillCheck();
}

void TimedSpikeBlock::KillCheck() {
  if (!_isDanger) return;
  BlockActions::KillPlayer(GetTransform().Position(), {0, 1, 0}, 150);
  BlockActions::PlaySound(m_KillSfx);
  BlockActions::PlayEffect(m_KillVFX.Get());
}

}  // namespace Halvik::Ostra::Blocks
