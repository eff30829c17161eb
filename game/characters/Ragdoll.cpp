#include "game/characters/Ragdoll.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "game/flow/GameLayers.h"

namespace Halvik::Ostra::Utilities {

using Engine::GameObject;
using Engine::Rigidbody;
using ::Ostra::Constant::GameLayers;

void Ragdoll::AddLimb(GameObject& bone, const RagdollLimb& limb) {
  auto* body = bone.AddComponent<Rigidbody>();
  body->SetMass(limb.mass);
  // Some drag so a thrown body settles instead of tumbling on.
  body->SetDrag(0.2f);
  body->SetAngularDrag(1.5f);
  switch (limb.shape) {
    case RagdollLimb::Shape::Box: bone.AddComponent<Engine::BoxCollider>(limb.size, limb.center); break;
    case RagdollLimb::Shape::Sphere: bone.AddComponent<Engine::SphereCollider>(limb.size.x, limb.center); break;
    case RagdollLimb::Shape::Capsule:
      bone.AddComponent<Engine::CapsuleCollider>(limb.size.x, limb.size.y, 1, limb.center);
      break;
  }
  if (!limb.connectedTo) return;
  auto* joint = bone.AddComponent<Engine::ConfigurableJoint>();
  joint->SetConnectedBody(limb.connectedTo->GetComponent<Rigidbody>());
  // The joint's main axis is the bend (knees and elbows are hinges about x),
  // the secondary the limb's own length.
  joint->SetAxes({1, 0, 0}, {0, 1, 0});
  joint->lowTwistLimit = limb.lowBend;
  joint->highTwistLimit = limb.highBend;
  joint->swing1Limit = limb.twist;
  joint->swing2Limit = limb.swingZ;
}

namespace {

// Active as the template has it: switched on, and so is every object up to
// the model's root (a template is built under an inactive holder).
bool ActiveInModel(const Engine::Component& c, const GameObject& root) {
  if (!c.Enabled()) return false;
  for (const Engine::Transform* t = &c.GetTransform(); t; t = t->Parent()) {
    if (!t->GetGameObject()->ActiveSelf()) return false;
    if (t->GetGameObject() == &root) return true;
  }
  return true;
}

}  // namespace

void Ragdoll::SetUpRagdoll() {
  GameObject* root = GetGameObject();
  if (!root) return;
  std::vector<Rigidbody*> bodies;
  root->GetComponentsInChildren(bodies, true);
  std::vector<Engine::Collider*> colliders;
  root->GetComponentsInChildren(colliders, true);
  std::vector<Engine::ConfigurableJoint*> joints;
  root->GetComponentsInChildren(joints, true);

  m_rigidbodies.clear();
  for (Rigidbody* b : bodies)
    if (ActiveInModel(*b, *root)) m_rigidbodies.emplace_back(b);
  m_Colliders.clear();
  for (Engine::Collider* c : colliders)
    if (ActiveInModel(*c, *root)) m_Colliders.emplace_back(c);
  for (auto& ref : m_rigidbodies) {
    ref->GetGameObject()->SetLayer(GameLayers::RAGDOLL);
    ref->SetIsKinematic(true);
  }
  for (Engine::ConfigurableJoint* j : joints) j->projectionMode = Engine::JointProjectionMode::PositionAndRotation;
}

void Ragdoll::DoRagdoll(bool value) {
  for (auto& ref : m_rigidbodies)
    if (Rigidbody* b = ref.Get()) {
      b->SetIsKinematic(false);
      b->SetVelocity(glm::vec3(0.0f));
      b->SetAngularVelocity(glm::vec3(0.0f));
    }
  if (Engine::Animator* anim = m_Anim.Get()) anim->SetEnabled(!value);
  _ragdolled = true;
  _atRest = false;
  _stillFor = 0.0f;
}

void Ragdoll::FixedUpdate() {
  if (!_ragdolled) return;
  if (_atRest) {
    // Something woke a limb (a hit, a push): watch it settle again.
    bool asleep = true;
    for (auto& ref : m_rigidbodies)
      if (Rigidbody* b = ref.Get(); b && !b->IsKinematic()) asleep = asleep && b->IsSleeping();
    if (asleep) return;
    _atRest = false;
    _stillFor = 0.0f;
  }
  float fastest = 0.0f;
  for (auto& ref : m_rigidbodies)
    if (Rigidbody* b = ref.Get(); b && !b->IsKinematic()) fastest = std::max(fastest, glm::length(b->Velocity()));
  _stillFor = fastest < kRestSpeed ? _stillFor + Engine::Time::DeltaTime() : 0.0f;
  if (_stillFor < kRestSeconds) return;
  _atRest = true;
  for (auto& ref : m_rigidbodies)
    if (Rigidbody* b = ref.Get()) b->Sleep();
}

void Ragdoll::SetAsKinematic(bool value) {
  for (auto& ref : m_rigidbodies)
    if (Rigidbody* b = ref.Get()) b->SetIsKinematic(value);
}

Rigidbody* Ragdoll::PickLimb(const glm::vec3& position, const glm::vec3& direction) const {
  Rigidbody* fallback = m_rigidbodies.empty() ? nullptr : m_rigidbodies.front().Get();
  if (glm::dot(direction, direction) <= 0.0f) return fallback;  // a blow without a direction has no ray
  const auto hit = Engine::Physics::Raycast(position, glm::normalize(direction), kRayLength,
                                            Engine::LayerMask(GameLayers::RAGDOLL));
  if (!hit || !hit->rigidbody) return fallback;
  // The first limb hit may be another character's: then this body takes the blow on its fallback limb.
  const bool ours = std::any_of(m_rigidbodies.begin(), m_rigidbodies.end(),
                                [&](const Engine::Ref<Rigidbody>& r) { return r.Get() == hit->rigidbody; });
  return ours ? hit->rigidbody : fallback;
}

void Ragdoll::AddForceOnRagdoll(const glm::vec3& position, const glm::vec3& direction, float forceAmount) {
  DoRagdoll(true);
  if (Rigidbody* target = PickLimb(position, direction)) {
    target->WakeUp();
    target->AddForce(direction * forceAmount, Engine::ForceMode::Impulse);
  }
}

void RagdollTest::Test() {
  if (Ragdoll* r = m_Ragdoll.Get()) r->AddForceOnRagdoll(GetTransform().Position(), GetTransform().Forward(), m_Amount);
}

}  // namespace Halvik::Ostra::Utilities
