/*
 * Keeps the object tree working: converts between local and world poses, moves objects between
 * owners, and carries active state down to component callbacks. World values are computed on
 * demand from the parent chain and kept until a change calls MarkDirty, which clears them from the
 * changed transform downwards. Structural edits move the owning pointer from one list to another
 * and bump the shared hierarchy version. Activation runs from parent to child through
 * PropagateActive, which hands each component to Lifecycle, so callbacks can change the tree while
 * it is being walked.
 */
#include "engine/core/Object.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/Lifecycle.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Task.h"

namespace Engine {

// Starts at 1, so a cache whose remembered version is 0 counts as stale on its first check.
uint64_t HierarchyDetail::version = 1;

// ---- Euler angles -----------------------------------------------------------

glm::quat EulerToQuat(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  // The rightmost factor acts first, so this order must match the matrix elements QuatToEuler
  // reads.
  return qy * qx * qz;
}

static float Wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  if (w < 0) w += 360.0f;
  // A tiny negative angle would otherwise read as almost a full turn: -0.0001 becomes 359.9999,
  // then 0. An angle of -90 becomes 270.
  if (w >= 359.9995f) w = 0.0f;
  return w;
}

glm::vec3 QuatToEuler(const glm::quat& q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; R = Ry * Rx * Rz.
  const float m12 = m[2][1];
  // With this order m12 is -sin(x). Rounding can push it just past 1, where asin gives NaN, hence
  // the clamp.
  const float x = std::asin(std::clamp(-m12, -1.0f, 1.0f));
  float y, z;
  // Within about a quarter degree of straight up or down, cos(x) nearly vanishes and the atan2
  // arguments below lose their meaning.
  if (std::abs(m12) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Yaw and roll turn about the same axis here, so roll is set to 0 and yaw takes both: pitch
    // 90, yaw 30, roll 10 reads back as pitch 90, yaw 20, roll 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

// ---- Transform --------------------------------------------------------------

glm::vec3 Transform::Position() const {
  if (!(cached_ & kPosition)) {
    // The parent may answer from its own kept position, so one read can fill the caches of the
    // whole way up.
    worldPosition_ = parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
    Keep(kPosition);
  }
  return worldPosition_;
}

glm::quat Transform::Rotation() const {
  if (!(cached_ & kRotation)) {
    worldRotation_ = parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
    Keep(kRotation);
  }
  return worldRotation_;
}

glm::vec3 Transform::LossyScale() const {
  if (!(cached_ & kScale)) {
    // A product per axis that ignores rotation: a turned child under an unevenly scaled parent is
    // sheared, which three factors cannot express.
    worldScale_ = parent_ ? parent_->LossyScale() * localScale_ : localScale_;
    Keep(kScale);
  }
  return worldScale_;
}

namespace {

// Whether t and every transform above it scale alike on all three axes (and,
// when asked, by invertible factors with an invertible product). Such a chain
// maps a point as one rotation, one scale and one shift, so the kept world
// values stand for the whole walk up (the same point, rounded differently).
bool ScalesUniformly(const Transform& t, bool invertibly) {
  for (const Transform* a = &t; a; a = a->Parent()) {
    const glm::vec3& s = a->LocalScale();
    if (s.x != s.y || s.x != s.z || (invertibly && std::abs(s.x) < 1e-12f)) return false;
  }
  // The product can vanish though no factor does: 1e-7 under 1e-7 gives 1e-14.
  return !invertibly || std::abs(t.LossyScale().x) >= 1e-12f;
}

}  // namespace

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  // Both routes agree on an even chain. Parent at x = 10 with scale 2, child at local x = 1 with
  // scale 3, p.x = 1: here 12 + 6 * 1 = 18; by the walk 1 + 3 = 4, then 10 + 2 * 4 = 18.
  if (parent_ && ScalesUniformly(*this, false)) return Position() + Rotation() * (LossyScale() * p);
  glm::vec3 local = localPosition_ + localRotation_ * (localScale_ * p);
  return parent_ ? parent_->TransformPoint(local) : local;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  if (parent_ && ScalesUniformly(*this, true))
    return (glm::inverse(Rotation()) * (p - Position())) * (1.0f / LossyScale().x);
  // Undoes the outermost transform first, then this one's shift, rotation and scale, the reverse
  // of TransformPoint.
  glm::vec3 inParent = parent_ ? parent_->InverseTransformPoint(p) : p;
  glm::vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
  // An axis scaled to zero has no inverse; its coordinate comes back as 0 instead of infinity.
  auto safe = [](float s) { return std::abs(s) < 1e-12f ? 0.0f : 1.0f / s; };
  return unrotated * glm::vec3(safe(localScale_.x), safe(localScale_.y), safe(localScale_.z));
}

void Transform::SetPosition(const glm::vec3& p) { Assign(localPosition_, parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(const glm::quat& q) {
  // World rotation is parent * local, so the parent's inverse goes on the left.
  Assign(localRotation_, glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * q : q));
}

namespace {
// One hook serves all transforms; while it is null, a watched move just clears the watch.
void (*moveHook)(Transform*) = nullptr;
}  // namespace

void Transform::SetMoveHook(void (*hook)(Transform*)) { moveHook = hook; }

void Transform::WatchNextMove() {
  // Clean now, so the next change is sure to pass through MarkDirty.
  LocalToWorld();
  watched_ = true;
}

// Reached through Moved for a transform that is not stale, or from its parent below. Children
// already stale are skipped, since everything under them is stale too; that holds only as long as
// Keep clears the stale flag all the way up.
void Transform::MarkDirty() {
  cached_ = 0;
  stale_ = true;
  ++moves_;
  if (watched_) {
    // Cleared before the call, so a hook that calls WatchNextMove again stays armed.
    watched_ = false;
    if (moveHook) moveHook(this);
  }
  for (const auto& child : owner_->childObjects_)
    if (Transform* c = &child->transform_; !c->stale_) c->MarkDirty();
}

void Transform::RefreshWorld() const {
  // Most parts stand unturned: the identity is what the cast gives for the
  // unit quaternion (bit for bit), without its products.
  static constexpr glm::quat kUnturned{1, 0, 0, 0};
  glm::mat4 m = std::memcmp(&localRotation_, &kUnturned, sizeof kUnturned) == 0 ? glm::mat4(1.0f) : glm::mat4_cast(localRotation_);
  // Scaling the columns gives rotation * scale; with the position in the last column, a point is
  // scaled, then turned, then shifted.
  m[0] *= localScale_.x;
  m[1] *= localScale_.y;
  m[2] *= localScale_.z;
  m[3] = glm::vec4(localPosition_, 1.0f);
  world_ = parent_ ? parent_->LocalToWorld() * m : m;
  Keep(kMatrix);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
  glm::vec3 f = target - Position();
  // A target at the transform's own position gives no direction, so the rotation stays as it was.
  if (glm::dot(f, f) < 1e-12f) return;
  f = glm::normalize(f);
  glm::vec3 u = up;
  // Looking along up would make the cross product below vanish. With the default up and a target
  // straight overhead, z stands in, giving right = -x and up = +z.
  if (std::abs(glm::dot(f, glm::normalize(u))) > 0.9999f) u = {0, 0, 1};
  const glm::vec3 r = glm::normalize(glm::cross(u, f));
  const glm::vec3 realUp = glm::cross(f, r);
  SetRotation(glm::quat_cast(glm::mat3(r, realUp, f)));
}

Transform* Transform::Find(std::string_view name) const {
  for (Transform* c : Children())
    if (c->owner_->Name() == name) return c;
  return nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  GameObject* obj = owner_;
  // The world pose to keep (read before the move; not needed otherwise).
  glm::vec3 wp{0.0f}, ws{1.0f};
  glm::quat wr{1, 0, 0, 0};
  if (worldPositionStays) {
    wp = Position();
    wr = Rotation();
    ws = LossyScale();
  }

  // Take the object out of its current owner.
  std::unique_ptr<GameObject> owned;
  auto takeFrom = [&](auto& v) {
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it->get() == obj) {
        // Ownership is taken before the slot is erased; erasing a filled slot would destroy the
        // object.
        owned = std::move(*it);
        v.Erase(it);
        return;
      }
  };
  if (parent_) {
    takeFrom(parent_->owner_->childObjects_);
  } else if (obj->scene_) {
    takeFrom(obj->scene_->roots_);
  }
  // An object found in no owner's list is left unchanged.
  if (!owned) return;

  HierarchyChanged();
  parent_ = parent;
  // Must follow the new parent_ and precede the setters below, so world values are derived from
  // the new chain.
  Moved();
  if (parent) {
    parent->owner_->childObjects_.PushBack(std::move(owned));
    if (parent->owner_->scene_ != obj->scene_) obj->SetSceneRecursive(parent->owner_->scene_);
  } else {
    Scene* s = obj->scene_ ? obj->scene_ : SceneManager::ActiveScene();
    obj->SetSceneRecursive(s);
    s->roots_.PushBack(std::move(owned));
  }
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    glm::vec3 ps = parent ? parent->LossyScale() : glm::vec3(1.0f);
    auto div = [](float a, float b) { return std::abs(b) < 1e-12f ? a : a / b; };
    // World scale 6 under a parent of scale 2 needs local scale 3. Where the parent's scale is
    // zero, the world factor is stored as it is.
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    Moved();
  }
  // Comes last, so callbacks see the new parent and the final pose.
  obj->PropagateActive(parent ? parent->owner_->activeInHierarchy_ : true);
}

size_t Transform::GetSiblingIndex() const {
  if (!parent_ && !owner_->scene_) return 0;
  auto indexIn = [this](const auto& siblings) {
    for (size_t i = 0; i < siblings.Size(); ++i)
      if (siblings[i].get() == owner_) return i;
    // Not in its list: a child reports one past the last sibling, a root reports 0.
    return parent_ ? siblings.Size() : 0;
  };
  return parent_ ? indexIn(parent_->owner_->childObjects_) : indexIn(owner_->scene_->roots_);
}

void Transform::SetAsLastSibling() {
  HierarchyChanged();
  // Rotating keeps the order of the others.
  auto toBack = [](auto& v, auto pred) {
    auto it = std::find_if(v.begin(), v.end(), pred);
    // Moving b in [a, b, c, d] gives [a, c, d, b].
    if (it != v.end()) std::rotate(it, it + 1, v.end());
  };
  auto isOwner = [this](const std::unique_ptr<GameObject>& o) { return o.get() == owner_; };
  if (parent_) {
    toBack(parent_->owner_->childObjects_, isOwner);
  } else if (owner_->scene_) {
    toBack(owner_->scene_->roots_, isOwner);
  }
}

// ---- Component --------------------------------------------------------------

const std::string& Component::Name() const { return owner_->Name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || destroying_) return;
  enabled_ = enabled;
  // On an inactive object just the flag changes; PropagateActive reads it when the object is
  // switched on.
  if (!owner_->ActiveInHierarchy()) return;
  if (enabled) {
    Lifecycle::EnableIfActive(this);
  } else {
    Lifecycle::DisableIfEnabled(this);
  }
}

// ---- GameObject -------------------------------------------------------------

namespace {
// Every tag any object has had; node-based, so each text stays where it is,
// and never destroyed, so an object outliving the statics still has its tag.
const std::string* InternTag(std::string t) {
  static auto* tags = new std::set<std::string, std::less<>>;
  // Inserting a text already present returns the existing entry, so equal tags share one pointer.
  return &*tags->insert(std::move(t)).first;
}
const std::string* Untagged() {
  static const std::string* untagged = InternTag("Untagged");
  return untagged;
}
}  // namespace

GameObject::GameObject(std::string&& name, Scene* scene)
    : name_(std::move(name)), tag_(Untagged()), scene_(scene), transform_(this) {}

void GameObject::SetTag(std::string t) { tag_ = *tag_ == t ? tag_ : InternTag(std::move(t)); }

void GameObject::WriteName() const {
  // name_ may still hold the name given at creation, which the writer replaces.
  name_.clear();
  nameWriter_(name_, nameText_, nameNumbers_[0], nameNumbers_[1]);
  nameWriter_ = nullptr;
}

GameObject::~GameObject() {
  // Children first, then our components; handles die with their Entity.
  childObjects_.Clear();
  components_.Clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  Scene* scene = parent ? parent->owner_->scene_ : SceneManager::ActiveScene();
  auto obj = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
  GameObject* raw = obj.get();
  HierarchyChanged();
  if (parent) {
    // Set directly, without Moved: a new transform is stale and has nothing cached.
    raw->transform_.parent_ = parent;
    // Taken over before any component is attached, so AttachComponent holds back Awake under an
    // inactive parent.
    raw->activeInHierarchy_ = parent->owner_->activeInHierarchy_;
    parent->owner_->childObjects_.PushBack(std::move(obj));
  } else {
    scene->roots_.PushBack(std::move(obj));
  }
  return raw;
}

void GameObject::Destroy(GameObject* obj, float delay) {
  if (obj) Lifecycle::QueueDestroy(obj, delay);
}

void GameObject::Destroy(Component* c) {
  if (c) Lifecycle::QueueDestroy(c);
}

void GameObject::DestroyImmediate(GameObject* obj) {
  if (obj) Lifecycle::DestroyNow(obj);
}

void GameObject::DestroyChildrenImmediate(GameObject* parent) {
  if (parent) Lifecycle::DestroyChildrenNow(parent);
}

void GameObject::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  // Only roots move; a child travels with its root.
  Transform* t = &obj->transform_;
  while (t->parent_) t = t->parent_;
  GameObject* root = t->owner_;
  Scene* persistent = SceneManager::PersistentScene();
  if (root->scene_ == persistent) return;
  auto& roots = root->scene_->roots_;
  for (auto it = roots.begin(); it != roots.end(); ++it)
    if (it->get() == root) {
      // Moved out first, so that Erase does not destroy the root; returning right after avoids
      // using the invalidated iterator.
      auto owned = std::move(*it);
      roots.Erase(it);
      root->SetSceneRecursive(persistent);
      persistent->roots_.PushBack(std::move(owned));
      return;
    }
}

void GameObject::SetSceneRecursive(Scene* s) {
  // Each object keeps its own scene pointer, which Create and SetParent read, so the whole subtree
  // must change together.
  scene_ = s;
  for (auto& c : childObjects_) c->SetSceneRecursive(s);
}

void GameObject::SetLayerRecursively(int l) {
  layer_ = l;
  for (auto& c : childObjects_) c->SetLayerRecursively(l);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  // Under an inactive parent this records activeSelf_ but runs no callbacks, as the effective
  // state stays off.
  PropagateActive(transform_.parent_ ? transform_.parent_->owner_->activeInHierarchy_ : true);
}

void GameObject::PropagateActive(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // Index loops: a callback may add components.
    for (size_t i = 0; i < components_.Size(); ++i) {
      // A callback may switch the object again; the newer state wins.
      if (activeInHierarchy_ != now) return;
      Component* c = components_[i].get();
      if (c->destroying_) continue;
      if (now) {
        // Components attached while the object was inactive get their Awake here, before OnEnable
        // and even when disabled.
        if (!c->awoken_) Lifecycle::Awaken(c);
        if (c->enabled_) Lifecycle::EnableIfActive(c);
      } else {
        Lifecycle::DisableIfEnabled(c);
        // Runs for disabled components too, so deactivating an object stops the tasks of them all.
        Tasks::StopAll(c);
      }
    }
  }
  // Passes the current state rather than now, and rereads the size each round, as callbacks may
  // have changed either. A child whose own activeSelf_ is false stays off and passes false on.
  for (size_t i = 0; i < childObjects_.Size(); ++i) childObjects_[i]->PropagateActive(activeInHierarchy_);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // Owner, list entry and registration are all in place before Awake runs, so the callback can use
  // its object and siblings.
  raw->owner_ = this;
  HierarchyChanged();
  components_.PushBack(std::move(c));
  Lifecycle::Register(raw);
  if (activeInHierarchy_) {
    Ref<Component> alive(raw);
    Lifecycle::Awaken(raw);
    // Awake may have destroyed the component or switched its object off.
    if (alive && raw->enabled_ && !raw->destroying_ && activeInHierarchy_) Lifecycle::EnableIfActive(raw);
  }
}

}  // namespace Engine
