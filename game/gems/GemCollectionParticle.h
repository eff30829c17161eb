#pragma once
// The burst of gems on the winning screen: it spreads freely for a moment,
// then a force field pulls the gems in towards the account label.
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Engine {
class ParticleSystem;
class ParticleForceField;
}  // namespace Engine

namespace Halvik::Ostra {

class GemCollectionParticle : public Engine::Component {
 public:
  const char* TypeName() const override { return "GemCollectionParticle"; }

  Engine::Ref<Engine::ParticleSystem> m_ParticleSystem;  // played with its child effects
  Engine::Ref<Engine::ParticleForceField> m_ForceField;  // only its gravity is driven
  float m_ParticleEmitDuration = 0.5f;                   // real seconds of free spread
  float m_ParticleCollectionForce = 1.0f;                // gravity of the pull

  void ShowGems();
};

}  // namespace Halvik::Ostra
