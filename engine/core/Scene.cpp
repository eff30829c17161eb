/*
 * Keeps the registered scene builders, the active and the persistent scene, and a queue of loads.
 * A load request only queues an operation; the switch comes later, when the frame loop calls
 * AdvanceLoads and then ActivatePending. ActivatePending looks at the front of the queue alone and
 * switches at most one scene per call. It destroys the old scene, drains pending destruction and
 * then runs the new builder.
 */
#include "engine/core/Scene.h"

#include <map>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Trace.h"

namespace Engine {

namespace {

struct Entry {
  std::string name;
  SceneManager::Builder builder;
};

struct SceneState {
  std::map<int, Entry> registry;
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> persistent;
  std::vector<std::shared_ptr<AsyncOperation>> loads;
};

SceneState& S() {
  static SceneState s;
  return s;
}

// Depth first, parent before children. An inactive object ends the search of its whole subtree.
GameObject* FindIn(const GameObject* o, std::string_view name) {
  if (!o->ActiveInHierarchy()) return nullptr;
  if (o->Name() == name) return const_cast<GameObject*>(o);
  for (auto* t : o->GetTransform().Children())
    if (auto* f = FindIn(t->GetGameObject(), name)) return f;
  return nullptr;
}

}  // namespace

Scene::~Scene() { DestroyAll(); }

GameObject* Scene::Find(std::string_view name) const {
  for (auto& r : roots_)
    if (auto* f = FindIn(r.get(), name)) return f;
  return nullptr;
}

// Rereads the last root on each pass, since an OnDestroy may change the list. The loop ends
// because DestroyNow takes the root out of roots_.
void Scene::DestroyAll() {
  while (!roots_.Empty()) Lifecycle::DestroyNow(roots_.Back().get());
}

// Registering an index again replaces its entry.
void SceneManager::Register(int buildIndex, std::string name, Builder builder) {
  S().registry[buildIndex] = Entry{std::move(name), std::move(builder)};
}

int SceneManager::SceneCount() { return static_cast<int>(S().registry.size()); }

void SceneManager::LoadScene(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  op->buildIndex_ = buildIndex;
  // The state an async load reaches after two AdvanceLoads calls. Loads queued earlier still go
  // first.
  op->progress_ = 0.9f;  // a direct load activates at the end of this frame
  op->framesLoading_ = 2;
  S().loads.push_back(op);
}

// Requested during Update with nothing queued before it, a load shows 0.5 at the end of that frame
// and 0.9 at the end of the next, where it activates unless held back.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  op->buildIndex_ = buildIndex;
  S().loads.push_back(op);
  return op;
}

Scene* SceneManager::ActiveScene() {
  auto& s = S();
  if (!s.active) s.active = std::make_unique<Scene>(-1, "Untitled");
  return s.active.get();
}

Scene* SceneManager::PersistentScene() {
  auto& s = S();
  if (!s.persistent) s.persistent = std::make_unique<Scene>(-1, "DontDestroyOnLoad");
  return s.persistent.get();
}

GameObject* SceneManager::Find(std::string_view name) {
  auto& s = S();
  if (s.active)
    if (auto* f = s.active->Find(name)) return f;
  if (s.persistent)
    if (auto* f = s.persistent->Find(name)) return f;
  return nullptr;
}

void SceneManager::MoveToActiveScene(GameObject* root) {
  Scene* active = ActiveScene();
  if (!root || root->GetTransform().Parent() || root->scene_ == active || !root->scene_) return;
  auto& roots = root->scene_->roots_;
  for (auto it = roots.begin(); it != roots.end(); ++it)
    if (it->get() == root) {
      // Ownership must leave the list before Erase, or erasing the slot would delete the object.
      auto owned = std::move(*it);
      roots.Erase(it);
      root->SetSceneRecursive(active);
      active->roots_.PushBack(std::move(owned));
      return;
    }
}

void SceneManager::AdvanceLoads() {
  // Loading takes two frames to reach 0.9, where it waits for activation.
  for (auto& op : S().loads) {
    if (op->framesLoading_ < 2) {
      ++op->framesLoading_;
      op->progress_ = op->framesLoading_ == 1 ? 0.5f : 0.9f;
    }
  }
}

void SceneManager::ActivatePending() {
  auto& s = S();
  if (s.loads.empty()) return;
  std::shared_ptr<AsyncOperation> op = s.loads.front();
  if (op->progress_ < 0.9f || !op->allowActivation_) return;
  // Dequeued before the builder runs, so a load requested by the builder simply joins the queue;
  // the local op keeps the operation alive.
  s.loads.erase(s.loads.begin());

  auto it = s.registry.find(op->buildIndex_);
  if (it == s.registry.end()) {
    Log::Error("Scene with build index " + std::to_string(op->buildIndex_) + " is not registered");
    // An unknown index leaves the current scene standing; the operation is done, with its progress
    // still at 0.9.
    op->done_ = true;
    return;
  }
  if (s.active) {
    s.active->DestroyAll();
    Runtime::FlushDestroyed();
  }
  s.active = std::make_unique<Scene>(op->buildIndex_, it->second.name);
  if (Trace::On()) Trace::Begin("scene_loaded").Int("index", op->buildIndex_).Str("name", it->second.name);
  // The new scene is already the active one here, so ActiveScene() called by the builder returns
  // it.
  it->second.builder(*s.active);
  op->progress_ = 1.0f;
  op->done_ = true;
}

void SceneManager::Reset() {
  auto& s = S();
  s.loads.clear();
  // Destroy the objects before reset(), which nulls the pointer first: an OnDestroy asking for
  // ActiveScene() would then create a new scene.
  if (s.active) s.active->DestroyAll();
  if (s.persistent) s.persistent->DestroyAll();
  s.active.reset();
  s.persistent.reset();
  s.registry.clear();
}

}  // namespace Engine
