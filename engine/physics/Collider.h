#pragma once
// Colliders: a box, a sphere or a capsule on a scene object, on that object's
// layer. A collider joins the nearest enabled Rigidbody on its object or above
// it; without one it is static (and becomes kinematic once its object moves).
// Trigger colliders never push anything: they report overlaps through
// OnTriggerEnter / Stay / Exit on the components of both objects.
// The object's lossy scale applies to the shape and to the center.
#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace Engine {

class Rigidbody;
namespace PhysicsDetail {
struct ColliderRec;
}

enum class ColliderShape { Box, Sphere, Capsule };

class Collider : public Component {
 public:
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // In the object's local space, before scale.
  const glm::vec3& Center() const { return center_; }
  void SetCenter(const glm::vec3& c);
  // The enabled Rigidbody this collider moves with, or null when static.
  Rigidbody* AttachedRigidbody() const;
  virtual ColliderShape Shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  void Changed();  // the shape changed: rebuilt before the next step or query

 private:
  friend struct PhysicsDetail::ColliderRec;
  friend class PhysicsWorldAccess;
  bool isTrigger_ = false;
  glm::vec3 center_{0.0f};
  PhysicsDetail::ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  explicit BoxCollider(const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f));
  const char* TypeName() const override { return "BoxCollider"; }
  ColliderShape Shape() const override { return ColliderShape::Box; }
  const glm::vec3& Size() const { return size_; }  // full edge lengths
  void SetSize(const glm::vec3& s);

 private:
  glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
 public:
  SphereCollider() = default;
  explicit SphereCollider(float radius, const glm::vec3& center = glm::vec3(0.0f));
  const char* TypeName() const override { return "SphereCollider"; }
  ColliderShape Shape() const override { return ColliderShape::Sphere; }
  float Radius() const { return radius_; }
  void SetRadius(float r);

 private:
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() = default;
  // height is the full length, caps included; direction 0 = x, 1 = y, 2 = z.
  CapsuleCollider(float radius, float height, int direction = 1, const glm::vec3& center = glm::vec3(0.0f));
  const char* TypeName() const override { return "CapsuleCollider"; }
  ColliderShape Shape() const override { return ColliderShape::Capsule; }
  float Radius() const { return radius_; }
  void SetRadius(float r);
  float Height() const { return height_; }
  void SetHeight(float h);
  int Direction() const { return direction_; }
  void SetDirection(int axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace Engine
