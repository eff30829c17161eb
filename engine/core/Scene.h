#pragma once
// Scenes with build indices. A scene is built by a function that creates its
// objects in a fixed order; creation order is Awake order is Start order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class Scene {
 public:
  Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
  ~Scene();
  int BuildIndex() const { return buildIndex_; }
  const std::string& Name() const { return name_; }
  size_t RootCount() const { return roots_.Size(); }
  GameObject* Root(size_t i) const { return roots_[i].get(); }
  // Finds an active object by name anywhere in the scene.
  GameObject* Find(std::string_view name) const;
  void DestroyAll();

 private:
  friend class GameObject;
  friend class Transform;
  friend class SceneManager;
  friend class Lifecycle;
  int buildIndex_;
  std::string name_;
  ChildTransforms::Owned roots_;
};

// Progress of a background scene load. Loading reaches 0.9 and waits there
// while activation is held back, as phone engines do.
class AsyncOperation {
 public:
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }
  bool AllowSceneActivation() const { return allowActivation_; }
  void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }

 private:
  friend class SceneManager;
  int buildIndex_ = -1;
  float progress_ = 0.0f;
  bool done_ = false;
  bool allowActivation_ = true;
  int framesLoading_ = 0;
};

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  static void Register(int buildIndex, std::string name, Builder builder);
  static int SceneCount();
  // Switches to the scene at the end of this frame.
  static void LoadScene(int buildIndex);
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  static Scene* ActiveScene();
  static Scene* PersistentScene();
  // Finds an active object by name in the active and the persistent scene.
  static GameObject* Find(std::string_view name);
  // Moves a root object (and its tree) into the active scene.
  static void MoveToActiveScene(GameObject* root);

  // Engine internals: called by the frame loop.
  static void AdvanceLoads();
  static void ActivatePending();
  static void Reset();
};

}  // namespace Engine
