/*
 * Ties deactivation to the pool: OnDisable puts the object back on its manager's free list, if it
 * has one.
 */
#include "framework/utilities/PoolableObject.h"

#include "framework/utilities/PoolManager.h"

namespace Halvik::ObjectPool {

void PoolableObject::setActive(Engine::Transform* parent) {
  GetGameObject()->SetActive(true);
  GetTransform().SetParent(parent, false);
}

void PoolableObject::OnDisable() {
  if (PoolManager* pool = poolManager.Get()) pool->SaveObjectForLater(this, true);
}

}  // namespace Halvik::ObjectPool
