/*
 * Adds the distance moved since the last late update, times a rate, to a running total, then emits
 * one puff per whole number in it and carries the fraction over.
 */
#include "game/characters/SlideTrail.h"

#include <cmath>

#include "engine/particles/Particles.h"

namespace Halvik::Ostra {

Engine::ParticleSystem* SlideTrail::AddTo(Engine::GameObject& obj) {
  auto* fx = obj.AddComponent<Engine::ParticleSystem>();
  auto& s = fx->Settings();
  s.maxParticles = 160;
  s.lifetime = {0.35f, 0.55f};
  s.speed = {0.05f, 0.25f};
  s.size = {0.07f, 0.12f};
  s.colorA = {1.0f, 0.93f, 0.78f, 0.85f};
  s.colorB = {1.0f, 0.78f, 0.55f, 0.75f};
  s.coneAngle = 70.0f;
  s.radius = 0.05f;
  s.sizeOverLife.keys = {{0.0f, 1.0f}, {1.0f, 0.2f}};
  s.colorOverLife.keys = {{0.0f, {1, 1, 1, 1}}, {1.0f, {1, 1, 1, 0}}};
  s.space = Engine::ParticleSpace::World;
  obj.AddComponent<Engine::ParticleRenderer>();
  obj.AddComponent<SlideTrail>();
  return fx;
}

void SlideTrail::OnEnable() {
  // Without this, the first update after enabling would count the way from an old position as
  // travel.
  _last = GetTransform().Position();
  _carry = 0.0f;
}

void SlideTrail::LateUpdate() {
  const glm::vec3 now = GetTransform().Position();
  const glm::vec3 from = _last;
  _carry += glm::length(now - from) * m_ParticlesPerUnit;
  _last = now;
  const int count = static_cast<int>(std::floor(_carry));
  auto* fx = GetComponent<Engine::ParticleSystem>();
  if (count < 1 || !fx) return;
  // At 14 puffs per unit, moving 0.1 adds 1.4: one puff now, 0.4 kept, so slow movement still adds
  // up.
  _carry -= static_cast<float>(count);
  // Spread this frame's puffs along the way it covered, not in one clump.
  for (int i = 1; i <= count; ++i) {
    // Counting from 1 puts the last puff at now and none at from.
    GetTransform().SetPosition(glm::mix(from, now, static_cast<float>(i) / static_cast<float>(count)));
    fx->Emit(1);
  }
  GetTransform().SetPosition(now);
}

}  // namespace Halvik::Ostra
