#pragma once
// The player's trail: a particle system that emits by distance travelled, not
// by time, so a slide leaves a streak of puffs and standing still leaves none.
#include <glm/vec3.hpp>

#include "engine/core/Object.h"

namespace Engine {
class ParticleSystem;
}

namespace Halvik::Ostra {

class SlideTrail : public Engine::Component {
 public:
  const char* TypeName() const override { return "SlideTrail"; }
  float m_ParticlesPerUnit = 14.0f;

  // The system on the same object, set up for a trail.
  static Engine::ParticleSystem* AddTo(Engine::GameObject& obj);

  void OnEnable() override;
  void LateUpdate() override;

 private:
  glm::vec3 _last{0.0f};
  float _carry = 0.0f;
};

}  // namespace Halvik::Ostra
