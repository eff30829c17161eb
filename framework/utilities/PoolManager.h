#pragma once
// A pool of copies of one template, reused instead of created and destroyed.
// Copies are made on the first frame and whenever the pool runs dry (unless
// it may not grow); a copy handed out is not activated: the caller places it.
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "framework/utilities/PoolableObject.h"

namespace Halvik::ObjectPool {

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
