#pragma once
// Internal: the world's sweep-and-prune broadphase, made small and grown as a
// board adds colliders. Bullet's btAxisSweep3 has a fixed number of handles,
// all made and touched when it is created; a board holds tens of colliders,
// so making the largest a board may need costs every start a megabyte of
// page faults for nothing.
//
// Growing copies the handles and the edge lists into larger arrays and
// points the pairs and the collision objects at the copies. Every object
// keeps its handle (its pairs' order and ids), its edges stay where they
// were, and the new handles join the end of the free list: from then on the
// broadphase is, to the bit, the one that would have been made that large
// at the start, so the bodies move exactly as they would have there.
#include <btBulletCollisionCommon.h>

namespace Engine::PhysicsDetail {

class GrowingSweep : public btAxisSweep3 {
 public:
  // handles: how many objects it holds before it has to grow.
  GrowingSweep(const btVector3& worldMin, const btVector3& worldMax, unsigned short handles);

  int Capacity() const { return static_cast<int>(m_maxHandles) - 1; }
  // Room for `handles` objects, at most 32 766 (no change when it has that
  // already). `objects` are every collision object in it: their handles move.
  void Grow(unsigned short handles, btCollisionObjectArray& objects);
};

}  // namespace Engine::PhysicsDetail
