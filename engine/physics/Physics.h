#pragma once
// Physics over Bullet, in one include.
//
//   Rigidbody.h          dynamic or kinematic bodies, forces, velocities, sleep
//   Collider.h           box, sphere and capsule colliders; triggers
//   ConfigurableJoint.h  ragdoll joints with twist and swing limits and projection
//   Physics (here)       gravity, the layer collision matrix, ray and line casts
//
// The world steps once per engine physics step (Phase::PhysicsStep) by exactly
// Time::FixedDeltaTime(), after FixedUpdate: kinematic bodies and moved static
// colliders take their Transform's pose, Bullet steps once (no sub-steps),
// joints are projected, dynamic bodies write their pose to their Transform,
// and trigger overlaps are reported: OnTriggerExit, then OnTriggerEnter and
// OnTriggerStay, pair by pair in the order the colliders were created, on
// every component of both objects (first the object of the older collider).
// A collider disabled or deactivated reports Exit at the next step unless it
// is back by then; a destroyed one reports Exit to the other side at once.
// Every pair that includes a trigger reports, static ones included.
//
// The world spans +-1000 units on each axis (sweep and prune over a fixed
// box, so stepping allocates nothing); colliders outside still work, slower.
// A body's colliders act as one compound on the body's object's layer for
// contacts; queries test each collider's own layer.
//
// Usage:
//   constexpr int kCrates = 8;
//   auto* box = GameObject::Create("Crate");
//   box->SetLayer(kCrates);
//   box->AddComponent<Engine::BoxCollider>(glm::vec3(1));
//   box->AddComponent<Engine::Rigidbody>()->SetMass(2);
//   glm::vec3 eye{0, 0, -5}, forward{0, 0, 1};
//   GameObject* seen = nullptr;
//   if (auto hit = Engine::Physics::Raycast(eye, forward, 10.0f, Engine::LayerMask(kCrates)))
//     seen = hit->collider->GetGameObject();
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

// A bit per layer (0 to 31).
constexpr uint32_t LayerMask(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }
constexpr uint32_t kAllLayers = 0xffffffffu;

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's attached body, or null
};

class Physics {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static glm::vec3 Gravity();
  static void SetGravity(const glm::vec3& g);

  // The layer collision matrix: by default every layer collides with every
  // layer. Triggers follow it too.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);

  // Nearest hit along the ray within maxDistance, among colliders whose
  // object's layer is in layerMask. A ray that starts inside a collider does
  // not hit it. Queries see colliders added since the last step.
  static std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                           float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                                           QueryTriggers triggers = QueryTriggers::Ignore);
  // Nearest hit on the segment from a to b.
  static std::optional<RaycastHit> Linecast(const glm::vec3& a, const glm::vec3& b, uint32_t layerMask = kAllLayers,
                                            QueryTriggers triggers = QueryTriggers::Ignore);
  // Every hit along the ray, nearest first, into out (cleared first). Returns the count.
  static size_t RaycastAll(const glm::vec3& origin, const glm::vec3& direction, std::vector<RaycastHit>& out,
                           float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                           QueryTriggers triggers = QueryTriggers::Ignore);

  // Steps the world now by dt (the engine hook calls this once per physics step).
  static void Simulate(float dt);
  // Puts every collider and kinematic body at its Transform's pose now.
  static void SyncTransforms();

  // For tests and benchmarks.
  static uint64_t StepCount();
  static float LastStepLength();
  // Bodies, colliders or joints changed since the world was last built.
  static bool HasPendingChanges();
  static size_t BodyCount();      // rigid bodies in the world
  static size_t ColliderCount();  // enabled colliders
  static size_t TriggerPairCount();  // trigger overlaps reported by the last step
};

}  // namespace Engine
