/*
 * Restarts a burst effect when the player stops on the cell, then a shower after a real-time
 * delay.
 */
#include "game/blocks/EndBlock.h"

#include "engine/core/Templates.h"

namespace Halvik::Ostra::Blocks {

namespace {
void Play(Engine::GameObject* effect) {
  if (!effect) return;
  effect->SetActive(false);
  effect->SetActive(true);
}

Engine::Task PlayAfter(Engine::Ref<Engine::GameObject> effect, float realSeconds) {
  // Real time: the shower keeps its timing under slow motion.
  co_await Engine::RealSeconds(realSeconds);
  Play(effect.Get());
}
}  // namespace

void EndBlock::Register() {
  Engine::Classes::Register("EndBlock", "PathBlock", [](Engine::GameObject& o) { return o.AddComponent<EndBlock>(); });
}

void EndBlock::PlayerReached(Direction direction) {
  PathBlock::PlayerReached(direction);
  Play(m_Particle.Get());
  // Drops a shower still waiting from an earlier arrival, so two arrivals within 1.2 s give one
  // shower, timed from the later.
  Engine::Tasks::Stop(_shower);
  _shower = Engine::Tasks::Start(this, PlayAfter(m_ParticleShower, SHOWER_DELAY));
}

}  // namespace Halvik::Ostra::Blocks
