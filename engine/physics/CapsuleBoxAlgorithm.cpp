// Capsule against box in closed form. Everything is worked out in the box's
// frame, where the core box is [-e, e] and the capsule is its segment
// a + t b, t in [0, 1], with a radius; in double precision, so that the
// normal of a segment a hair's breadth from the core still points true.
#include "engine/physics/CapsuleBoxAlgorithm.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <glm/glm.hpp>

namespace Engine::PhysicsDetail {

namespace {

using glm::dvec3;

dvec3 ToD(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btVector3 ToBt(const dvec3& v) {
  return {static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z)};
}

// Half the slope of the squared distance from the segment's point at t to
// the box: over the coordinates outside the box, b times how far outside.
double Slope(const dvec3& a, const dvec3& b, const dvec3& e, double t) {
  double g = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double p = a[i] + t * b[i];
    if (p > e[i])
      g += b[i] * (p - e[i]);
    else if (p < -e[i])
      g += b[i] * (p + e[i]);
  }
  return g;
}

// The parameter of the segment's point nearest the box. The squared distance
// is convex in t and its slope piecewise linear, bending where a coordinate
// crosses a face's plane, so the slope's zero is found between two of those
// knots. Where the slope is zero over a stretch (the segment parallel to a
// face), the middle of the stretch.
double NearestParameter(const dvec3& a, const dvec3& b, const dvec3& e) {
  double knots[8];
  int n = 0;
  knots[n++] = 0.0;
  for (int i = 0; i < 3; ++i) {
    if (b[i] == 0.0) continue;
    for (const double face : {-e[i], e[i]}) {
      const double t = (face - a[i]) / b[i];
      if (t > 0.0 && t < 1.0) knots[n++] = t;
    }
  }
  // At most six between the ends: an insertion sort.
  for (int k = 2; k < n; ++k)
    for (int j = k; j > 1 && knots[j] < knots[j - 1]; --j) std::swap(knots[j], knots[j - 1]);
  knots[n++] = 1.0;
  double slope[8];
  for (int k = 0; k < n; ++k) slope[k] = Slope(a, b, e, knots[k]);
  // Between knots the slope is linear: its zero by interpolation.
  auto zero = [&](int k) { return knots[k] + (knots[k + 1] - knots[k]) * (-slope[k] / (slope[k + 1] - slope[k])); };
  int first = 0;
  while (first < n && slope[first] < 0.0) ++first;
  const double low = first == n ? 1.0 : first == 0 ? 0.0 : zero(first - 1);
  int last = n - 1;
  while (last >= 0 && slope[last] > 0.0) --last;
  const double high = last < 0 ? 0.0 : last == n - 1 ? 1.0 : zero(last);
  return 0.5 * (low + std::max(low, high));
}

struct LocalContact {
  dvec3 normal;     // out of the box
  dvec3 point;      // on the core box's surface
  double distance;  // between segment and core box; negative inside
};

dvec3 Unit(int i) {
  dvec3 u(0.0);
  u[i] = 1.0;
  return u;
}

// The segment inside the core box: the least penetration over the box's
// axes and the segment's direction crossed with each. Any direction's
// overlap bounds the penetration from above, and it is reached at one of
// these, the face normals of the difference of a box and a segment.
LocalContact Penetration(const dvec3& a, const dvec3& b, const dvec3& e) {
  const dvec3 w = 0.5 * b;  // half the segment
  const dvec3 s = a + w;    // its middle
  double best = std::numeric_limits<double>::max();
  dvec3 normal(0, 1, 0);
  int face = -1, edge = -1;
  for (int i = 0; i < 3; ++i) {
    const double overlap = e[i] + std::abs(w[i]) - std::abs(s[i]);
    if (overlap < best) {
      best = overlap;
      normal = s[i] < 0.0 ? -Unit(i) : Unit(i);
      face = i;
    }
  }
  const double w2 = glm::dot(w, w);
  // A face wins a tie: its contact point is the better defined.
  const double bias = 1e-9 * (e.x + e.y + e.z);
  for (int i = 0; i < 3; ++i) {
    dvec3 axis = glm::cross(w, Unit(i));
    const double len2 = glm::dot(axis, axis);
    if (len2 <= 1e-12 * w2 || len2 == 0.0) continue;  // along the box's axis: a face's normal already
    axis /= std::sqrt(len2);
    const double reach = glm::dot(e, glm::abs(axis));
    const double along = glm::dot(s, axis);
    const double overlap = reach - std::abs(along);
    if (overlap < best - bias) {
      best = overlap;
      normal = along < 0.0 ? -axis : axis;
      edge = i;
      face = -1;
    }
  }
  // The segment's deepest point along the normal, moved out onto the box.
  dvec3 deepest;
  if (face >= 0) {
    const double d0 = a[face] * normal[face], d1 = (a[face] + b[face]) * normal[face];
    if (std::abs(d1 - d0) > 1e-9 * glm::length(b)) {
      deepest = d0 < d1 ? a : a + b;
    } else {
      // Parallel to the face: the segment's point nearest the box's middle.
      const double bb = glm::dot(b, b);
      const double t = bb > 0.0 ? std::clamp(-glm::dot(a, b) / bb, 0.0, 1.0) : 0.0;
      deepest = a + t * b;
    }
  } else {
    // Across an edge along axis `edge`: where the segment passes closest to
    // it. The edge is the box's extreme along the normal.
    dvec3 corner;
    for (int j = 0; j < 3; ++j) corner[j] = normal[j] < 0.0 ? -e[j] : e[j];
    corner[edge] = 0.0;
    const dvec3 bxu = glm::cross(b, Unit(edge));
    const double t = std::clamp(glm::dot(glm::cross(corner - a, Unit(edge)), bxu) / glm::dot(bxu, bxu), 0.0, 1.0);
    deepest = a + t * b;
  }
  return {normal, deepest + best * normal, -best};
}

LocalContact Closest(const dvec3& a, const dvec3& b, const dvec3& e) {
  const dvec3 p = a + NearestParameter(a, b, e) * b;
  const dvec3 q = glm::clamp(p, -e, e);
  const dvec3 d = p - q;
  const double d2 = glm::dot(d, d);
  // Touching the core or inside it: no line between the two to follow.
  if (d2 < 1e-20) return Penetration(a, b, e);
  const double length = std::sqrt(d2);
  return {d / length, q, length};
}

}  // namespace

CapsuleBoxContact CapsuleBoxClosest(const btCapsuleShape& capsule, const btTransform& capsulePose, const btBoxShape& box,
                                    const btTransform& boxPose) {
  const btMatrix3x3& basis = boxPose.getBasis();
  const btVector3 axis = capsulePose.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
  // The segment in the box's frame, from its lower end (as Bullet's capsule
  // numbers them, -half height first).
  const btVector3 a = boxPose.invXform(capsulePose.getOrigin() - axis);
  const btVector3 b = (2.0f * axis) * basis;  // the basis's transpose times the segment
  const btScalar margin = box.getMargin();
  const LocalContact c = Closest(ToD(a), ToD(b), ToD(box.getHalfExtentsWithoutMargin()));
  const btVector3 normal = basis * ToBt(c.normal);
  return {normal, boxPose * ToBt(c.point) + normal * margin,
          static_cast<btScalar>(c.distance) - capsule.getRadius() - margin};
}

namespace {

// Bullet's interface to a pair's narrow phase. boxFirst: the pair's first
// object is the box.
class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  CapsuleBoxAlgorithm(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& ci,
                      const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1, bool boxFirst);
  ~CapsuleBoxAlgorithm() override;

  void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                        const btDispatcherInfo& info, btManifoldResult* result) override;
  // Only a continuous dispatch asks for this, and the world steps discretely.
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1.0f;
  }
  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
  }

 private:
  btPersistentManifold* manifold_;
  bool ownManifold_ = false;
  bool boxFirst_;
};

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         bool boxFirst)
    : btActivatingCollisionAlgorithm(ci, body0, body1), manifold_(manifold), boxFirst_(boxFirst) {}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
  if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo&, btManifoldResult* result) {
  // As Bullet's convex algorithm: the manifold is made at the first test, its
  // bodies in the order of the call, and the normal given is on the second.
  if (!manifold_) {
    manifold_ = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
    ownManifold_ = true;
  }
  result->setPersistentManifold(manifold_);
  const btCollisionObjectWrapper* capsuleWrap = boxFirst_ ? body1 : body0;
  const btCollisionObjectWrapper* boxWrap = boxFirst_ ? body0 : body1;
  const CapsuleBoxContact c =
      CapsuleBoxClosest(*static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape()), capsuleWrap->getWorldTransform(),
                        *static_cast<const btBoxShape*>(boxWrap->getCollisionShape()), boxWrap->getWorldTransform());
  if (c.distance < manifold_->getContactBreakingThreshold() + result->m_closestPointDistanceThreshold) {
    if (boxFirst_)
      result->addContactPoint(-c.normalOnBox, c.pointOnBox + c.normalOnBox * c.distance, c.distance);
    else
      result->addContactPoint(c.normalOnBox, c.pointOnBox, c.distance);
  }
  if (ownManifold_) result->refreshContactPoints();
}

// The dispatcher's pool holds blocks the size of its largest algorithm,
// Bullet's convex one among them.
static_assert(sizeof(CapsuleBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm));

// m_swapped: the pair's first object is the box.
struct CreateFunc : btCollisionAlgorithmCreateFunc {
  btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1) override {
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
    return new (mem) CapsuleBoxAlgorithm(ci.m_manifold, ci, body0, body1, m_swapped);
  }
};

}  // namespace

CapsuleBoxAlgorithms::CapsuleBoxAlgorithms()
    : capsuleBox_(std::make_unique<CreateFunc>()), boxCapsule_(std::make_unique<CreateFunc>()) {
  boxCapsule_->m_swapped = true;
}

CapsuleBoxAlgorithms::~CapsuleBoxAlgorithms() = default;

void CapsuleBoxAlgorithms::Register(btCollisionDispatcher& dispatcher) {
  dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, capsuleBox_.get());
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, boxCapsule_.get());
}

}  // namespace Engine::PhysicsDetail
