#pragma once
// Switches a character between animation and physics. Alive, its limbs are
// kinematic bodies on the ragdoll layer that follow the animated bones; a
// blow makes them dynamic, stops the animator and pushes one limb.
//
// The limbs are set up once on the template (SetUpRagdoll, after the body's
// bones got their bodies, colliders and joints); nothing changes the lists
// during play. Every call into the physics module is in Ragdoll.cpp.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Engine {
class Animator;
class Rigidbody;
class Collider;
}  // namespace Engine

namespace Halvik::Ostra::Utilities {

// The physical shape of one limb, in its bone's local space.
struct RagdollLimb {
  enum class Shape { Box, Capsule, Sphere };
  Shape shape = Shape::Capsule;
  glm::vec3 center{0.0f};
  glm::vec3 size{0.1f};  // box: full extents; capsule: radius in x, full height in y; sphere: radius in x
  float mass = 1.0f;
  // The joint to the parent limb (none for the root limb), in degrees: the
  // bend about the bone's x axis from lowBend to highBend (positive swings a
  // hanging limb backwards), the twist about the bone's own y axis within
  // +-twist, the sideways swing about z within +-swingZ.
  Engine::GameObject* connectedTo = nullptr;
  float lowBend = -30, highBend = 30, twist = 20, swingZ = 30;
};

class Ragdoll : public Engine::Component {
 public:
  const char* TypeName() const override { return "Ragdoll"; }

  static constexpr float kRayLength = 2.0f;

  // Stored with the template.
  Engine::Ref<Engine::Animator> m_Anim;
  std::vector<Engine::Ref<Engine::Rigidbody>> m_rigidbodies;  // the first is the fallback limb of every push
  std::vector<Engine::Ref<Engine::Collider>> m_Colliders;

  // Template building: gives a bone its body, its collider and its joint.
  static void AddLimb(Engine::GameObject& bone, const RagdollLimb& limb);
  // Template building: lists every active body and collider under the root in
  // hierarchy order, puts the bodies on the ragdoll layer, kinematic, and sets
  // every joint to snap back by position and rotation projection.
  void SetUpRagdoll();

  // Every listed body dynamic and still, whatever value says; the animator
  // enabled state becomes !value.
  void DoRagdoll(bool value);
  void SetAsKinematic(bool value);
  // Goes limp and pushes the limb a ray from position along direction hits
  // (only this ragdoll's limbs count; the first listed otherwise) with
  // direction x forceAmount as an impulse.
  void AddForceOnRagdoll(const glm::vec3& position, const glm::vec3& direction, float forceAmount);
  // The limb the ray picks, as AddForceOnRagdoll does (for tools and tests).
  Engine::Rigidbody* PickLimb(const glm::vec3& position, const glm::vec3& direction) const;

  // A body lying still: every limb slower than kRestSpeed for kRestSeconds
  // puts them all to sleep, so the joints' small corrections do not keep it
  // trembling on the ground. A new push wakes it.
  static constexpr float kRestSpeed = 0.25f, kRestSeconds = 0.5f;
  bool IsAtRest() const { return _atRest; }
  void FixedUpdate() override;

 private:
  bool _ragdolled = false;
  bool _atRest = false;
  float _stillFor = 0.0f;
};

// A debug component: pushes its ragdoll from its own position along its own
// forward direction.
class RagdollTest : public Engine::Component {
 public:
  const char* TypeName() const override { return "RagdollTest"; }
  Engine::Ref<Ragdoll> m_Ragdoll;
  float m_Amount = 100.0f;
  void Test();
};

}  // namespace Halvik::Ostra::Utilities
