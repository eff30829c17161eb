#pragma once
// A rigid body: makes its object's colliders (and those of its children that
// have no body of their own) move as one. Dynamic bodies are moved by the
// physics step and write their pose to the Transform after it; kinematic
// bodies follow their Transform (set by code or tweens) before each step and
// push dynamic bodies out of the way.
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"

namespace Engine {

namespace PhysicsDetail {
struct BodyRec;
}

enum class ForceMode {
  Force,           // mass x distance / s^2, spread over the next step
  Acceleration,    // distance / s^2, spread over the next step, mass ignored
  Impulse,         // mass x distance / s, at once
  VelocityChange,  // distance / s, at once, mass ignored
};

// Axes a body may not move along or turn around (world axes), as bit flags.
enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 0,
  kFreezePositionY = 1u << 1,
  kFreezePositionZ = 1u << 2,
  kFreezeRotationX = 1u << 3,
  kFreezeRotationY = 1u << 4,
  kFreezeRotationZ = 1u << 5,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;
  const char* TypeName() const override { return "Rigidbody"; }

  float Mass() const { return mass_; }
  void SetMass(float m);
  bool IsKinematic() const { return isKinematic_; }
  // Switching to dynamic keeps the current pose and starts at rest.
  void SetIsKinematic(bool kinematic);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  // Linear and angular drag: velocity decays as exp(-drag x t).
  float Drag() const { return drag_; }
  void SetDrag(float d);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  uint32_t Constraints() const { return constraints_; }
  void SetConstraints(uint32_t freezeFlags);

  // World-space velocities (radians per second for the angular one).
  glm::vec3 Velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 AngularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  // Off-centre: also turns the body.
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

  // The body's pose as the physics world holds it.
  glm::vec3 Position() const;
  glm::quat Rotation() const;
  glm::vec3 WorldCenterOfMass() const;

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorldAccess;
  float mass_ = 1.0f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  uint32_t constraints_ = kFreezeNone;
  PhysicsDetail::BodyRec* rec_ = nullptr;
};

}  // namespace Engine
