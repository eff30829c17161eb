// Rigidbody, colliders and joints: their settings, handed to the world.
#include <algorithm>

#include "engine/physics/World.h"

namespace Engine {

using PhysicsDetail::ToBt;
using PhysicsDetail::ToGlm;
using PhysicsDetail::World;

// ---- Collider ---------------------------------------------------------------

Collider::~Collider() {
  // OnDestroy makes the same call without a test; here rec_ decides, so a collider that never got
  // a record, or has lost it, leaves the world alone.
  if (rec_) World::Get().DestroyCollider(this);
}

void Collider::SetIsTrigger(bool trigger) {
  // Setting the value it already has marks no change; SetCenter makes no such comparison, so each
  // call there counts as one.
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  Changed();
}

void Collider::SetCenter(const glm::vec3& c) {
  center_ = c;
  Changed();
}

void Collider::Changed() {
  // Without a record the new setting just stays in its field. The constructors below rely on this:
  // they call SetCenter while rec_ is still null.
  if (rec_) World::Get().ColliderChanged(this);
}

Rigidbody* Collider::AttachedRigidbody() const {
  // The walk begins at the collider's own object, so a Rigidbody there is found before one on a
  // parent.
  for (const Transform* t = &GetTransform(); t; t = t->Parent())
    if (auto* rb = t->GetGameObject()->GetComponent<Rigidbody>()) return rb->IsActiveAndEnabled() ? rb : nullptr;
  return nullptr;
}

void Collider::OnEnable() { World::Get().EnableCollider(this); }
void Collider::OnDisable() { World::Get().DisableCollider(this); }
void Collider::OnDestroy() { World::Get().DestroyCollider(this); }

BoxCollider::BoxCollider(const glm::vec3& size, const glm::vec3& center) : size_(size) { SetCenter(center); }
void BoxCollider::SetSize(const glm::vec3& s) {
  size_ = s;
  Changed();
}

SphereCollider::SphereCollider(float radius, const glm::vec3& center) : radius_(radius) { SetCenter(center); }
void SphereCollider::SetRadius(float r) {
  radius_ = r;
  Changed();
}

// A direction outside 0 to 2 is clamped, not refused: 5 becomes 2 (z) and -1 becomes 0 (x).
// SetDirection does the same.
CapsuleCollider::CapsuleCollider(float radius, float height, int direction, const glm::vec3& center)
    : radius_(radius), height_(height), direction_(std::clamp(direction, 0, 2)) {
  SetCenter(center);
}
void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  Changed();
}
void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  Changed();
}
void CapsuleCollider::SetDirection(int axis) {
  direction_ = std::clamp(axis, 0, 2);
  Changed();
}

// ---- Rigidbody --------------------------------------------------------------

Rigidbody::~Rigidbody() {
  if (rec_) World::Get().DestroyBody(this);
}

void Rigidbody::OnEnable() { World::Get().EnableBody(this); }
void Rigidbody::OnDisable() { World::Get().DisableBody(this); }
void Rigidbody::OnDestroy() { World::Get().DestroyBody(this); }

void Rigidbody::SetMass(float m) {
  // Zero and negative masses become 1e-6, because Bullet takes a mass of zero to mean a body that
  // cannot move.
  mass_ = std::max(m, 1e-6f);
  if (rec_) World::Get().BodyChanged(this, false);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (kinematic == isKinematic_) return;
  isKinematic_ = kinematic;
  // Of the body's setters this one alone passes true.
  if (rec_) World::Get().BodyChanged(this, true);
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity_ = on;
  if (rec_) World::Get().BodyChanged(this, false);
}

void Rigidbody::SetDrag(float d) {
  drag_ = std::max(d, 0.0f);
  if (rec_) World::Get().BodyChanged(this, false);
}

void Rigidbody::SetAngularDrag(float d) {
  angularDrag_ = std::max(d, 0.0f);
  if (rec_) World::Get().BodyChanged(this, false);
}

void Rigidbody::SetConstraints(uint32_t freezeFlags) {
  constraints_ = freezeFlags;
  if (rec_) World::Get().BodyChanged(this, false);
}

glm::vec3 Rigidbody::Velocity() const { return rec_ ? ToGlm(rec_->body->getLinearVelocity()) : glm::vec3(0.0f); }

void Rigidbody::SetVelocity(const glm::vec3& v) {
  // Nothing is stored for later: a velocity given while there is no record, or while the body is
  // kinematic, is lost.
  if (!rec_ || isKinematic_) return;
  // The factor works per world axis: with (1, 0, 1), a velocity of (2, 3, 4) is set as (2, 0, 4).
  rec_->body->setLinearVelocity(ToBt(v) * rec_->body->getLinearFactor());
  // A zero velocity does not wake a sleeping body.
  if (glm::dot(v, v) > 0.0f) rec_->body->activate(true);
}

glm::vec3 Rigidbody::AngularVelocity() const {
  return rec_ ? ToGlm(rec_->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  if (!rec_ || isKinematic_) return;
  rec_->body->setAngularVelocity(ToBt(w) * rec_->body->getAngularFactor());
  if (glm::dot(w, w) > 0.0f) rec_->body->activate(true);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (!rec_ || isKinematic_) return;
  World::Get().Rebuild();  // colliders added since the last step set the mass distribution
  btRigidBody& b = *rec_->body;
  const btVector3 f = ToBt(force);
  // Forces add up in Bullet until the step integrates them; impulses change the velocity at once.
  // Bullet divides both by the mass, so the mass-free modes multiply by it first. With mass 4 and
  // f = 3, Impulse adds 0.75 to the velocity, while VelocityChange applies 12 and adds 3.
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    case ForceMode::Acceleration: b.applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: b.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b.applyCentralImpulse(f * mass_); break;
  }
  b.activate(true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
  if (!rec_ || isKinematic_) return;
  World::Get().Rebuild();  // colliders added since the last step set the mass distribution
  btRigidBody& b = *rec_->body;
  // Bullet wants the lever arm from the center of mass, which Rebuild may move, so this must come
  // after it. With the center at x = 0.5 and the position at x = 2, the arm is 1.5, and a force of
  // 10 along y gives a torque of 15 about z.
  const btVector3 rel = ToBt(position) - b.getCenterOfMassPosition();
  const btVector3 f = ToBt(force);
  // The mass scaling frees only the linear part from the mass; the turn still depends on the
  // inertia.
  switch (mode) {
    case ForceMode::Force: b.applyForce(f, rel); break;
    case ForceMode::Acceleration: b.applyForce(f * mass_, rel); break;
    case ForceMode::Impulse: b.applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: b.applyImpulse(f * mass_, rel); break;
  }
  b.activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!rec_ || isKinematic_) return;
  World::Get().Rebuild();  // colliders added since the last step set the mass distribution
  btRigidBody& b = *rec_->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b.applyTorque(t); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    // Mass-free modes scale by the inertia, so the change is in angular velocity.
    case ForceMode::Acceleration: b.applyTorque(b.getInvInertiaTensorWorld().inverse() * t); break;
    // Inverting the inverse tensor gives back the inertia, which Bullet then cancels: with inertia
    // 5 about an axis and t = 2, the impulse is 10 and the angular velocity changes by 2.
    case ForceMode::VelocityChange: b.applyTorqueImpulse(b.getInvInertiaTensorWorld().inverse() * t); break;
  }
  b.activate(true);
}

glm::vec3 Rigidbody::Position() const {
  if (!rec_) return GetTransform().Position();
  // Bullet's transform sits at the center of mass and equals the object's pose times principal, so
  // the inverse on the right recovers the object's pose. Without rotation, a body at y = 5 whose
  // principal is offset by y = 1 gives an object at y = 4.
  return ToGlm((rec_->body->getCenterOfMassTransform() * rec_->principal.inverse()).getOrigin());
}

glm::quat Rigidbody::Rotation() const {
  if (!rec_) return GetTransform().Rotation();
  // Normalized because the quaternion is extracted from a product of float matrices and may be
  // slightly off unit length.
  return glm::normalize(ToGlm((rec_->body->getCenterOfMassTransform() * rec_->principal.inverse()).getRotation()));
}

glm::vec3 Rigidbody::WorldCenterOfMass() const {
  return rec_ ? ToGlm(rec_->body->getCenterOfMassPosition()) : GetTransform().Position();
}

void Rigidbody::Sleep() {
  if (!rec_ || isKinematic_) return;
  // Both velocities are cleared first, or the body would resume its old motion when woken.
  rec_->body->setLinearVelocity(btVector3(0, 0, 0));
  rec_->body->setAngularVelocity(btVector3(0, 0, 0));
  // Bullet ignores this request if the body's state is DISABLE_DEACTIVATION or DISABLE_SIMULATION.
  rec_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (rec_ && !isKinematic_) rec_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  // A body without a record and a kinematic one both report false, whatever Bullet's state.
  return rec_ && !isKinematic_ && rec_->body->getActivationState() == ISLAND_SLEEPING;
}

// ---- ConfigurableJoint ------------------------------------------------------

ConfigurableJoint::~ConfigurableJoint() {
  if (rec_) World::Get().DestroyJointRec(this);
}

void ConfigurableJoint::OnEnable() { World::Get().EnableJoint(this); }
void ConfigurableJoint::OnDisable() { World::Get().DisableJoint(this); }
void ConfigurableJoint::OnDestroy() { World::Get().DestroyJointRec(this); }

void ConfigurableJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  Changed();
}

void ConfigurableJoint::SetAnchor(const glm::vec3& a) {
  anchor_ = a;
  Changed();
}

void ConfigurableJoint::SetAxes(const glm::vec3& axis, const glm::vec3& secondaryAxis) {
  // Both axes are stored before the one Changed call, so the world never sees a new axis paired
  // with an old secondary one.
  axis_ = axis;
  secondaryAxis_ = secondaryAxis;
  Changed();
}

void ConfigurableJoint::Changed() {
  if (rec_) World::Get().JointChanged(this, true);
}

void ConfigurableJoint::ApplyLimits() {
  // Limits go straight to the live record without passing through JointChanged; with no record,
  // nothing is done here.
  if (rec_) World::Get().ApplyJointLimits(*rec_);
}

}  // namespace Engine
