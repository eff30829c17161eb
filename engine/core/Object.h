#pragma once
// Scene objects, their transforms and their components.
//
// Ownership is the tree: a scene owns its root objects, an object owns its
// children and its components. Everything else holds Ref<T>.
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <typeinfo>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Assert.h"
#include "engine/core/Handle.h"
#include "engine/core/InlineVector.h"
#include "engine/core/ObjectArena.h"

namespace Engine {

class GameObject;
class Transform;
class Component;
class Scene;
class Collider;
struct PointerEventData;

// Changes with every change of any object's parent, children, their order
// or components, so a cache over the tree knows when it is stale.
namespace HierarchyDetail {
extern uint64_t version;
}
inline uint64_t HierarchyVersion() { return HierarchyDetail::version; }
inline void HierarchyChanged() { ++HierarchyDetail::version; }

// Euler angles in degrees, applied Z, then X, then Y (yaw last), so a yaw of
// +90 turns +z (forward) into +x (right).
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

// The transforms of an object's children, in their order: a view of the
// list through which the object owns them, so a child costs its parent one
// entry in one list.
class ChildTransforms {
 public:
  // Most objects of a board have one or two children.
  using Owned = InlineVector<std::unique_ptr<GameObject>, 2>;
  class Iterator {
   public:
    explicit Iterator(Owned::const_iterator it) : it_(it) {}
    Transform* operator*() const;
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const Iterator& o) const { return it_ == o.it_; }

   private:
    Owned::const_iterator it_;
  };
  explicit ChildTransforms(const Owned& owned) : owned_(&owned) {}
  Iterator begin() const { return Iterator(owned_->begin()); }
  Iterator end() const { return Iterator(owned_->end()); }
  size_t Count() const { return owned_->Size(); }
  Transform* operator[](size_t i) const;

 private:
  const Owned* owned_;
};

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* GetGameObject() const { return owner_; }
  Transform* Parent() const { return parent_; }
  // Reparents, keeping the world pose when worldPositionStays is set.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  size_t ChildCount() const { return Children().Count(); }
  Transform* GetChild(size_t i) const {
    ENGINE_ASSERT(i < ChildCount(), "child index out of range");
    return Children()[i];
  }
  ChildTransforms Children() const;
  Transform* Find(std::string_view name) const;  // direct children only
  // Place among the parent's children (or the scene's roots); the last draws
  // over its siblings on a canvas.
  size_t GetSiblingIndex() const;
  void SetAsLastSibling();

  const glm::vec3& LocalPosition() const { return localPosition_; }
  const glm::quat& LocalRotation() const { return localRotation_; }
  const glm::vec3& LocalScale() const { return localScale_; }
  // Setting what a transform already holds leaves its world matrix (and
  // those below) cached.
  void SetLocalPosition(const glm::vec3& p) { Assign(localPosition_, p); }
  void SetLocalRotation(const glm::quat& q) { Assign(localRotation_, glm::normalize(q)); }
  void SetLocalScale(const glm::vec3& s) { Assign(localScale_, s); }
  glm::vec3 LocalEulerAngles() const { return QuatToEuler(localRotation_); }
  void SetLocalEulerAngles(const glm::vec3& e) { Assign(localRotation_, EulerToQuat(e)); }

  glm::vec3 Position() const;
  glm::quat Rotation() const;
  glm::vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
  glm::vec3 LossyScale() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  void SetEulerAngles(const glm::vec3& e) { SetRotation(EulerToQuat(e)); }

  // Kept until this transform or one above it changes: a still object's
  // matrix costs a flag test.
  const glm::mat4& LocalToWorld() const {
    if (!(cached_ & kMatrix)) RefreshWorld();
    return world_;
  }
  glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const { return Rotation() * d; }

  glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
  void LookAt(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});

  // The move hook runs once, the first time this transform's world pose
  // changes after the call (it or a transform above it moves or is
  // reparented). The renderer's static batches watch their members so.
  void WatchNextMove();
  // Counts the changes of this transform's world pose (a change while none
  // of its world values was read since the last may count with it).
  uint32_t MoveCount() const { return moves_; }
  static void SetMoveHook(void (*hook)(Transform*));

 private:
  friend class GameObject;
  friend class Scene;
  friend class Lifecycle;
  // World values are kept until this transform or one above it changes. A
  // stale transform (nothing kept) has only stale ones below it, so marking
  // stops at the first stale one; keeping a value unstales the way up.
  enum : uint8_t { kMatrix = 1, kPosition = 2, kRotation = 4, kScale = 8 };
  void Moved() {
    if (!stale_) MarkDirty();
  }
  void Keep(uint8_t what) const {
    cached_ |= what;
    for (const Transform* t = this; t && t->stale_; t = t->parent_) t->stale_ = false;
  }
  // Compares bits: -0 and 0 stay apart, as they can in what is derived.
  template <class V>
  void Assign(V& field, const V& value) {
    if (std::memcmp(&field, &value, sizeof(V)) == 0) return;
    field = value;
    Moved();
  }
  void MarkDirty();
  void RefreshWorld() const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1, 0, 0, 0};
  glm::vec3 localScale_{1.0f};
  mutable glm::mat4 world_{1.0f};
  mutable glm::vec3 worldPosition_{0.0f};
  mutable glm::quat worldRotation_{1, 0, 0, 0};
  mutable glm::vec3 worldScale_{1.0f};
  mutable uint8_t cached_ = 0;
  mutable bool stale_ = true;
  uint32_t moves_ = 0;
  bool watched_ = false;
};

// dynamic_cast<T*>(c), with the answer for the last two kinds of component
// asked about kept (one that is a T, one that is not): a board asks the same
// question of thousands of components of a handful of kinds, and the
// runtime's answer walks the class tree and compares type names each time.
template <class T, class C>
T* ComponentAs(C* c) {
  static const std::type_info* is = nullptr;
  static std::ptrdiff_t offset = 0;
  static const std::type_info* isNot = nullptr;
  if (!c) return nullptr;
  const std::type_info* kind = &typeid(*c);
  if (kind == is) return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
  if (kind == isNot) return nullptr;
  T* t = dynamic_cast<T*>(c);
  if (t) {
    is = kind;
    offset = reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c);
  } else {
    isNot = kind;
  }
  return t;
}

// Engine internals: the task scheduler's count of c's running tasks.
uint32_t& OwnedTaskCount(Component& c);

// Objects and components are stored by the object arena (a board's in its
// chunks, the rest on the heap); an over-aligned kind goes to the heap.
#define ENGINE_ARENA_STORAGE                                                                        \
  static void* operator new(size_t n) { return ObjectArena::Allocate(n); }                          \
  static void operator delete(void* p) noexcept { ObjectArena::Free(p); }                           \
  static void* operator new(size_t n, std::align_val_t a) { return ::operator new(n, a); }          \
  static void operator delete(void* p, std::align_val_t a) noexcept { ::operator delete(p, a); }

class Component : public Entity {
 public:
  static constexpr uint8_t kSkipUpdate = 1, kSkipLateUpdate = 2, kSkipFixedUpdate = 4;
  ENGINE_ARENA_STORAGE
  Component() = default;
  ~Component() override = default;

  GameObject* GetGameObject() const { return owner_; }
  Transform& GetTransform() const;
  const std::string& Name() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool Started() const { return started_; }
  // The class name used by traces and templates.
  virtual const char* TypeName() const { return "Component"; }

  template <class T>
  T* GetComponent() const;

  // Lifecycle calls; override what you need.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The empty defaults mark the component as not needing the call, so the
  // frame loop skips it from then on (do not call these base versions).
  virtual void Update() { skip_ |= kSkipUpdate; }
  virtual void LateUpdate() { skip_ |= kSkipLateUpdate; }
  virtual void FixedUpdate() { skip_ |= kSkipFixedUpdate; }
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}
  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Lifecycle;
  friend uint32_t& OwnedTaskCount(Component& c);
  GameObject* owner_ = nullptr;
  uint32_t tasks_ = 0;  // running tasks it owns, so stopping them costs nothing when it has none
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // OnEnable delivered and OnDisable still owed
  bool destroying_ = false;
  bool startQueued_ = false;
  uint8_t skip_ = 0;
  static constexpr uint32_t kNoSlot = UINT32_MAX;
  uint32_t loopIndex_ = kNoSlot;  // slot in the frame loop's component list
  // Slots in the lists of those that take Update, LateUpdate, FixedUpdate.
  uint32_t phaseIndex_[3] = {kNoSlot, kNoSlot, kNoSlot};
};

class GameObject : public Entity {
 public:
  ENGINE_ARENA_STORAGE
  ~GameObject() override;

  // Creates an object as a root of the active scene, or as a child of parent.
  static GameObject* Create(std::string name, Transform* parent = nullptr);
  // Destroys at the end of the frame (delay 0) or after delay seconds of scaled time.
  static void Destroy(GameObject* obj, float delay = 0.0f);
  static void Destroy(Component* c);
  // Destroys now: OnDisable and OnDestroy run before this returns.
  static void DestroyImmediate(GameObject* obj);
  // Destroys every child of parent now, first to last: each child's OnDisable
  // and OnDestroy run in that order, then the children leave the parent
  // together (linear time, where destroying them one by one is quadratic).
  static void DestroyChildrenImmediate(GameObject* parent);
  // Moves a root object to the persistent scene, which survives scene loads.
  static void DontDestroyOnLoad(GameObject* obj);

  const std::string& Name() const {
    if (nameWriter_) [[unlikely]]
      WriteName();
    return name_;
  }
  void SetName(std::string n) {
    name_ = std::move(n);
    nameWriter_ = nullptr;
  }
  // Names the object write(out, text, a, b), called when the name is first
  // read rather than now: a board names thousands of objects whose names
  // only tools and traces look at. text must outlive the object (a literal).
  using NameWriter = void (*)(std::string& out, const char* text, int a, int b);
  void SetNameLater(NameWriter write, const char* text, int a, int b) {
    nameWriter_ = write;
    nameText_ = text;
    nameNumbers_[0] = a;
    nameNumbers_[1] = b;
  }
  const std::string& Tag() const { return *tag_; }
  void SetTag(std::string t);
  bool CompareTag(std::string_view t) const { return *tag_ == t; }
  int Layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }
  void SetLayerRecursively(int l);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool IsDestroyed() const { return destroyed_; }

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  Scene* GetScene() const { return scene_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroying_)
        if (auto* t = ComponentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  // Most objects carry one component, none more than a few.
  using ComponentList = InlineVector<std::unique_ptr<Component>, 2>;
  const ComponentList& Components() const { return components_; }

 private:
  friend class Scene;
  friend class SceneManager;
  friend class Transform;
  friend class Lifecycle;
  friend class Component;
  GameObject(std::string&& name, Scene* scene);
  void AttachComponent(std::unique_ptr<Component> c);
  void PropagateActive(bool parentActive);
  void SetSceneRecursive(Scene* s);

  void WriteName() const;

  mutable std::string name_;
  // The name's writer and what it writes from, until the name is first read.
  mutable NameWriter nameWriter_ = nullptr;
  const char* nameText_ = nullptr;
  int nameNumbers_[2] = {0, 0};
  // Tags are few: each object points at the one copy of its tag's text.
  const std::string* tag_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool destroyQueued_ = false;
  bool detachPending_ = false;  // torn down by DestroyChildrenImmediate, not yet detached
  Scene* scene_ = nullptr;
  Transform transform_;
  ComponentList components_;
  ChildTransforms::Owned childObjects_;
};

#undef ENGINE_ARENA_STORAGE

inline Transform* ChildTransforms::Iterator::operator*() const { return &(*it_)->GetTransform(); }
inline Transform* ChildTransforms::operator[](size_t i) const { return &(*owned_)[i]->GetTransform(); }
inline ChildTransforms Transform::Children() const { return ChildTransforms(owner_->childObjects_); }

// Inline: the frame loop and every per-frame update ask these.
inline Transform& Component::GetTransform() const { return owner_->GetTransform(); }
inline bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroying_ && owner_ && owner_->ActiveInHierarchy();
}

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (auto& child : childObjects_)
    if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (auto& c : components_)
    if (!c->destroying_)
      if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
  for (auto& child : childObjects_) child->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->Parent())
    if (auto* c = t->GetGameObject()->GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace Engine
