/*
 * Plays the burst with the field's gravity at zero, then sets the pull after the emit duration.
 */
#include "game/gems/GemCollectionParticle.h"

#include "engine/particles/Particles.h"
#include "engine/tween/Tween.h"

namespace Halvik::Ostra {

void GemCollectionParticle::ShowGems() {
  if (Engine::ParticleForceField* f = m_ForceField.Get()) f->SetGravity(0.0f);
  if (Engine::ParticleSystem* p = m_ParticleSystem.Get()) p->Play(/*withChildren=*/true);
  Engine::Ref<GemCollectionParticle> self(this);
  Engine::Tweens::DelayedCall(
      m_ParticleEmitDuration,
      [self] {
        // The component may be gone when the delay ends, so the callback holds a checked handle,
        // not a bare pointer.
        if (!self) return;
        if (Engine::ParticleForceField* f = self->m_ForceField.Get()) f->SetGravity(self->m_ParticleCollectionForce);
      },
      /*unscaled=*/true)
      .SetTarget(this);
}

}  // namespace Halvik::Ostra
