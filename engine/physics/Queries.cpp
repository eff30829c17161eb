// Ray and line casts, gravity and the layer matrix.
#include <algorithm>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <LinearMath/btAabbUtil2.h>

#include "engine/physics/World.h"

namespace Engine {

using PhysicsDetail::ToBt;
using PhysicsDetail::ToGlm;
using PhysicsDetail::World;

namespace {

// The collider a ray reached, if the query may see it.
Collider* Visible(const btCollisionObject* o, const btCollisionWorld::LocalRayResult& r, uint32_t mask,
                  QueryTriggers triggers) {
  // For a body's compound Bullet passes the child's index as the triangle index. A shape hit
  // directly carries no such info, and ColliderOf turns the -1 into child 0, the lone collider of
  // its body.
  const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
  Collider* c = World::ColliderOf(o, child);
  if (!c || !PhysicsWorldAccess::Rec(*c) || !PhysicsWorldAccess::Rec(*c)->enabled) return nullptr;
  if (c->IsTrigger() && triggers == QueryTriggers::Ignore) return nullptr;
  // The layer is that of the collider's own object, not its body's. LayerMask gives 0 for a layer
  // outside 0 to 31, so such a collider is not seen even with kAllLayers.
  if (!(LayerMask(c->GetGameObject()->Layer()) & mask)) return nullptr;
  return c;
}

RaycastHit MakeHit(Collider* c, const btCollisionObject* o, const btCollisionWorld::LocalRayResult& r, bool worldNormal,
                   const btVector3& from, const btVector3& to) {
  RaycastHit hit;
  // A normal in the object's space needs only its rotation, as a direction has no position.
  const btVector3 n = worldNormal ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
  const btVector3 p = from.lerp(to, r.m_hitFraction);
  hit.point = ToGlm(p);
  // Normalizing a zero vector would give NaN, so a degenerate normal stays zero.
  hit.normal = glm::length(ToGlm(n)) > 0.0f ? glm::normalize(ToGlm(n)) : glm::vec3(0.0f);
  hit.distance = (p - from).length();
  hit.collider = c;
  hit.rigidbody = c->AttachedRigidbody();
  return hit;
}

// A ray that starts inside a shape reports it at fraction 0: not a hit.
constexpr btScalar kInside = 1e-7f;

// The sweep-and-prune broadphase hands a ray every object; the bounds test
// here keeps the exact shape tests to the few the ray passes.
struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(const btVector3& f, const btVector3& t, uint32_t m, QueryTriggers q) : from(f), to(t), mask(m), triggers(q) {}
  // Replaces Bullet's group and mask test. Layers and triggers wait for Visible, because the
  // colliders of one compound may differ in both.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // The proxy's own bounds are only kept for objects that moved since they were added.
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    btVector3 lo, hi, normal;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    // The farthest fraction the bounds test accepts, so 1 covers the whole segment.
    btScalar param = 1.0f;
    return btRayAabb(from, to, lo, hi, param, normal);
  }
  btVector3 from, to;
  uint32_t mask;
  QueryTriggers triggers;
};

struct ClosestCallback : RayCallback {
  using RayCallback::RayCallback;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool worldNormal) override {
    // The inside test is a fraction of the ray's length: on a ray of 10 units it drops hits within
    // 0.000001 units of the start.
    if (r.m_hitFraction <= kInside || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    Collider* c = Visible(r.m_collisionObject, r, mask, triggers);
    // Returning the fraction unchanged keeps the ray at its length, so a filtered collider does
    // not hide what lies behind it.
    if (!c) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    // hasHit() tests this pointer, so Raycast would report nothing without it.
    m_collisionObject = r.m_collisionObject;
    hit = MakeHit(c, r.m_collisionObject, r, worldNormal, from, to);
    return m_closestHitFraction;
  }
  RaycastHit hit;
};

struct AllCallback : RayCallback {
  AllCallback(const btVector3& f, const btVector3& t, uint32_t m, QueryTriggers q, std::vector<RaycastHit>& o)
      : RayCallback(f, t, m, q), out(o) {}
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool worldNormal) override {
    if (r.m_hitFraction <= kInside) return m_closestHitFraction;
    Collider* c = Visible(r.m_collisionObject, r, mask, triggers);
    if (!c) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    // A compound can add one entry per child the ray meets, so a rigidbody may appear several
    // times.
    out.push_back(MakeHit(c, r.m_collisionObject, r, worldNormal, from, to));
    return m_closestHitFraction;  // stays 1: keep collecting
  }
  std::vector<RaycastHit>& out;
};

bool Segment(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, btVector3& from, btVector3& to) {
  const float len = glm::length(direction);
  // Written as negations so that NaN is refused along with zero and negative values.
  if (!(len > 0.0f) || !(maxDistance > 0.0f)) return false;
  // Bullet needs a finite end; farther than any level is as good as infinite.
  const float reach = std::isfinite(maxDistance) ? maxDistance : 1e5f;
  from = ToBt(origin);
  // The direction's length does not matter: from the origin, (0, 0, 2) with maxDistance 10 ends at
  // (0, 0, 10), and a hit at fraction 0.25 is 2.5 units away.
  to = ToBt(origin + direction / len * reach);
  return true;
}

}  // namespace

glm::vec3 Physics::Gravity() { return World::Get().gravity; }
// Bodies hold their own gravity, so the world also hands the new value to those that use it and
// wakes them.
void Physics::SetGravity(const glm::vec3& g) { World::Get().SetGravity(g); }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  // The layers become an array index and a bit shift in the matrix, so both must be 0 to 31.
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  World::Get().SetLayersCollide(a, b, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) { return !World::Get().LayersCollide(a, b); }

std::optional<RaycastHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                           uint32_t layerMask, QueryTriggers triggers) {
  btVector3 from, to;
  if (!Segment(origin, direction, maxDistance, from, to)) return std::nullopt;
  World& w = World::Get();
  // Builds pending colliders and bodies but does not read moved Transforms: until a step or
  // SyncTransforms, the ray meets those at their old pose.
  w.Rebuild();
  ClosestCallback cb(from, to, layerMask, triggers);
  w.Bullet().rayTest(from, to, cb);
  if (!cb.hasHit()) return std::nullopt;
  return cb.hit;
}

std::optional<RaycastHit> Physics::Linecast(const glm::vec3& a, const glm::vec3& b, uint32_t layerMask,
                                            QueryTriggers triggers) {
  // When a equals b the length is 0, which Segment refuses, so the result is empty.
  return Raycast(a, b - a, glm::length(b - a), layerMask, triggers);
}

size_t Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, std::vector<RaycastHit>& out,
                           float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  // Cleared before the ray is checked, so a refused ray leaves no old hits behind.
  out.clear();
  btVector3 from, to;
  if (!Segment(origin, direction, maxDistance, from, to)) return 0;
  World& w = World::Get();
  w.Rebuild();
  AllCallback cb(from, to, layerMask, triggers, out);
  w.Bullet().rayTest(from, to, cb);
  // Bullet reports hits in no useful order. Those at equal distance may end up either way round.
  std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
  return out.size();
}

// A full step, trigger handlers included, on top of those the engine hook makes.
void Physics::Simulate(float dt) { World::Get().Step(dt); }

void Physics::SyncTransforms() {
  World& w = World::Get();
  // Must come first: the sync skips colliders and bodies that are not in the world yet.
  w.Rebuild();
  w.SyncFromTransforms();
}

uint64_t Physics::StepCount() { return World::Get().steps; }
float Physics::LastStepLength() { return World::Get().lastStep; }
bool Physics::HasPendingChanges() { return World::Get().Pending(); }
size_t Physics::BodyCount() {
  size_t n = 0;
  // A disabled body keeps its record, so only those in the world are counted.
  for (auto* b : World::Get().Bodies()) n += b->inWorld;
  return n;
}
size_t Physics::ColliderCount() {
  size_t n = 0;
  for (auto* c : World::Get().Colliders()) n += c->enabled;
  return n;
}
// Counts pairs that entered or stayed, not exits.
size_t Physics::TriggerPairCount() { return World::Get().triggerPairs; }

}  // namespace Engine
