// The Bullet world behind the physics components.
//
//   Set-up and reset   one world per process, rebuilt by Statics::ResetAll
//   Pair filter        layer matrix, applied on every step's narrow phase
//   Colliders          standalone objects (static, moved, triggers)
//   Bodies             one btRigidBody per Rigidbody, its colliders as a compound
//   Joints             cone-twist constraints with twist and swing limits, projection
//   The step           sync in, step, project, write out, triggers
#include "engine/physics/World.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletPools.h"
#include "engine/physics/GrowingSweep.h"

namespace Engine::PhysicsDetail {

namespace {

// Broadphase groups. Static colliders never pair with static or kinematic
// ones, so a level's walls cost nothing until something moves among them.
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupTrigger = btBroadphaseProxy::SensorTrigger;
constexpr int kAll = btBroadphaseProxy::AllFilter;
constexpr float kWorldExtent = 1000.0f;
// The broadphase starts with room for a board's colliders and doubles when
// one needs more, up to kMaxHandles.
constexpr unsigned short kFirstHandles = 512;
constexpr unsigned short kMaxHandles = 16000;
// The broadphase's places kept for bodies (ragdoll parts and the like): a
// board full of static colliders still leaves the characters theirs.
constexpr int kBodyReserve = 256;

int MaskOf(int group) {
  switch (group) {
    case kGroupStatic:
    case kGroupKinematic: return kAll ^ kGroupStatic ^ kGroupKinematic;
    default: return kAll;
  }
}

World* g_world = nullptr;

// Each step Bullet predicts every awake body's next pose to find those moving
// fast enough for a swept test, and sweeps them. No body here asks for one
// (none has a motion threshold), so while that holds the step keeps only what
// the prediction pass does besides: the hit fractions reset, the last step's
// swept contacts given back.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void createPredictiveContacts(btScalar timeStep) override {
    if (getDispatchInfo().m_useContinuous)
      for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0.0f) {
          btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
          return;
        }
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
  }
};

int LayerOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kColliderRec)
    return static_cast<ColliderRec*>(o->getUserPointer())->owner->GetGameObject()->Layer();
  if (o->getUserIndex() == kBodyRec)
    return static_cast<BodyRec*>(o->getUserPointer())->owner->GetGameObject()->Layer();
  return 0;
}

// The layer matrix decides on every step, so a layer changed at run time
// takes effect at once; a pair it refuses keeps no stale contacts.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const World& world = World::Get();
  if (!world.allLayersCollide && !world.LayersCollide(LayerOf(a), LayerOf(b))) {
    if (pair.m_algorithm) {
      static btManifoldArray manifolds = [] {
        btManifoldArray m;
        m.reserve(16);
        return m;
      }();
      manifolds.resize(0);
      pair.m_algorithm->getAllContactManifolds(manifolds);
      for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

glm::vec3 Abs(const glm::vec3& v) { return glm::abs(v); }

btTransform PoseOf(const Transform& t) { return btTransform(ToBt(t.Rotation()), ToBt(t.Position())); }

float Volume(const btCollisionShape& s) {
  switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
      return 8.0f * h.x() * h.y() * h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const float r = static_cast<const btSphereShape&>(s).getRadius();
      return 4.18879f * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(s);
      const float r = c.getRadius(), h = 2.0f * c.getHalfHeight();
      return 3.14159265f * r * r * h + 4.18879f * r * r * r;
    }
    default: return 0.0f;
  }
}

int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.Parent(); p; p = p->Parent()) ++d;
  return d;
}

template <class T>
void EraseValue(std::vector<T>& v, const T& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

btScalar JointSolver::solveGroupCacheFriendlyIterations(btCollisionObject** bodies, int numBodies,
                                                        btPersistentManifold** manifolds, int numManifolds,
                                                        btTypedConstraint** constraints, int numConstraints,
                                                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
  const bool rowsOnly = std::all_of(constraints, constraints + numConstraints, [](const btTypedConstraint* c) {
    return c->getConstraintType() == CONETWIST_CONSTRAINT_TYPE;
  });
  return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyIterations(
      bodies, numBodies, manifolds, numManifolds, constraints, rowsOnly ? 0 : numConstraints, info, debugDrawer);
}

// ---- Set-up and reset -------------------------------------------------------

World& World::Get() {
  // Never freed at exit: components of static scenes may still unregister.
  if (!g_world) g_world = new World();
  return *g_world;
}

World::World() {
  BulletPools::Install();
  // A board's contacts are tens at a time: small pools of manifolds and
  // algorithms instead of the 4096-entry defaults (3.6 MB of the game's
  // memory, and their making a tenth of the start). Beyond them Bullet asks
  // its allocator, whose pools (BulletPools) keep what it frees, so a
  // crowded moment costs the heap once and never again.
  btDefaultCollisionConstructionInfo poolSizes;
  poolSizes.m_defaultMaxPersistentManifoldPoolSize = 128;
  poolSizes.m_defaultMaxCollisionAlgorithmPoolSize = 128;
  config_ = std::make_unique<btDefaultCollisionConfiguration>(poolSizes);
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  dispatcher_->setNearCallback(NearCallback);
  // Ragdoll limbs on the board are mostly capsules on boxes.
  capsuleBox_.Register(*dispatcher_);
  // Sweep and prune over a fixed box: its handles are made as colliders
  // arrive, never as bodies move (a tree broadphase re-links nodes as they
  // move), so play does not allocate.
  broadphase_ = std::make_unique<GrowingSweep>(btVector3(-kWorldExtent, -kWorldExtent, -kWorldExtent),
                                               btVector3(kWorldExtent, kWorldExtent, kWorldExtent), kFirstHandles);
  solver_ = std::make_unique<JointSolver>();
  world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(ToBt(gravity));
  // Moved static colliders update their bounds themselves.
  world_->setForceUpdateAllAabbs(false);
  std::fill(std::begin(layerMatrix), std::end(layerMatrix), 0xffffffffu);
  pairs_.reserve(256);
  previous_.reserve(256);
  events_.reserve(512);
  writeOrder_.reserve(256);
  projected_.reserve(256);
}

World::~World() {
  for (auto& j : jointStore_) {
    if (j->constraint) world_->removeConstraint(j->constraint.get());
    PhysicsWorldAccess::Rec(*j->owner) = nullptr;
  }
  for (auto& b : bodyStore_) {
    if (b->inWorld) world_->removeRigidBody(b->body.get());
    PhysicsWorldAccess::Rec(*b->owner) = nullptr;
  }
  for (auto& c : colliderStore_) {
    if (c->object) world_->removeCollisionObject(c->object.get());
    PhysicsWorldAccess::Rec(*c->owner) = nullptr;
  }
}

namespace {
// Scenes are gone by the time this runs (Runtime::Reset comes first); a
// fresh world also makes every test step the same way.
const StaticReset resetWorld([] {
  delete g_world;
  g_world = nullptr;
});
const int stepHook = Runtime::AddHook(Phase::PhysicsStep, [] { World::Get().Step(Time::FixedDeltaTime()); });
// What a frame added (a level's bodies and colliders, made in Awake and Start)
// is built at the end of that frame rather than at the next step, so the cost
// falls in the frame that made it and not in the first frame of play.
const int settleHook = Runtime::AddHook(Phase::Render, [] {
  if (g_world) g_world->Rebuild();
});
}  // namespace

Collider* World::ColliderOf(const btCollisionObject* o, int child) {
  if (!o) return nullptr;
  if (o->getUserIndex() == kColliderRec) return static_cast<ColliderRec*>(o->getUserPointer())->owner;
  if (o->getUserIndex() == kBodyRec) {
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (child < 0) child = 0;
    if (static_cast<size_t>(child) < b->children.size()) return b->children[static_cast<size_t>(child)]->owner;
  }
  return nullptr;
}

// ---- Colliders --------------------------------------------------------------

ColliderRec* World::EnableCollider(Collider* c) {
  ColliderRec*& rec = PhysicsWorldAccess::Rec(*c);
  if (!rec) {
    colliderStore_.push_back(std::make_unique<ColliderRec>());
    rec = colliderStore_.back().get();
    rec->owner = c;
    rec->serial = nextSerial_++;
    colliders_.push_back(rec);
  }
  rec->enabled = true;
  rec->dirty = true;
  dirty_ = true;
  return rec;
}

void World::DisableCollider(Collider* c) {
  ColliderRec* rec = PhysicsWorldAccess::Rec(*c);
  if (!rec) return;
  rec->enabled = false;
  RemoveStandalone(*rec);
  if (BodyRec* b = rec->body) {
    EraseValue(b->children, rec);
    rec->body = nullptr;
    rec->child = -1;
    rec->shape.reset();
    // Rebuilt now, so ray casts never map a hit to a stale child.
    RebuildBody(*b);
  }
}

void World::DestroyCollider(Collider* c) {
  ColliderRec* rec = PhysicsWorldAccess::Rec(*c);
  if (!rec) return;
  DisableCollider(c);
  // The other side of every overlap hears of it now; this side is going.
  for (size_t i = 0; i < previous_.size();) {
    Pair& p = previous_[i];
    if (p.a.Get() == c || p.b.Get() == c) {
      Collider* other = p.a.Get() == c ? p.b.Get() : p.a.Get();
      previous_.erase(previous_.begin() + static_cast<std::ptrdiff_t>(i));
      if (other) Deliver(other, c, Call::Exit);
      i = 0;  // a handler may have changed the list
      continue;
    }
    ++i;
  }
  EraseValue(colliders_, rec);
  std::erase_if(colliderStore_, [rec](const std::unique_ptr<ColliderRec>& r) { return r.get() == rec; });
  PhysicsWorldAccess::Rec(*c) = nullptr;
}

void World::ColliderChanged(Collider* c) {
  if (ColliderRec* rec = PhysicsWorldAccess::Rec(*c)) {
    rec->dirty = true;
    dirty_ = true;
  }
}

std::unique_ptr<btCollisionShape> World::MakeShape(const Collider& c, const glm::vec3& scale) const {
  const glm::vec3 s = Abs(scale);
  constexpr float kTiny = 1e-4f;
  switch (c.Shape()) {
    case ColliderShape::Box: {
      const glm::vec3 half = glm::max(static_cast<const BoxCollider&>(c).Size() * 0.5f * s, glm::vec3(kTiny));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
      return box;
    }
    case ColliderShape::Sphere: {
      const float r = static_cast<const SphereCollider&>(c).Radius() * std::max({s.x, s.y, s.z});
      return std::make_unique<btSphereShape>(std::max(r, kTiny));
    }
    case ColliderShape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const int d = std::clamp(cap.Direction(), 0, 2);
      const float rs = std::max(s[(d + 1) % 3], s[(d + 2) % 3]);
      const float r = std::max(cap.Radius() * rs, kTiny);
      const float cylinder = std::max(0.0f, cap.Height() * s[d] - 2.0f * r);
      if (d == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (d == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
  }
  return nullptr;
}

glm::mat4 World::WorldMatrix(const Collider& c) const { return c.GetTransform().LocalToWorld(); }

void World::AddStandalone(ColliderRec& c) {
  const Transform& t = c.owner->GetTransform();
  c.shapeScale = t.LossyScale();
  c.shape = MakeShape(*c.owner, c.shapeScale);
  c.lastWorld = WorldMatrix(*c.owner);
  c.lastMoves = t.MoveCount();
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(c.shape.get());
  const glm::quat rot = t.Rotation();
  obj->setWorldTransform(btTransform(ToBt(rot), ToBt(t.Position() + rot * (c.owner->Center() * c.shapeScale))));
  obj->setUserPointer(&c);
  obj->setUserIndex(kColliderRec);
  if (c.owner->IsTrigger()) {
    obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    obj->forceActivationState(DISABLE_DEACTIVATION);
    c.group = kGroupTrigger;
  } else if (c.kinematic) {
    obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    obj->forceActivationState(DISABLE_DEACTIVATION);
    c.group = kGroupKinematic;
  } else {
    obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    obj->forceActivationState(ISLAND_SLEEPING);
    c.group = kGroupStatic;
  }
  if (!HasRoomFor(false)) return;
  world_->addCollisionObject(obj.get(), c.group, MaskOf(c.group));
  c.object = std::move(obj);
}

// The sweep-and-prune broadphase grows to kMaxHandles objects and writes
// past its arrays beyond what it holds, so what would not fit stays out of
// the world (a collider then touches nothing, a body does not move),
// reported once.
bool World::HasRoomFor(bool body) {
  const int limit = body ? kMaxHandles : kMaxHandles - kBodyReserve;
  const int count = world_->getNumCollisionObjects();
  if (count < limit) {
    if (count >= broadphase_->Capacity())
      broadphase_->Grow(static_cast<unsigned short>(std::min(2 * broadphase_->Capacity(), int{kMaxHandles})),
                        world_->getCollisionObjectArray());
    fullReported_ = false;
    return true;
  }
  if (!fullReported_)
    Log::Error("physics: the world holds " + std::to_string(world_->getNumCollisionObjects()) +
               " colliders, as many as it can; further " + (body ? "bodies" : "static colliders") +
               " are left out of it");
  fullReported_ = true;
  return false;
}

void World::RemoveStandalone(ColliderRec& c) {
  if (!c.object) return;
  world_->removeCollisionObject(c.object.get());
  c.object.reset();
  c.shape.reset();
}

BodyRec* World::FindBody(Collider* c) const {
  for (const Transform* t = &c->GetTransform(); t; t = t->Parent())
    if (auto* rb = t->GetGameObject()->GetComponent<Rigidbody>()) {
      BodyRec* b = PhysicsWorldAccess::Rec(*rb);
      if (b && b->inWorld && rb->IsActiveAndEnabled()) return b;
      return nullptr;
    }
  return nullptr;
}

// ---- Bodies -----------------------------------------------------------------

BodyRec* World::EnableBody(Rigidbody* rb) {
  BodyRec*& rec = PhysicsWorldAccess::Rec(*rb);
  if (!rec) {
    bodyStore_.push_back(std::make_unique<BodyRec>());
    rec = bodyStore_.back().get();
    rec->owner = rb;
    rec->serial = nextSerial_++;
    rec->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb->Mass(), nullptr, rec->compound.get());
    rec->body = std::make_unique<btRigidBody>(info);
    rec->body->setUserPointer(rec);
    rec->body->setUserIndex(kBodyRec);
    bodies_.push_back(rec);
  }
  rec->dirty = true;
  reattachAll_ = true;
  dirty_ = true;
  // In the world at once (with whatever colliders it has now), so velocities
  // and forces set right after AddComponent take.
  RebuildBody(*rec);
  return rec;
}

void World::DisableBody(Rigidbody* rb) {
  BodyRec* rec = PhysicsWorldAccess::Rec(*rb);
  if (!rec) return;
  RemoveBodyFromWorld(*rec, false);
  for (ColliderRec* c : rec->children) {
    c->body = nullptr;
    c->child = -1;
    c->shape.reset();
    c->dirty = true;
  }
  rec->children.clear();
  rec->compound = std::make_unique<btCompoundShape>();
  rec->body->setCollisionShape(rec->compound.get());
  reattachAll_ = true;
  dirty_ = true;
}

void World::DestroyBody(Rigidbody* rb) {
  BodyRec* rec = PhysicsWorldAccess::Rec(*rb);
  if (!rec) return;
  DisableBody(rb);
  for (JointRec* j : joints_) {
    if (j->own == rec) j->own = nullptr;
    if (j->connected == rec) j->connected = nullptr;
  }
  EraseValue(bodies_, rec);
  std::erase_if(bodyStore_, [rec](const std::unique_ptr<BodyRec>& r) { return r.get() == rec; });
  PhysicsWorldAccess::Rec(*rb) = nullptr;
}

void World::AddBodyToWorld(BodyRec& b) {
  if (b.inWorld || !HasRoomFor(true)) return;
  const int group = b.owner->IsKinematic() ? kGroupKinematic : kGroupDynamic;
  world_->addRigidBody(b.body.get(), group, MaskOf(group));
  b.inWorld = true;
}

void World::RemoveBodyFromWorld(BodyRec& b, bool keepJoints) {
  if (!b.inWorld) return;
  if (!keepJoints) DestroyJointsOf(b);
  world_->removeRigidBody(b.body.get());
  b.inWorld = false;
}

void World::ApplyBodySettings(BodyRec& b) {
  const Rigidbody& rb = *b.owner;
  btRigidBody& body = *b.body;
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (rb.IsKinematic()) {
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    const float m = std::max(rb.Mass(), 1e-6f);
    body.setMassProps(m, b.inertiaPerMass * m);
    body.setCollisionFlags(flags);
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0.0f);
  }
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(rb.UseGravity() ? ToBt(gravity) : btVector3(0, 0, 0));
  body.setDamping(1.0f - std::exp(-std::max(0.0f, rb.Drag())), 1.0f - std::exp(-std::max(0.0f, rb.AngularDrag())));
  const uint32_t f = rb.Constraints();
  body.setLinearFactor(btVector3(f & kFreezePositionX ? 0.0f : 1.0f, f & kFreezePositionY ? 0.0f : 1.0f,
                                 f & kFreezePositionZ ? 0.0f : 1.0f));
  body.setAngularFactor(btVector3(f & kFreezeRotationX ? 0.0f : 1.0f, f & kFreezeRotationY ? 0.0f : 1.0f,
                                  f & kFreezeRotationZ ? 0.0f : 1.0f));
  body.updateInertiaTensor();
}

void World::BodyChanged(Rigidbody* rb, bool kinematicSwitch) {
  BodyRec* b = PhysicsWorldAccess::Rec(*rb);
  if (!b) return;
  if (!kinematicSwitch) {
    ApplyBodySettings(*b);
    return;
  }
  const bool was = b->inWorld;
  RemoveBodyFromWorld(*b, true);
  // Either way the body starts from its Transform's pose, at rest.
  const Transform& t = rb->GetTransform();
  b->body->setCenterOfMassTransform(PoseOf(t) * b->principal);
  b->body->setLinearVelocity(btVector3(0, 0, 0));
  b->body->setAngularVelocity(btVector3(0, 0, 0));
  b->body->clearForces();
  b->lastPos = t.Position();
  b->lastRot = t.Rotation();
  ApplyBodySettings(*b);
  if (was) AddBodyToWorld(*b);
}

void World::RebuildBody(BodyRec& b) {
  RemoveBodyFromWorld(b, false);
  b.dirty = false;
  std::sort(b.children.begin(), b.children.end(),
            [](const ColliderRec* x, const ColliderRec* y) { return x->serial < y->serial; });
  const Transform& rt = b.owner->GetTransform();
  const btTransform objectPose = PoseOf(rt);
  const btTransform toObject = objectPose.inverse();
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
  std::vector<btScalar> masses;
  masses.reserve(b.children.size());
  float total = 0.0f;
  for (size_t i = 0; i < b.children.size(); ++i) {
    ColliderRec& c = *b.children[i];
    const Transform& t = c.owner->GetTransform();
    c.shapeScale = t.LossyScale();
    c.shape = MakeShape(*c.owner, c.shapeScale);
    c.child = static_cast<int>(i);
    const glm::quat rot = t.Rotation();
    const btTransform world(ToBt(rot), ToBt(t.Position() + rot * (c.owner->Center() * c.shapeScale)));
    compound->addChildShape(toObject * world, c.shape.get());
    masses.push_back(Volume(*c.shape));
    total += masses.back();
  }
  b.principal = btTransform::getIdentity();
  b.inertiaPerMass = btVector3(0.1f, 0.1f, 0.1f);
  if (!b.children.empty()) {
    for (auto& m : masses) m = total > 0.0f ? m / total : 1.0f / static_cast<float>(masses.size());
    btVector3 inertia;
    compound->calculatePrincipalAxisTransform(masses.data(), b.principal, inertia);
    const btTransform shift = b.principal.inverse();
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      compound->updateChildTransform(i, shift * compound->getChildTransform(i), false);
    compound->recalculateLocalAabb();
    b.inertiaPerMass = inertia.absolute();
    for (int k = 0; k < 3; ++k) b.inertiaPerMass[k] = std::max(b.inertiaPerMass[k], 1e-6f);
  }
  // A lone collider centred on the body needs no compound: Bullet then picks
  // the pair algorithms for the shape itself, which do not allocate per pair.
  btCollisionShape* shape = compound.get();
  if (compound->getNumChildShapes() == 1) {
    const btTransform& t = compound->getChildTransform(0);
    btQuaternion q;
    t.getBasis().getRotation(q);
    if (t.getOrigin().length2() < 1e-10f && std::abs(std::abs(q.w()) - 1.0f) < 1e-6f) shape = compound->getChildShape(0);
  }
  b.body->setCollisionShape(shape);
  b.compound = std::move(compound);
  b.body->setCenterOfMassTransform(objectPose * b.principal);
  b.lastPos = rt.Position();
  b.lastRot = rt.Rotation();
  ApplyBodySettings(b);
  if (b.owner->IsActiveAndEnabled()) AddBodyToWorld(b);
}

// ---- Joints -----------------------------------------------------------------

void World::EnableJoint(ConfigurableJoint* j) {
  JointRec*& rec = PhysicsWorldAccess::Rec(*j);
  if (!rec) {
    jointStore_.push_back(std::make_unique<JointRec>());
    rec = jointStore_.back().get();
    rec->owner = j;
    joints_.push_back(rec);
  }
  rec->enabled = true;
  rec->dirty = true;
  dirty_ = true;
}

void World::DisableJoint(ConfigurableJoint* j) {
  if (JointRec* rec = PhysicsWorldAccess::Rec(*j)) {
    rec->enabled = false;
    DestroyJoint(*rec);
  }
}

void World::DestroyJointRec(ConfigurableJoint* j) {
  JointRec* rec = PhysicsWorldAccess::Rec(*j);
  if (!rec) return;
  DestroyJoint(*rec);
  EraseValue(joints_, rec);
  std::erase_if(jointStore_, [rec](const std::unique_ptr<JointRec>& r) { return r.get() == rec; });
  PhysicsWorldAccess::Rec(*j) = nullptr;
}

void World::JointChanged(ConfigurableJoint* j, bool framesToo) {
  if (JointRec* rec = PhysicsWorldAccess::Rec(*j)) {
    if (framesToo) rec->framesSet = false;
    DestroyJoint(*rec);
  }
}

namespace {

constexpr float kRad = 3.14159265f / 180.0f;
constexpr float kFreeSpan = 3.0f;  // radians: as good as free without folding over

// The joint's limits in radians: twist [low, high] around the frame's x,
// swing spans around its y and z. Free axes get a span that never binds.
struct Limits {
  float twistLow, twistHigh, swingY, swingZ;
};

Limits LimitsOf(const ConfigurableJoint& cj) {
  auto span = [](JointMotion m, float deg) {
    return m == JointMotion::Locked ? 0.0f : m == JointMotion::Free ? kFreeSpan : std::min(std::abs(deg) * kRad, kFreeSpan);
  };
  Limits l{0, 0, span(cj.angularYMotion, cj.swing1Limit), span(cj.angularZMotion, cj.swing2Limit)};
  if (cj.angularXMotion == JointMotion::Limited) {
    l.twistLow = std::max(std::min(cj.lowTwistLimit, cj.highTwistLimit) * kRad, -kFreeSpan);
    l.twistHigh = std::min(std::max(cj.lowTwistLimit, cj.highTwistLimit) * kRad, kFreeSpan);
  } else if (cj.angularXMotion == JointMotion::Free) {
    l.twistLow = -kFreeSpan;
    l.twistHigh = kFreeSpan;
  }
  return l;
}

// Splits a relative rotation into a twist around x and the swing after it.
void SwingTwist(const btQuaternion& q, btQuaternion& swing, float& twist) {
  btQuaternion t(q.x(), 0, 0, q.w());
  if (t.length2() < 1e-12f) t = btQuaternion::getIdentity();
  t.normalize();
  twist = 2.0f * std::atan2(t.x(), t.w());
  if (twist > SIMD_PI) twist -= SIMD_2_PI;
  if (twist < -SIMD_PI) twist += SIMD_2_PI;
  swing = q * t.inverse();
}

}  // namespace

// Cone-twist limits are symmetric: an uneven twist range turns the connected
// frame to the middle of the range.
void World::ApplyJointLimits(JointRec& j) {
  if (!j.constraint) return;
  const Limits l = LimitsOf(*j.owner);
  const float centre = 0.5f * (l.twistLow + l.twistHigh), span = 0.5f * (l.twistHigh - l.twistLow);
  btTransform a = j.frameA;
  a.setBasis(a.getBasis() * btMatrix3x3(btQuaternion(btVector3(1, 0, 0), centre)));
  j.constraint->setFrames(a, j.frameB);
  // Bullet's first span is around z, the second around y.
  j.constraint->setLimit(l.swingZ, l.swingY, span);
}

void World::CreateJoint(JointRec& j) {
  ConfigurableJoint& cj = *j.owner;
  Rigidbody* ownRb = cj.GetComponent<Rigidbody>();
  BodyRec* own = ownRb ? PhysicsWorldAccess::Rec(*ownRb) : nullptr;
  Rigidbody* otherRb = cj.ConnectedBody();
  BodyRec* other = otherRb ? PhysicsWorldAccess::Rec(*otherRb) : nullptr;
  if (!own || !own->inWorld || (otherRb && (!other || !other->inWorld)) || own == other) return;
  j.dirty = false;
  if (!j.framesSet || j.connectedAtCreation.Get() != otherRb) {
    const Transform& t = cj.GetTransform();
    const btTransform ownPose = PoseOf(t);
    glm::vec3 x = glm::length(cj.Axis()) > 1e-6f ? glm::normalize(cj.Axis()) : glm::vec3(1, 0, 0);
    glm::vec3 y = cj.SecondaryAxis() - glm::dot(cj.SecondaryAxis(), x) * x;
    if (glm::length(y) < 1e-6f) y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1), y -= glm::dot(y, x) * x;
    y = glm::normalize(y);
    const glm::vec3 z = glm::cross(x, y);
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const btVector3 anchorWorld = ToBt(t.TransformPoint(cj.Anchor()));
    j.ownFrame = btTransform(basis, ownPose.inverse() * anchorWorld);
    const btTransform worldFrame = ownPose * j.ownFrame;
    j.connectedFrame = otherRb ? PoseOf(otherRb->GetTransform()).inverse() * worldFrame : worldFrame;
    j.connectedAtCreation = otherRb;
    j.framesSet = true;
  }
  j.own = own;
  j.connected = other;
  j.frameB = own->principal.inverse() * j.ownFrame;
  j.frameA = other ? other->principal.inverse() * j.connectedFrame : j.connectedFrame;
  btRigidBody& a = other ? *other->body : btTypedConstraint::getFixedBody();
  j.constraint = std::make_unique<btConeTwistConstraint>(a, *own->body, j.frameA, j.frameB);
  ApplyJointLimits(j);
  world_->addConstraint(j.constraint.get(), !cj.enableCollision);
}

void World::DestroyJoint(JointRec& j) {
  if (j.constraint) {
    world_->removeConstraint(j.constraint.get());
    j.constraint.reset();
  }
  j.dirty = true;
  dirty_ = true;
}

void World::DestroyJointsOf(BodyRec& b) {
  for (JointRec* j : joints_)
    if (j->constraint && (j->own == &b || j->connected == &b)) DestroyJoint(*j);
}

// After the solver: a limb that drifted too far from its joint, or turned too
// far past a limit, is put back, parents before children.
void World::ProjectJoints() {
  // The joints in the order a walk over the write order, and for each body
  // over every joint, meets them.
  projected_.clear();
  for (size_t i = 0; i < joints_.size(); ++i) {
    JointRec* j = joints_[i];
    BodyRec* b = j->own;
    if (!b || b->orderPass != orderPass_ || !j->constraint ||
        j->owner->projectionMode != JointProjectionMode::PositionAndRotation || b->owner->IsKinematic())
      continue;
    projected_.push_back({b->order, i, j});
  }
  std::sort(projected_.begin(), projected_.end());
  for (const Projected& p : projected_) {
    JointRec* j = p.joint;
    BodyRec* b = j->own;
    const btTransform fa = j->constraint->getRigidBodyA().getCenterOfMassTransform() * j->frameA;
    btTransform com = b->body->getCenterOfMassTransform();
    btTransform fb = com * j->frameB;
    bool changed = false;

    // Relative rotation of the own frame in the connected one, clamped into
    // the twist range and the swing ellipse.
    const btQuaternion rel = (fa.getRotation().inverse() * fb.getRotation()).normalized();
    btQuaternion swing;
    float twist;
    SwingTwist(rel, swing, twist);
    const Limits l = LimitsOf(*j->owner);
    const float twistClamped = std::clamp(twist, l.twistLow, l.twistHigh);
    float swingAngle = swing.getAngleShortestPath();
    btVector3 swingAxis = swingAngle > 1e-6f ? swing.getAxis() : btVector3(0, 1, 0);
    if (swing.w() < 0) swingAxis = -swingAxis;
    const float cy = swingAxis.y(), cz = swingAxis.z();
    const float ey = std::max(l.swingY, 1e-4f), ez = std::max(l.swingZ, 1e-4f);
    const float limit = 1.0f / std::sqrt(cy * cy / (ey * ey) + cz * cz / (ez * ez) + 1e-12f);
    const float swingClamped = std::min(swingAngle, limit);
    const float excess = std::max(std::abs(twist - twistClamped), swingAngle - swingClamped);
    if (excess > j->owner->projectionAngle * kRad) {
      const btQuaternion target = btQuaternion(swingAxis, swingClamped) * btQuaternion(btVector3(1, 0, 0), twistClamped);
      com.setRotation((fa.getRotation() * target * j->frameB.getRotation().inverse()).normalized());
      fb = com * j->frameB;
      changed = true;
    }
    const btVector3 err = fa.getOrigin() - fb.getOrigin();
    if (err.length() > j->owner->projectionDistance) {
      com.setOrigin(com.getOrigin() + err);
      changed = true;
    }
    if (changed) b->body->setCenterOfMassTransform(com);
  }
}

// ---- The step ---------------------------------------------------------------

void World::Rebuild() {
  if (!dirty_) return;
  dirty_ = false;
  if (reattachAll_) {
    reattachAll_ = false;
    for (ColliderRec* c : colliders_)
      if (c->enabled && !c->owner->IsTrigger() && FindBody(c->owner) != c->body) c->dirty = true;
  }
  for (size_t i = 0; i < colliders_.size(); ++i) {
    ColliderRec& c = *colliders_[i];
    if (!c.enabled || !c.dirty) continue;
    c.dirty = false;
    BodyRec* target = c.owner->IsTrigger() ? nullptr : FindBody(c.owner);
    if (BodyRec* old = c.body) {
      EraseValue(old->children, &c);
      old->dirty = true;
      c.body = nullptr;
      c.child = -1;
    }
    RemoveStandalone(c);
    if (target) {
      target->children.push_back(&c);
      c.body = target;
      target->dirty = true;
    } else {
      AddStandalone(c);
    }
  }
  for (BodyRec* b : bodies_)
    if (b->dirty && b->owner->IsActiveAndEnabled()) RebuildBody(*b);
  int jointRows = 0;
  for (JointRec* j : joints_) {
    if (j->enabled && !j->constraint) CreateJoint(*j);
    if (j->constraint) {
      btTypedConstraint::btConstraintInfo1 most;
      j->constraint->getInfo1NonVirtual(&most);  // the rows it may ask for at most
      jointRows += most.m_numConstraintRows;
    }
  }
  solver_->ReserveJointRows(jointRows);
  // Joints waiting for a body keep the world dirty so they are tried again.
  for (JointRec* j : joints_)
    if (j->enabled && !j->constraint) dirty_ = true;
}

void World::SyncFromTransforms() {
  for (ColliderRec* c : colliders_) {
    if (!c->object) continue;
    // Its world matrix was read when lastMoves was taken, so any move since
    // has counted: a still collider costs this test.
    const Transform& t = c->owner->GetGameObject()->GetTransform();
    if (t.MoveCount() == c->lastMoves) continue;
    const glm::mat4 m = WorldMatrix(*c->owner);
    c->lastMoves = t.MoveCount();
    if (m == c->lastWorld) continue;
    const glm::vec3 scale = t.LossyScale();
    const bool becomesKinematic = !c->kinematic && !c->owner->IsTrigger();
    if (becomesKinematic) c->kinematic = true;
    if (becomesKinematic || glm::any(glm::greaterThan(glm::abs(scale - c->shapeScale), glm::vec3(1e-6f)))) {
      RemoveStandalone(*c);
      AddStandalone(*c);
      continue;
    }
    c->lastWorld = m;
    const glm::quat rot = t.Rotation();
    c->object->setWorldTransform(btTransform(ToBt(rot), ToBt(t.Position() + rot * (c->owner->Center() * scale))));
    world_->updateSingleAabb(c->object.get());
  }
  for (BodyRec* b : bodies_) {
    if (!b->inWorld) continue;
    const Transform& t = b->owner->GetTransform();
    const glm::vec3 pos = t.Position();
    const glm::quat rot = t.Rotation();
    const bool moved = glm::any(glm::greaterThan(glm::abs(pos - b->lastPos), glm::vec3(1e-4f))) ||
                       std::abs(glm::dot(rot, b->lastRot)) < 1.0f - 1e-7f;
    if (!moved) continue;
    b->lastPos = pos;
    b->lastRot = rot;
    const btTransform pose = btTransform(ToBt(rot), ToBt(pos)) * b->principal;
    if (b->owner->IsKinematic()) {
      b->body->setWorldTransform(pose);  // Bullet derives its velocity from the move
    } else {
      b->body->setCenterOfMassTransform(pose);  // placed by code: a teleport
      b->body->activate(true);
    }
  }
}

void World::WriteBodies() {
  for (BodyRec* b : writeOrder_) {
    if (b->owner->IsKinematic() || !b->body->isActive()) continue;
    const btTransform pose = b->body->getCenterOfMassTransform() * b->principal.inverse();
    Transform& t = b->owner->GetTransform();
    const glm::vec3 pos = ToGlm(pose.getOrigin());
    const glm::quat rot = glm::normalize(ToGlm(pose.getRotation()));
    t.SetPosition(pos);
    t.SetRotation(rot);
    b->lastPos = pos;
    b->lastRot = rot;
  }
}

void World::GatherTriggerPairs() {
  pairs_.clear();
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (o0->hasContactResponse() && o1->hasContactResponse()) continue;  // no trigger in it
    for (int p = 0; p < m->getNumContacts(); ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      if (pt.getDistance() >= 0.0f) continue;
      Collider* c0 = ColliderOf(o0, pt.m_index0);
      Collider* c1 = ColliderOf(o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) break;
      const uint64_t s0 = PhysicsWorldAccess::Rec(*c0)->serial, s1 = PhysicsWorldAccess::Rec(*c1)->serial;
      if (s0 < s1)
        pairs_.push_back({s0, s1, c0, c1});
      else
        pairs_.push_back({s1, s0, c1, c0});
      break;
    }
  }
  std::sort(pairs_.begin(), pairs_.end());
  pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
}

void World::Deliver(Collider* self, Collider* other, Call call) {
  GameObject* go = self->GetGameObject();
  if (!go || go->IsDestroyed()) return;
  const Ref<Collider> selfRef(self), otherRef(other);
  // By index: a handler may add or remove components of this object. Once
  // either collider is gone its destruction has said the last word.
  for (size_t i = 0; i < go->Components().Size(); ++i) {
    if (!selfRef || !otherRef) return;
    Component* comp = go->Components()[i].get();
    switch (call) {
      case Call::Enter: comp->OnTriggerEnter(other); break;
      case Call::Stay: comp->OnTriggerStay(other); break;
      case Call::Exit: comp->OnTriggerExit(other); break;
    }
    if (go->IsDestroyed()) return;
  }
}

void World::DispatchTriggers() {
  events_.clear();
  // Exits first, so a collider moving from one trigger to the next leaves
  // before it enters; then enters and stays in pair order.
  size_t i = 0, k = 0;
  while (i < previous_.size()) {
    if (k < pairs_.size() && pairs_[k] < previous_[i]) {
      ++k;
    } else if (k < pairs_.size() && pairs_[k] == previous_[i]) {
      ++i, ++k;
    } else {
      events_.push_back({Call::Exit, previous_[i].a, previous_[i].b});
      ++i;
    }
  }
  i = 0;
  for (const Pair& p : pairs_) {
    while (i < previous_.size() && previous_[i] < p) ++i;
    const bool stay = i < previous_.size() && previous_[i] == p;
    events_.push_back({stay ? Call::Stay : Call::Enter, p.a, p.b});
  }
  previous_.swap(pairs_);
  triggerPairs = previous_.size();
  for (size_t e = 0; e < events_.size(); ++e) {
    Collider* a = events_[e].a.Get();
    Collider* b = events_[e].b.Get();
    if (!a || !b) continue;  // destroyed by an earlier handler, which reported its exit
    const Call call = events_[e].call;
    Deliver(a, b, call);
    if (events_[e].a.Get() && events_[e].b.Get()) Deliver(b, a, call);
  }
}

void World::Step(float dt) {
  Rebuild();
  SyncFromTransforms();
  writeOrder_.clear();
  for (BodyRec* b : bodies_)
    if (b->inWorld) {
      b->depth = Depth(b->owner->GetTransform());
      writeOrder_.push_back(b);
    }
  std::sort(writeOrder_.begin(), writeOrder_.end(), [](const BodyRec* x, const BodyRec* y) {
    return x->depth != y->depth ? x->depth < y->depth : x->serial < y->serial;
  });
  ++orderPass_;
  for (size_t i = 0; i < writeOrder_.size(); ++i) {
    writeOrder_[i]->order = i;
    writeOrder_[i]->orderPass = orderPass_;
  }
  // Trigger contacts start afresh each step: a persistent point of a shape
  // that passed through would otherwise outlive the overlap.
  for (int i = 0, n = dispatcher_->getNumManifolds(); i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    if (!m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse()) m->clearManifold();
  }
  world_->stepSimulation(dt, 0, dt);
  ProjectJoints();
  WriteBodies();
  GatherTriggerPairs();
  ++steps;
  lastStep = dt;
  DispatchTriggers();
}

void World::SetLayersCollide(int a, int b, bool collide) {
  if (collide) {
    layerMatrix[a] |= 1u << b;
    layerMatrix[b] |= 1u << a;
  } else {
    layerMatrix[a] &= ~(1u << b);
    layerMatrix[b] &= ~(1u << a);
  }
  allLayersCollide = std::all_of(std::begin(layerMatrix), std::end(layerMatrix), [](uint32_t m) { return m == ~0u; });
}

void World::SetGravity(const glm::vec3& g) {
  gravity = g;
  world_->setGravity(ToBt(g));
  for (BodyRec* b : bodies_)
    if (b->owner->UseGravity()) {
      b->body->setGravity(ToBt(g));
      b->body->activate();
    }
}

}  // namespace Engine::PhysicsDetail
