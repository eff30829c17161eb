/*
 * Keeps the free objects as a queue: SaveObjectForLater appends to it and RetrieveObject takes
 * from its front. Start fills it through CreateNew, which RetrieveObject also calls when the queue
 * is empty and may grow.
 */
#include "framework/utilities/PoolManager.h"

#include <algorithm>

#include "engine/core/Templates.h"

namespace Halvik::ObjectPool {

bool PoolManager::Contains(const std::vector<Engine::Ref<PoolableObject>>& list, const PoolableObject* obj) {
  return std::any_of(list.begin(), list.end(), [obj](const Engine::Ref<PoolableObject>& r) { return r.Get() == obj; });
}

void PoolManager::Start() {
  for (int i = 0; i < initializedObject; ++i) CreateNew();
  AfterCreatingAll();
}

PoolableObject* PoolManager::CreateNew() {
  Engine::GameObject* copy = Engine::Templates::Instantiate(templateName, &GetTransform());
  auto* obj = copy->GetComponent<PoolableObject>();
  if (!obj) obj = copy->AddComponent<PoolableObject>();
  // Set before the deactivation below, because OnDisable finds its pool through this reference.
  obj->poolManager = this;
  // The size is read before the copy is listed, so in an empty pool the first suffix is 0.
  copy->SetName(copy->Name() + " " + std::to_string(allObjects.size()));
  allObjects.emplace_back(obj);
  SaveObjectForLater(obj, hideWhenInactive);
  return obj;
}

void PoolManager::AddExistingAsNew(PoolableObject* obj) { allObjects.emplace_back(obj); }

void PoolManager::SaveObjectForLater(PoolableObject* obj, bool hideObject) {
  if (!obj) return;
  // Without this check an object deactivated and then recalled would be queued twice and could
  // reach two callers.
  if (!Contains(pooledObjects, obj)) pooledObjects.emplace_back(obj);
  // Deactivating calls OnDisable, which comes back here and finds it listed.
  if (hideObject) obj->GetGameObject()->SetActive(false);
}

PoolableObject* PoolManager::RetrieveObject() {
  // Destroyed objects drop out of the lists first.
  std::erase_if(pooledObjects, [](const Engine::Ref<PoolableObject>& r) { return !r; });
  std::erase_if(unpooledObjects, [](const Engine::Ref<PoolableObject>& r) { return !r; });
  if (pooledObjects.empty()) {
    if (!disableCreatingMore) {
      CreateNew();
    } else if (!unpooledObjects.empty()) {
      // With A and B handed out and none free, A is taken and relisted behind B, so the next such
      // call gives B.
      pooledObjects.push_back(unpooledObjects.front());
      unpooledObjects.erase(unpooledObjects.begin());
    }
  }
  if (pooledObjects.empty()) return nullptr;
  PoolableObject* obj = pooledObjects.front().Get();
  pooledObjects.erase(pooledObjects.begin());
  if (!Contains(unpooledObjects, obj)) unpooledObjects.emplace_back(obj);
  return obj;
}

void PoolManager::RecallAll() {
  // An index stays usable if a callback run by the deactivation adds to allObjects; an iterator
  // might not.
  for (size_t i = 0; i < allObjects.size(); ++i)
    if (PoolableObject* obj = allObjects[i].Get()) SaveObjectForLater(obj, true);
}

}  // namespace Halvik::ObjectPool
