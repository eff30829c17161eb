/*
 * Runs a spike trap as a chain of delayed calls and tweens: a crossing schedules PopUp, whose
 * finished rise schedules Retract. The flag _isSpikeOut ties the stages together: it is set as the
 * rise starts and cleared when the retraction ends, and a crossing in between kills at once and
 * schedules nothing.
 */
#include "game/blocks/ProximitySpikeBlock.h"

#include "engine/core/Templates.h"
#include "engine/tween/Tween.h"
#include "game/blocks/BlockActions.h"
#include "game/flow/TemplateFields.h"

namespace Halvik::Ostra::Blocks {

void ProximitySpikeBlock::Register() {
  Engine::Classes::Register("ProximitySpikeBlock", "PathBlock",
                            [](Engine::GameObject& o) { return o.AddComponent<ProximitySpikeBlock>(); })
      .fields.Add(Field("m_Delay", &ProximitySpikeBlock::m_Delay))
      .Add(Field("m_SpikeTimeOut", &ProximitySpikeBlock::m_SpikeTimeOut))
      .Add(Field("m_KillSFX", &ProximitySpikeBlock::m_KillSFX));
}

void ProximitySpikeBlock::Start() {
  // The resting height comes from the look and must be read before the first pop, because Retract
  // returns the spike to it.
  if (Engine::GameObject* spike = m_Spike.Get()) _tempY = BlockActions::LocalHeight(spike->GetTransform());
}

void ProximitySpikeBlock::PlayerIsPassingThrough(Direction movingDirection) {
  PathBlock::PlayerIsPassingThrough(movingDirection);
  if (_isSpikeOut) return Kill();
  // Real time: slow motion does not hold the spike back.
  Engine::Tweens::DelayedCall(m_Delay, [this] { PopUp(); }, true).SetTarget(GetGameObject());
}

void ProximitySpikeBlock::PopUp() {
  if (Engine::GameObject* spike = m_Spike.Get())
    Engine::Tweens::LocalMoveY(spike->GetTransform(), 0.0f, 0.1f)
        .SetEase(Engine::Ease::OutSine)
        .OnStart([this] { _isSpikeOut = true; })
        .OnComplete([this] {
          // The time out counts from the end of the rise. With the defaults at normal speed, a
          // crossing at 0 s sets the flag at about 0.3 s and clears it at about 1.1 s (0.3 + 0.1 +
          // 0.6 + 0.1).
          Engine::Tweens::DelayedCall(m_SpikeTimeOut, [this] { Retract(); }, true).SetTarget(GetGameObject());
        });
  if (BlockActions::PlayerIsOn(this)) Kill();
}

void ProximitySpikeBlock::Retract() {
  if (Engine::GameObject* spike = m_Spike.Get())
    Engine::Tweens::LocalMoveY(spike->GetTransform(), _tempY, 0.1f)
        .SetEase(Engine::Ease::InQuad)
        .OnComplete([this] { _isSpikeOut = false; });
}

void ProximitySpikeBlock::Kill() {
  BlockActions::KillPlayer(GetTransform().Position(), {0, 1, 0}, 150);
  BlockActions::PlaySound(m_KillSFX);
}

}  // namespace Halvik::Ostra::Blocks
