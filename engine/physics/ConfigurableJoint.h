#pragma once
// A joint between this object's Rigidbody and a connected one (or a fixed
// point in the world when there is none), as ragdolls need: the anchor point
// is held together (no linear motion), and turning is limited around the
// joint's axes: twist around `axis` between lowTwist and highTwist, and a swing
// inside an elliptical cone that reaches swing1 around `secondaryAxis` and
// swing2 around their cross product (degrees). The rest pose is the pose both
// bodies have when the joint is first created in the physics world. The solver
// enforces a limit from the step after it is crossed, so one hard blow may
// overshoot for a step.
//
// Projection: the solver lets a joint stretch under big pushes; with
// PositionAndRotation, after each step a body whose anchor drifted further
// than projectionDistance from the connected anchor, or that turned further
// than projectionAngle beyond a limit, is put back onto it.
#include <glm/glm.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Engine {

class Rigidbody;
namespace PhysicsDetail {
struct JointRec;
}

enum class JointMotion { Locked, Limited, Free };
enum class JointProjectionMode { None, PositionAndRotation };

class ConfigurableJoint : public Component {
 public:
  ConfigurableJoint() = default;
  ~ConfigurableJoint() override;
  const char* TypeName() const override { return "ConfigurableJoint"; }

  Rigidbody* ConnectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody* body);
  // In this object's local space.
  const glm::vec3& Anchor() const { return anchor_; }
  void SetAnchor(const glm::vec3& a);
  const glm::vec3& Axis() const { return axis_; }
  const glm::vec3& SecondaryAxis() const { return secondaryAxis_; }
  void SetAxes(const glm::vec3& axis, const glm::vec3& secondaryAxis);

  // Angular motion per joint axis: twist, swing 1, swing 2.
  JointMotion angularXMotion = JointMotion::Limited;
  JointMotion angularYMotion = JointMotion::Limited;
  JointMotion angularZMotion = JointMotion::Limited;
  float lowTwistLimit = -20.0f;  // degrees
  float highTwistLimit = 70.0f;
  float swing1Limit = 30.0f;
  float swing2Limit = 30.0f;
  // Whether the two joined bodies collide with each other.
  bool enableCollision = false;

  JointProjectionMode projectionMode = JointProjectionMode::None;
  float projectionDistance = 0.1f;
  float projectionAngle = 30.0f;  // degrees

  // Applies changed limits or motions to a joint already in the world.
  void ApplyLimits();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorldAccess;
  void Changed();
  Ref<Rigidbody> connectedBody_;
  glm::vec3 anchor_{0.0f};
  glm::vec3 axis_{1, 0, 0};
  glm::vec3 secondaryAxis_{0, 1, 0};
  PhysicsDetail::JointRec* rec_ = nullptr;
};

}  // namespace Engine
