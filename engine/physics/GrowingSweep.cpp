#include "engine/physics/GrowingSweep.h"

#include <algorithm>
#include <new>

namespace Engine::PhysicsDetail {

// Without the ray accelerator: a ray tests every bound, which for a board's
// colliders is still microseconds, and nothing else needs growing.
GrowingSweep::GrowingSweep(const btVector3& worldMin, const btVector3& worldMax, unsigned short handles)
    : btAxisSweep3(worldMin, worldMax, handles, nullptr, true) {}

void GrowingSweep::Grow(unsigned short handles, btCollisionObjectArray& objects) {
  // One more than asked for: handle 0 is the sentinel at both ends of each
  // axis. Edge places are 16-bit too, two per handle.
  const unsigned short oldMax = m_maxHandles;
  const unsigned newMax = std::min(static_cast<unsigned>(handles) + 1, 0x7fffu);
  if (newMax <= oldMax) return;
  Handle* const old = m_pHandles;
  Handle* const moved = new Handle[newMax];
  std::copy(old, old + oldMax, moved);
  // The free list ends with the handles never used, in order; the new ones
  // follow them there.
  for (unsigned i = oldMax; i < newMax; ++i) moved[i].SetNextFree(static_cast<unsigned short>(i + 1 < newMax ? i + 1 : 0));
  if (m_firstFreeHandle == 0) {
    m_firstFreeHandle = oldMax;
  } else {
    unsigned short last = m_firstFreeHandle;
    while (moved[last].GetNextFree() != 0) last = moved[last].GetNextFree();
    moved[last].SetNextFree(oldMax);
  }
  for (int axis = 0; axis < 3; ++axis) {
    void* raw = btAlignedAlloc(static_cast<int>(sizeof(Edge) * newMax * 2), 16);
    Edge* edges = new (raw) Edge[newMax * 2];
    std::copy(m_pEdges[axis], m_pEdges[axis] + 2 * oldMax, edges);
    btAlignedFree(m_pEdgesRawPtr[axis]);
    m_pEdgesRawPtr[axis] = raw;
    m_pEdges[axis] = edges;
  }
  auto rebased = [&](btBroadphaseProxy* p) -> btBroadphaseProxy* {
    return p ? moved + (static_cast<Handle*>(p) - old) : nullptr;
  };
  btBroadphasePairArray& pairs = m_pairCache->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    pairs[i].m_pProxy0 = rebased(pairs[i].m_pProxy0);
    pairs[i].m_pProxy1 = rebased(pairs[i].m_pProxy1);
  }
  for (int i = 0; i < objects.size(); ++i) objects[i]->setBroadphaseHandle(rebased(objects[i]->getBroadphaseHandle()));
  delete[] old;
  m_pHandles = moved;
  m_maxHandles = static_cast<unsigned short>(newMax);
}

}  // namespace Engine::PhysicsDetail
