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
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <btBulletCollisionCommon.h>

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

class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
 public:
  // boxFirst: the pair's first object is the box.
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

  // Registered on the dispatcher for capsule against box, and swapped for
  // box against capsule.
  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* body0,
                                                   const btCollisionObjectWrapper* body1) override;
  };

 private:
  btPersistentManifold* manifold_;
  bool ownManifold_ = false;
  bool boxFirst_;
};

// Makes the dispatcher use CapsuleBoxAlgorithm for both orders of the pair;
// the functions must outlive the dispatcher's use of them.
void RegisterCapsuleBox(btCollisionDispatcher& dispatcher, CapsuleBoxAlgorithm::CreateFunc& capsuleBox,
                        CapsuleBoxAlgorithm::CreateFunc& boxCapsule);

}  // namespace Engine::PhysicsDetail
