#pragma once
// Internal: contacts between a capsule and a box in closed form, in place of
// Bullet's general convex test (GJK, and EPA when the cores overlap).
//
// Bullet takes a capsule as its segment grown by its radius and a box as its
// core (the half extents less the margin) grown by the margin. The contact
// it reports is therefore the closest pair of points between the segment and
// the core box, the distance between them less radius and margin, the normal
// along the line between them; when the segment enters the core, the least
// penetration over the separating axes (the box's three axes and the
// segment's direction crossed with each). This computes the same from the
// two shapes' poses, a few hundred instructions instead of a GJK run, and
// feeds the manifold as Bullet's convex algorithm does: one point a step,
// the manifold keeping and refreshing the points of earlier steps.
#include <btBulletCollisionCommon.h>

#include <memory>

namespace Engine::PhysicsDetail {

// The contact of a capsule and a box, in world space: the normal points from
// the box towards the capsule, the point lies on the box's surface (its core
// grown by its margin), the distance is negative when they overlap.
struct CapsuleBoxContact {
  btVector3 normalOnBox;
  btVector3 pointOnBox;
  btScalar distance;
};
CapsuleBoxContact CapsuleBoxClosest(const btCapsuleShape& capsule, const btTransform& capsulePose, const btBoxShape& box,
                                    const btTransform& boxPose);

// The algorithm's create functions, for capsule against box and for box
// against capsule. They must outlive the dispatcher's use of them.
class CapsuleBoxAlgorithms {
 public:
  CapsuleBoxAlgorithms();
  ~CapsuleBoxAlgorithms();
  // Makes the dispatcher test these pairs, in either order, in closed form.
  void Register(btCollisionDispatcher& dispatcher);

 private:
  std::unique_ptr<btCollisionAlgorithmCreateFunc> capsuleBox_, boxCapsule_;
};

}  // namespace Engine::PhysicsDetail
