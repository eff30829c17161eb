#pragma once
// The cell that completes the level when the player stops on it.
#include "engine/core/Task.h"
#include "game/blocks/PathBlock.h"

namespace Halvik::Ostra::Blocks {

class EndBlock : public PathBlock {
 public:
  static constexpr float SHOWER_DELAY = 1.2f;  // real seconds from the burst to the shower

  const char* TypeName() const override { return "EndBlock"; }
  static void Register();

  bool IsSingleInstanceBlock() const override { return true; }
  bool CanHaveGem() const override { return false; }
  void PlayerReached(Direction direction) override;

  // Effect objects play when they are switched on, so playing one is a restart.
  Engine::Ref<Engine::GameObject> m_Particle;
  Engine::Ref<Engine::GameObject> m_ParticleShower;

 private:
  Engine::TaskId _shower;
};

}  // namespace Halvik::Ostra::Blocks
