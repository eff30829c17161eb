/*
 * Builds the player's object tree in code and fills in the references that PlayerController uses
 * during play. The rig is made early because the hips and the hand that carries the sparks are
 * both looked up on it. The death burst hangs on the player object and the sparks on the hand,
 * which decides what each one moves with. RegisterTemplate makes the same build available through
 * the template registry.
 */
#include "game/characters/PlayerLook.h"

#include "engine/core/Templates.h"
#include "engine/particles/Particles.h"
#include "game/characters/Humanoid.h"
#include "game/characters/PlayerController.h"
#include "game/characters/SlideTrail.h"
#include "game/flow/GameLayers.h"

namespace Halvik::Ostra {

namespace {

using Engine::GameObject;
using Engine::ParticleSystem;

// Returns the system with its default settings; the caller shapes it. The position is local to the
// parent.
ParticleSystem* Effect(const char* name, GameObject& parent, glm::vec3 pos) {
  GameObject* o = GameObject::Create(name, &parent.GetTransform());
  o->GetTransform().SetLocalPosition(pos);
  o->AddComponent<Engine::ParticleRenderer>();
  return o->AddComponent<ParticleSystem>();
}

// A burst of shirt-coloured scraps and white puffs thrown up from the body.
ParticleSystem* DeathBurst(GameObject& parent) {
  ParticleSystem* fx = Effect("DeathParticles", parent, {0, Humanoid::kFeetY + 0.05f, 0});
  auto& s = fx->Settings();
  // 36 pieces at once and 14 more 0.08 s later, 50 in all.
  s.bursts = {{0.0f, 36}, {0.08f, 14}};
  s.lifetime = {0.7f, 1.3f};
  s.speed = {1.2f, 2.8f};
  s.size = {0.05f, 0.1f};
  s.colorA = {0.96f, 0.48f, 0.36f, 1};
  s.colorB = {1.0f, 0.95f, 0.9f, 1};
  s.coneAngle = 55.0f;
  s.radius = 0.08f;
  s.gravityModifier = 0.45f;
  s.drag = 1.2f;
  // Pieces swell from 0.6 to full size in the first fifth of their life, then shrink to nothing,
  // so none vanishes abruptly.
  s.sizeOverLife.keys = {{0.0f, 0.6f}, {0.2f, 1.0f}, {1.0f, 0.0f}};
  return fx;
}

// Short-lived sparks at the blade's tip.
ParticleSystem* KnifeSparks(GameObject& hand) {
  // The offset is in the hand's space, so the sparks' origin follows the arm through the stab.
  ParticleSystem* fx = Effect("KnifeImpact", hand, {0, -0.14f, 0});
  auto& s = fx->Settings();
  s.duration = 0.3f;
  s.bursts = {{0.0f, 16}};
  s.lifetime = {0.15f, 0.35f};
  s.speed = {1.0f, 2.2f};
  s.size = {0.025f, 0.05f};
  s.colorA = {1.0f, 0.95f, 0.6f, 1};
  s.colorB = {1.0f, 0.6f, 0.2f, 1};
  s.coneAngle = 180.0f;
  s.drag = 2.0f;
  s.sizeOverLife.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
  return fx;
}

}  // namespace

PlayerController* PlayerLook::Build(Engine::Transform* parent) {
  GameObject* obj = GameObject::Create("Player", parent);
  obj->SetTag(std::string(::Ostra::Constant::GameTags::Player));
  auto* player = obj->AddComponent<PlayerController>();
  SkinnedMeshRig* rig = Humanoid::Build("Rig", &obj->GetTransform());
  player->m_Rig = rig;
  player->m_Hips = Humanoid::Bone(*rig->GetGameObject(), HumanoidBone::Hips);

  GameObject* trail = GameObject::Create("Trail", &obj->GetTransform());
  trail->GetTransform().SetLocalPosition({0, Humanoid::kFeetY + 0.03f, 0});
  SlideTrail::AddTo(*trail);
  trail->SetActive(false);  // on once the player is placed
  player->m_Trail = trail;

  player->m_deathParticleSystem = DeathBurst(*obj);
  // A rig without a hand holder gets no sparks; the reference stays empty and
  // PlayKnifeImpactParticle then does nothing.
  if (GameObject* hand = rig->m_RightHandHolder.Get()) player->m_ImpactParticle = KnifeSparks(*hand);
  return player;
}

void PlayerLook::RegisterTemplate() {
  // The component class is registered before the template that names it.
  PlayerController::Register();
  Engine::Templates::Register({kTemplate, "PlayerController", nlohmann::json::object(),
                               [](Engine::Transform* parent) { return Build(parent)->GetGameObject(); }});
}

}  // namespace Halvik::Ostra
