#pragma once
// One gem lying on a path block; the block collects it when the player passes.
// Each gem counts itself into the level's total on its first frame, and the
// ones left on the board vanish when the level is won.
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Engine {
class ParticleSystem;
}

namespace Halvik::Ostra::Currency {

class Gem : public Engine::Component {
 public:
  const char* TypeName() const override { return "Gem"; }
  static void Register();

  // The first call collects the gem; later ones do nothing.
  void GotCollected();
  bool IsCollected() const { return _isCollected; }

  Engine::Ref<Engine::ParticleSystem> m_GemsParticle;  // burst at pickup
  Engine::Ref<Engine::GameObject> m_GemMash;           // the visible model

  void Start() override;

 private:
  bool _isCollected = false;
  Engine::Subscription _levelStateSub;
};

}  // namespace Halvik::Ostra::Currency
