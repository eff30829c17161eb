#include "engine/core/Runtime.h"

#include <algorithm>

#include "engine/core/Lifecycle.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace Engine {

namespace {

struct TimedDestroy {
  Ref<GameObject> obj;
  float at;
};

struct Hook {
  int id;
  Phase phase;
  std::function<void()> fn;
};

struct LoopState {
  std::vector<Component*> all;  // every live component, creation order; null = removed
  // Per call (Update, LateUpdate, FixedUpdate): the started components that
  // still take it, creation order, null = removed. A component joins the lists
  // when it starts and leaves one when it turns out not to need that call, so
  // neither a still board nor the screens not yet shown cost these loops.
  std::vector<Component*> phase[3];
  bool holes = false;
  size_t allHoles = 0;  // removed entries in all
  std::vector<Ref<Component>> startQueue;
  std::vector<Ref<Component>> startScratch;
  std::vector<Ref<Component>> joining;  // started, not yet in the lists
  std::vector<Component*> joinScratch;
  std::vector<Ref<GameObject>> destroyQueue;
  std::vector<Ref<GameObject>> destroyScratch;
  std::vector<Ref<Component>> destroyComponents;
  std::vector<TimedDestroy> timed;
  std::vector<Hook> hooks;
  int nextHook = 0;
  double physicsDebt = 0.0;
  bool quit = false;
  bool inFrame = false;  // a frame may not start inside another

  LoopState() {
    all.reserve(4096);
    for (auto& p : phase) p.reserve(4096);
    startQueue.reserve(1024);
    startScratch.reserve(1024);
    joining.reserve(1024);
    joinScratch.reserve(1024);
    destroyQueue.reserve(256);
    destroyScratch.reserve(256);
  }
};

// Made on first use; the pointer keeps the lookup inline, as every
// component's registration and enable asks for it.
[[gnu::noinline]] LoopState& MakeL() {
  static LoopState s;
  return s;
}
LoopState* loop = nullptr;
inline LoopState& L() { return loop ? *loop : *(loop = &MakeL()); }

void RunHooks(Phase p) {
  auto& hooks = L().hooks;
  for (size_t i = 0; i < hooks.size(); ++i)
    if (hooks[i].phase == p) hooks[i].fn();
}

// Calls one lifecycle method on every component that has started and is active.
}  // namespace

namespace {
constexpr size_t PhaseOf(uint8_t skipBit) {
  return skipBit == Component::kSkipUpdate ? 0 : skipBit == Component::kSkipLateUpdate ? 1 : 2;
}
}  // namespace

template <class Fn>
void Lifecycle::ForEachRunning(uint8_t skipBit, Fn&& fn) {
  auto& s = L();
  const size_t p = PhaseOf(skipBit);
  auto& list = s.phase[p];
  const size_t n = list.size();  // components added during the pass wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c) continue;
    if (c->skip_ & skipBit) {
      list[i] = nullptr;
      c->phaseIndex_[p] = Component::kNoSlot;
      s.holes = true;
      continue;
    }
    if (c->started_ && c->IsActiveAndEnabled()) {
      fn(c);
      // The empty default marked it: it needs the call no more. A component
      // destroyed by its call has left the slot (read it first).
      if (list[i] == c && (c->skip_ & skipBit)) {
        list[i] = nullptr;
        c->phaseIndex_[p] = Component::kNoSlot;
        s.holes = true;
      }
    }
  }
}

namespace {

}  // namespace

void Lifecycle::RunStarts() {
  auto& s = L();
  // Start may create components that must start in this same frame, so repeat
  // until a pass adds nothing new.
  while (!s.startQueue.empty()) {
    std::swap(s.startQueue, s.startScratch);
    for (size_t i = 0; i < s.startScratch.size(); ++i) {
      Component* c = s.startScratch[i].Get();
      if (!c || c->Started()) continue;
      if (!c->IsActiveAndEnabled()) {
        c->startQueued_ = false;  // its next OnEnable queues it again
        continue;
      }
      c->started_ = true;
      c->startQueued_ = false;
      s.joining.emplace_back(c);
      c->Start();
    }
    s.startScratch.clear();
  }
  JoinPhases();
}

// Puts the components started since the last call into the phase lists at
// their places in creation order, as if they had been there all along.
void Lifecycle::JoinPhases() {
  auto& s = L();
  if (s.joining.empty()) return;
  auto& joiners = s.joinScratch;
  joiners.clear();
  for (const Ref<Component>& r : s.joining)
    if (Component* c = r.Get(); c && !c->destroying_ && c->loopIndex_ != Component::kNoSlot) joiners.push_back(c);
  s.joining.clear();
  std::sort(joiners.begin(), joiners.end(), [](const Component* a, const Component* b) { return a->loopIndex_ < b->loopIndex_; });
  Compact();  // the merge below reads every slot's place
  for (size_t p = 0; p < 3; ++p) {
    auto& list = s.phase[p];
    size_t k = 0;
    for (Component* c : joiners) k += c->phaseIndex_[p] == Component::kNoSlot;
    size_t i = list.size(), w = list.size() + k;
    list.resize(w);
    // Backwards, so each element moves once and nothing is overwritten unread.
    for (size_t j = joiners.size(); j > 0;) {
      Component* c = joiners[j - 1];
      if (c->phaseIndex_[p] != Component::kNoSlot) {
        --j;
        continue;
      }
      Component* moved = i > 0 ? list[i - 1] : nullptr;
      Component* next = moved && moved->loopIndex_ > c->loopIndex_ ? (--i, moved) : (--j, c);
      list[--w] = next;
      next->phaseIndex_[p] = static_cast<uint32_t>(w);
    }
  }
}

namespace {

void ProcessDestroys() {
  auto& s = L();
  const float now = Time::ScaledTime();
  for (size_t i = 0; i < s.timed.size();) {
    if (!s.timed[i].obj) {
      s.timed[i] = s.timed.back();
      s.timed.pop_back();
    } else if (s.timed[i].at <= now) {
      s.destroyQueue.push_back(s.timed[i].obj);
      s.timed[i] = s.timed.back();
      s.timed.pop_back();
    } else {
      ++i;
    }
  }
  while (!s.destroyComponents.empty()) {
    auto refs = std::move(s.destroyComponents);
    s.destroyComponents.clear();
    for (auto& r : refs)
      if (Component* c = r.Get()) Lifecycle::DestroyComponentNow(c);
  }
  // OnDestroy may queue more; drain until quiet.
  while (!s.destroyQueue.empty()) {
    std::swap(s.destroyQueue, s.destroyScratch);
    for (auto& r : s.destroyScratch)
      if (GameObject* o = r.Get()) Lifecycle::DestroyNow(o);
    s.destroyScratch.clear();
  }
}

}  // namespace

namespace {

// Closes the holes of the list of every component, keeping its order.
void CompactAll(LoopState& s) {
  size_t w = 0;
  for (Component* c : s.all)
    if (c) {
      Lifecycle::SetLoopIndex(c, w);
      s.all[w++] = c;
    }
  s.all.resize(w);
  s.allHoles = 0;
}

}  // namespace

void Lifecycle::Compact() {
  auto& s = L();
  if (!s.holes) return;
  CompactAll(s);
  for (size_t p = 0; p < 3; ++p) {
    auto& list = s.phase[p];
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
      Component* c = list[r];
      if (!c) continue;
      c->phaseIndex_[p] = static_cast<uint32_t>(w);
      list[w++] = c;
    }
    list.resize(w);
  }
  s.holes = false;
}

void Lifecycle::Teardown(GameObject* obj) {
  if (obj->destroyed_) return;
  obj->destroyed_ = true;
  HierarchyChanged();
  for (size_t i = 0; i < obj->components_.Size(); ++i) {
    Component* c = obj->components_[i].get();
    if (c->destroying_) continue;
    Lifecycle::DisableIfEnabled(c);
    c->destroying_ = true;
    if (c->awoken_) c->OnDestroy();
    Tasks::StopAll(c);
    Lifecycle::Unregister(c);
  }
  for (size_t i = 0; i < obj->childObjects_.Size(); ++i) Teardown(obj->childObjects_[i].get());
}

// ---- Lifecycle --------------------------------------------------------------

void Lifecycle::Register(Component* c) {
  ENGINE_ASSERT(c->loopIndex_ == Component::kNoSlot, "component registered with the frame loop twice");
  auto& all = L().all;
  c->loopIndex_ = static_cast<uint32_t>(all.size());
  all.push_back(c);
}

void Lifecycle::Unregister(Component* c) {
  auto& s = L();
  if (c->loopIndex_ < s.all.size() && s.all[c->loopIndex_] == c) {
    s.all[c->loopIndex_] = nullptr;
    s.holes = true;
    ++s.allHoles;
  }
  c->loopIndex_ = Component::kNoSlot;
  for (size_t p = 0; p < 3; ++p) {
    auto& list = s.phase[p];
    if (c->phaseIndex_[p] < list.size() && list[c->phaseIndex_[p]] == c) {
      list[c->phaseIndex_[p]] = nullptr;
      s.holes = true;
    }
    c->phaseIndex_[p] = Component::kNoSlot;
  }
}

void Lifecycle::Awaken(Component* c) {
  ENGINE_ASSERT(!c->destroying_, "Awake called on a component being destroyed");
  if (c->awoken_) return;
  c->awoken_ = true;
  c->Awake();
}

void Lifecycle::EnableIfActive(Component* c) {
  if (c->enableCalled_ || c->destroying_ || !c->enabled_ || !c->owner_->ActiveInHierarchy()) return;
  if (!c->awoken_) Awaken(c);
  if (c->destroying_ || !c->enabled_) return;
  c->enableCalled_ = true;
  c->OnEnable();
  if (!c->started_) QueueStart(c);
}

void Lifecycle::DisableIfEnabled(Component* c) {
  if (!c->enableCalled_) return;
  c->enableCalled_ = false;
  c->OnDisable();
}

void Lifecycle::QueueStart(Component* c) {
  if (c->startQueued_ || c->started_) return;
  c->startQueued_ = true;
  L().startQueue.emplace_back(c);
}

void Lifecycle::QueueDestroy(GameObject* obj, float delay) {
  if (obj->destroyQueued_ || obj->destroyed_) return;
  if (delay > 0.0f) {
    L().timed.push_back({Ref<GameObject>(obj), Time::ScaledTime() + delay});
    return;
  }
  obj->destroyQueued_ = true;
  L().destroyQueue.emplace_back(obj);
}

void Lifecycle::QueueDestroy(Component* c) { L().destroyComponents.emplace_back(c); }

void Lifecycle::DestroyNow(GameObject* obj) {
  if (obj->destroyed_) return;
  Teardown(obj);
  // Detach from the owner; the unique_ptr going out of scope frees the tree.
  std::unique_ptr<GameObject> owned;
  auto takeFrom = [&](auto& v) {
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it->get() == obj) {
        owned = std::move(*it);
        v.Erase(it);
        return;
      }
  };
  HierarchyChanged();
  if (Transform* p = obj->transform_.parent_) {
    takeFrom(p->owner_->childObjects_);
  } else if (obj->scene_) {
    takeFrom(obj->scene_->roots_);
  }
  owned.reset();
}

void Lifecycle::DestroyChildrenNow(GameObject* parent) {
  if (parent->destroyed_) return;
  // Refs, not pointers: an OnDestroy may destroy a later sibling, or the parent.
  std::vector<Ref<GameObject>> children;
  children.reserve(parent->childObjects_.Size());
  for (auto& c : parent->childObjects_) children.emplace_back(c.get());
  Ref<GameObject> alive(parent);
  for (auto& r : children) {
    GameObject* c = r.Get();
    // Skip a child that left the parent or whose destruction is already under way.
    if (!c || c->destroyed_ || c->transform_.parent_ != &parent->transform_) continue;
    Teardown(c);
    c->detachPending_ = true;
  }
  if (!alive) return;
  // Detach in one pass over each list, then free the children in their order.
  std::vector<std::unique_ptr<GameObject>> owned;
  owned.reserve(children.size());
  auto& objects = parent->childObjects_;
  size_t w = 0;
  for (size_t i = 0; i < objects.Size(); ++i) {
    if (objects[i]->detachPending_)
      owned.push_back(std::move(objects[i]));
    else if (w++ != i)
      objects[w - 1] = std::move(objects[i]);
  }
  objects.Resize(w);
  HierarchyChanged();
  owned.clear();
  DropTornDown();
}

void Lifecycle::DropTornDown() {
  // After most of the components went at once (a board unloaded), the list
  // of every component and the queue of those waiting to start let go of
  // them now, so that a board built before the next frame (a restart) does
  // not first grow them by a board's worth of holes and copy them as they
  // grow. Neither list is walked while components run their calls; the
  // update lists, which are, keep their holes until the frame compacts them.
  auto& s = L();
  if (s.allHoles > 1024 && s.allHoles * 2 > s.all.size()) CompactAll(s);
  if (s.startQueue.size() > 1024) std::erase_if(s.startQueue, [](const Ref<Component>& r) { return !r; });
}

void Lifecycle::DestroyComponentNow(Component* c) {
  if (c->destroying_) return;
  DisableIfEnabled(c);
  c->destroying_ = true;
  HierarchyChanged();
  if (c->awoken_) c->OnDestroy();
  Tasks::StopAll(c);
  Unregister(c);
  auto& v = c->owner_->components_;
  v.Erase(std::remove_if(v.begin(), v.end(), [c](const std::unique_ptr<Component>& p) { return p.get() == c; }), v.end());
  HierarchyChanged();
}

// ---- Runtime ----------------------------------------------------------------

void Runtime::Frame(double realDt) {
  auto& s = L();
  ENGINE_ASSERT(!s.inFrame, "Runtime::Frame called from inside a frame");
  // The store's changes during the frame reach the disk together at its end.
  Prefs::HoldWrites();
  struct InFrame {
    bool& flag;
    ~InFrame() {  // also when a frame ends in an exception
      flag = false;
      Prefs::ReleaseWrites();
    }
  } inFrame{s.inFrame = true};
  Time::Advance(realDt);
  Input::Latch();
  RunHooks(Phase::Input);

  // Physics steps on scaled time at the physics step length.
  s.physicsDebt += std::min<double>(Time::DeltaTime(), Time::MaximumDeltaTime());
  int guard = 0;
  while (Time::FixedDeltaTime() > 0.0f && s.physicsDebt + 1e-9 >= Time::FixedDeltaTime() && guard++ < 1000) {
    s.physicsDebt -= Time::FixedDeltaTime();
    Time::BeginFixedStep();
    Lifecycle::ForEachRunning(Component::kSkipFixedUpdate, [](Component* c) { c->FixedUpdate(); });
    RunHooks(Phase::PhysicsStep);
    Tasks::ResumePhysics();
    Time::EndFixedStep();
  }

  Lifecycle::RunStarts();
  Lifecycle::ForEachRunning(Component::kSkipUpdate, [](Component* c) { c->Update(); });
  Tasks::ResumeFrame();
  RunHooks(Phase::Tweens);
  Lifecycle::ForEachRunning(Component::kSkipLateUpdate, [](Component* c) { c->LateUpdate(); });

  ProcessDestroys();
  SceneManager::AdvanceLoads();
  SceneManager::ActivatePending();
  RunHooks(Phase::Render);
  Lifecycle::Compact();
}

int Runtime::AddHook(Phase phase, std::function<void()> fn) {
  auto& s = L();
  s.hooks.push_back({++s.nextHook, phase, std::move(fn)});
  return s.nextHook;
}

void Runtime::RemoveHook(int id) {
  std::erase_if(L().hooks, [id](const Hook& h) { return h.id == id; });
}

size_t Runtime::ComponentCount() {
  size_t n = 0;
  for (auto* c : L().all) n += c != nullptr;
  return n;
}

void Runtime::RenderOnly() { RunHooks(Phase::Render); }
void Runtime::Quit() { L().quit = true; }
bool Runtime::QuitRequested() { return L().quit; }

void Runtime::FlushDestroyed() {
  ProcessDestroys();
  Lifecycle::Compact();
}

void Runtime::Reset() {
  SceneManager::Reset();
  Tasks::Reset();
  auto& s = L();
  s.startQueue.clear();
  s.destroyQueue.clear();
  s.destroyComponents.clear();
  s.timed.clear();
  s.physicsDebt = 0.0;
  s.quit = false;
  Lifecycle::Compact();
}

}  // namespace Engine
