#pragma once
// A pool of copies of one template, reused instead of created and destroyed,
// and the base of the pooled objects. Deactivating a handed-out object gives it
// back to its pool.
#include <string>
#include <vector>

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

class PoolManager : public Engine::Component {
 public:
  const char* TypeName() const override { return "PoolManager"; }

  // Name of the template; the root of a copy carries a PoolableObject.
  std::string templateName;
  int initializedObject = 10;
  bool hideWhenInactive = true;
  // When nothing is free, hand out again the object first handed out.
  bool disableCreatingMore = false;

  const std::vector<Engine::Ref<PoolableObject>>& AllObject() const { return allObjects; }
  const std::vector<Engine::Ref<PoolableObject>>& PooledObjects() const { return pooledObjects; }
  const std::vector<Engine::Ref<PoolableObject>>& UnpooledObjects() const { return unpooledObjects; }

  PoolableObject* CreateNew();
  // Lists obj in AllObject only.
  void AddExistingAsNew(PoolableObject* obj);
  void SaveObjectForLater(PoolableObject* obj, bool hideObject = true);
  // The oldest free object, not activated: the caller places and activates it.
  // An empty pool that may not grow and never handed anything out has none.
  PoolableObject* RetrieveObject();
  void RecallAll();

  void Start() override;

 protected:
  virtual void AfterCreatingAll() {}

 private:
  static bool Contains(const std::vector<Engine::Ref<PoolableObject>>& list, const PoolableObject* obj);
  std::vector<Engine::Ref<PoolableObject>> allObjects;
  std::vector<Engine::Ref<PoolableObject>> pooledObjects;
  std::vector<Engine::Ref<PoolableObject>> unpooledObjects;
};

}  // namespace Halvik::ObjectPool
