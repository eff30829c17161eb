#pragma once
// Internal: the Bullet world behind the physics components. Nothing here is
// promised to other modules; include Physics.h instead.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Handle.h"
#include "engine/physics/CapsuleBoxAlgorithm.h"
#include "engine/physics/Physics.h"

namespace Engine {

namespace PhysicsDetail {

// btCollisionObject user index: what the user pointer points at.
enum RecKind : int { kColliderRec = 1, kBodyRec = 2 };

struct BodyRec;
class GrowingSweep;

struct ColliderRec {
  Collider* owner = nullptr;
  uint64_t serial = 0;
  bool enabled = false;  // OnEnable seen and no OnDisable since
  bool dirty = true;     // shape or attachment to rebuild
  std::unique_ptr<btCollisionShape> shape;
  glm::vec3 shapeScale{1.0f};  // the lossy scale the shape was built for
  // Standalone (static, moved-static or trigger): its own collision object.
  std::unique_ptr<btCollisionObject> object;
  int group = 0;
  bool kinematic = false;  // moved once: kinematic from then on
  glm::mat4 lastWorld{0.0f};
  uint32_t lastMoves = 0;  // its Transform's MoveCount when lastWorld was read
  // Part of a body's compound shape.
  BodyRec* body = nullptr;
  int child = -1;
};

struct BodyRec {
  Rigidbody* owner = nullptr;
  uint64_t serial = 0;
  bool dirty = true;  // compound to rebuild
  bool inWorld = false;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderRec*> children;  // compound child i is children[i]
  btTransform principal = btTransform::getIdentity();  // body frame in the object's unscaled frame
  btVector3 inertiaPerMass{0.1f, 0.1f, 0.1f};
  glm::vec3 lastPos{0.0f};  // pose last written to or read from the Transform
  glm::quat lastRot{1, 0, 0, 0};
  int depth = 0;
  // Place in the last step's write order, valid while orderPass is the world's.
  size_t order = 0;
  uint64_t orderPass = 0;
};

struct JointRec {
  ConfigurableJoint* owner = nullptr;
  bool enabled = false;
  bool dirty = true;
  std::unique_ptr<btConeTwistConstraint> constraint;
  btTransform frameA = btTransform::getIdentity();  // in Bullet's body frames, before the twist centre
  btTransform frameB = btTransform::getIdentity();
  BodyRec* own = nullptr;        // the joint's own body (Bullet's body B)
  BodyRec* connected = nullptr;  // null: fixed to the world (Bullet's body A)
  // Joint frames, each in its object's unscaled frame (the connected one in
  // world space when there is no connected body); fixed at first creation.
  bool framesSet = false;
  btTransform ownFrame = btTransform::getIdentity();
  btTransform connectedFrame = btTransform::getIdentity();
  Ref<Rigidbody> connectedAtCreation;
};

// Bullet's solver sizes its arrays of joint rows each step to the rows the
// joints ask for, which grow as their limits engage. Room for the most they
// can ask for is made when joints are added (World::Rebuild), so a limit
// engaging in the middle of play does not reach the heap.
class JointSolver : public btSequentialImpulseConstraintSolver {
 public:
  void ReserveJointRows(int rows) {
    m_tmpSolverNonContactConstraintPool.reserve(rows);
    m_orderNonContactConstraintPool.reserve(rows);
  }

 protected:
  // Each iteration Bullet also walks the joints for the ones that solve
  // themselves outside the rows (an older way some joint types can be set
  // to), finding both bodies of every joint on the way. Cone-twist joints
  // always solve as rows, so a group of only those skips the walk.
  btScalar solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                             int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                             const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
};

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

class World {
 public:
  static World& Get();
  World();
  ~World();

  // Components call these.
  ColliderRec* EnableCollider(Collider* c);
  void DisableCollider(Collider* c);
  void DestroyCollider(Collider* c);
  void ColliderChanged(Collider* c);
  BodyRec* EnableBody(Rigidbody* rb);
  void DisableBody(Rigidbody* rb);
  void DestroyBody(Rigidbody* rb);
  // Mass, drag, gravity, constraints apply at once; a kinematic switch also
  // takes the Transform's pose and stops the body.
  void BodyChanged(Rigidbody* rb, bool kinematicSwitch);
  void ApplyBodySettings(BodyRec& b);
  void EnableJoint(ConfigurableJoint* j);
  void DisableJoint(ConfigurableJoint* j);
  void DestroyJointRec(ConfigurableJoint* j);
  // Rebuilt before the next step; framesToo takes a new rest pose.
  void JointChanged(ConfigurableJoint* j, bool framesToo);
  void ApplyJointLimits(JointRec& j);
  void SetGravity(const glm::vec3& g);

  // Builds what changed since the last step (before steps and queries).
  void Rebuild();
  bool Pending() const { return dirty_; }
  void SyncFromTransforms();
  void Step(float dt);

  btDiscreteDynamicsWorld& Bullet() { return *world_; }
  const std::vector<ColliderRec*>& Colliders() const { return colliders_; }
  const std::vector<BodyRec*>& Bodies() const { return bodies_; }
  // The collider a ray or contact reached: the object itself, or the
  // compound child for bodies.
  static Collider* ColliderOf(const btCollisionObject* o, int child);

  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  uint32_t layerMatrix[32];
  // Every pair of layers collides (the matrix is all ones, as it starts):
  // the narrow phase then looks up no object's layer.
  bool allLayersCollide = true;
  void SetLayersCollide(int a, int b, bool collide);
  uint64_t steps = 0;
  float lastStep = 0.0f;
  size_t triggerPairs = 0;
  bool LayersCollide(int a, int b) const {
    return a < 0 || a > 31 || b < 0 || b > 31 || ((layerMatrix[a] >> b) & 1u);
  }

 private:
  struct Pair {
    uint64_t sa, sb;  // serials, sa < sb
    Ref<Collider> a, b;
    bool operator<(const Pair& o) const { return sa != o.sa ? sa < o.sa : sb < o.sb; }
    bool operator==(const Pair& o) const { return sa == o.sa && sb == o.sb; }
  };
  enum class Call { Enter, Stay, Exit };
  struct Event {
    Call call;
    Ref<Collider> a, b;
  };

  void AddStandalone(ColliderRec& c);
  bool HasRoomFor(bool body);
  void RemoveStandalone(ColliderRec& c);
  void RebuildBody(BodyRec& b);
  void AddBodyToWorld(BodyRec& b);
  void RemoveBodyFromWorld(BodyRec& b, bool keepJoints);
  void CreateJoint(JointRec& j);
  void DestroyJoint(JointRec& j);
  void DestroyJointsOf(BodyRec& b);
  void ProjectJoints();
  void WriteBodies();
  void GatherTriggerPairs();
  void DispatchTriggers();
  void Deliver(Collider* self, Collider* other, Call call);
  BodyRec* FindBody(Collider* c) const;
  std::unique_ptr<btCollisionShape> MakeShape(const Collider& c, const glm::vec3& scale) const;
  glm::mat4 WorldMatrix(const Collider& c) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  CapsuleBoxAlgorithms capsuleBox_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<GrowingSweep> broadphase_;
  std::unique_ptr<JointSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  std::vector<std::unique_ptr<ColliderRec>> colliderStore_;
  std::vector<ColliderRec*> colliders_;  // creation order
  std::vector<std::unique_ptr<BodyRec>> bodyStore_;
  std::vector<BodyRec*> bodies_;
  std::vector<BodyRec*> writeOrder_;
  uint64_t orderPass_ = 0;
  struct Projected {
    size_t order, index;  // the own body's write order, then the joint's place
    JointRec* joint;
    bool operator<(const Projected& o) const { return order != o.order ? order < o.order : index < o.index; }
  };
  std::vector<Projected> projected_;
  std::vector<std::unique_ptr<JointRec>> jointStore_;
  std::vector<JointRec*> joints_;
  bool dirty_ = true;
  bool fullReported_ = false;
  bool reattachAll_ = false;
  uint64_t nextSerial_ = 1;

  std::vector<Pair> pairs_, previous_;
  std::vector<Event> events_;
  std::vector<Ref<Component>> callScratch_;
};

}  // namespace PhysicsDetail

// The physics world reaches into the components' private state through this.
class PhysicsWorldAccess {
 public:
  static PhysicsDetail::ColliderRec*& Rec(Collider& c) { return c.rec_; }
  static PhysicsDetail::BodyRec*& Rec(Rigidbody& r) { return r.rec_; }
  static PhysicsDetail::JointRec*& Rec(ConfigurableJoint& j) { return j.rec_; }
};

}  // namespace Engine
