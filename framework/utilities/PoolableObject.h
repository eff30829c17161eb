#pragma once
// The base of pooled objects (see PoolManager.h). Deactivating a handed-out
// object gives it back to its pool.

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Halvik::ObjectPool {

class PoolManager;

class PoolableObject : public Engine::Component {
 public:
  const char* TypeName() const override { return "PoolableObject"; }
  // The pool that made this object; none for objects not made by one.
  Engine::Ref<PoolManager> poolManager;

  // Activates the object under parent, its local pose unchanged.
  void setActive(Engine::Transform* parent);

  virtual void onBeingVisible() {}
  virtual void onForeFullyBeingUsedAgain() {}

  void OnEnable() override { onBeingVisible(); }
  void OnDisable() override;
};

}  // namespace Halvik::ObjectPool
