/*
 * Runs coroutines as tasks, each optionally owned by a component. Start runs a task at once up to
 * its first wait; awaiting stores the wait in the current entry, and the frame loop's
 * ResumePhysics and ResumeFrame resume the entries whose wait is over. A killed entry stays in the
 * list, marked dead, until Compact removes it. Coroutine frames are recycled through free lists by
 * size. The shared state has no locks, so all of this must stay on one thread.
 */
#include "engine/core/Task.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Poison.h"
#include "engine/core/Time.h"


namespace Engine {

// Start raises this count and Kill lowers it; StopAll relies on it to skip its scan at zero.
uint32_t& OwnedTaskCount(Component& c) { return c.tasks_; }

namespace {

struct Entry {
  uint64_t id = 0;
  std::coroutine_handle<> handle;
  Ref<Component> owner;
  bool owned = false;
  bool counted = false;  // counted in its owner's running tasks
  bool dead = false;
  bool running = false;  // being resumed: destroy its frame only after it suspends
  WaitRequest wait;
  int parkedFrame = 0;
  uint64_t parkedStep = 0;
};

struct TaskState {
  // Held by pointer so that an Entry keeps its address when a running task starts others and the
  // list grows.
  std::vector<std::unique_ptr<Entry>> entries;
  std::vector<std::unique_ptr<Entry>> spare;  // finished entries, reused by Start
  Entry* current = nullptr;
  uint64_t nextId = 0;
  uint64_t physicsSteps = 0;
  bool holes = false;
  TaskState() {
    entries.reserve(256);
    spare.reserve(256);
  }
};

TaskState& S() {
  static TaskState s;
  return s;
}

// Marks the entry dead and frees its coroutine frame, unless the task is running: a frame must not
// be destroyed under its own code, so Resume does that once the task suspends.
void Kill(Entry& e) {
  if (e.dead) return;
  e.dead = true;
  S().holes = true;
  if (e.counted) {
    e.counted = false;
    if (Component* owner = e.owner.Get()) --OwnedTaskCount(*owner);
  }
  if (e.handle && !e.running) {
    auto h = e.handle;
    e.handle = {};
    h.destroy();
  }
}

// Resumes one task; it either parks again (its awaiter sets the wait) or ends.
void Resume(Entry& e) {
  auto& s = S();
  // Resumes nest: a task that starts another becomes current again when the inner one parks or
  // ends.
  Entry* saved = s.current;
  s.current = &e;
  e.running = true;
  e.handle.resume();
  e.running = false;
  s.current = saved;
  if (e.handle && (e.dead || e.handle.done())) {
    // Kill returns at once on a dead entry, so a task stopped during its own run needs the mark
    // cleared to get its frame freed. Its counted flag is already false, so the owner's count does
    // not drop twice.
    e.dead = false;
    Kill(e);
  }
}

bool OwnerGone(const Entry& e) { return e.owned && !e.owner; }

void Compact() {
  auto& s = S();
  // While a task runs, its Resume and the loop in ResumeWhere still rely on the entries and their
  // places.
  if (!s.holes || s.current) return;
  auto kept = s.entries.begin();
  for (auto& e : s.entries) {
    if (!e->dead) {
      if (&*kept != &e) *kept = std::move(e);
      ++kept;
    } else if (s.spare.size() < s.spare.capacity()) {
      *e = Entry{};
      // The spare list stays within its reserved capacity; surplus dead entries are freed by the
      // erase below.
      s.spare.push_back(std::move(e));
    }
  }
  s.entries.erase(kept, s.entries.end());
  s.holes = false;
}

template <class Ready>
void ResumeWhere(Ready&& ready) {
  auto& s = S();
  // Tasks started during the pass have already run to their first await and are left for a later
  // pass.
  const size_t n = s.entries.size();
  for (size_t i = 0; i < n; ++i) {
    Entry& e = *s.entries[i];
    if (e.dead) continue;
    // Killed instead of resumed, since the task's code may use the owner that no longer exists.
    if (OwnerGone(e)) {
      Kill(e);
      continue;
    }
    if (ready(e)) Resume(e);
  }
  Compact();
}

}  // namespace

namespace {

// Freed coroutine frames by size class (64-byte steps up to 2 KiB), each an
// intrusive list threaded through the frames themselves.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 32;
struct FreeFrame {
  FreeFrame* next;
};
FreeFrame* freeFrames[kFrameClasses] = {};

// Rounds up to whole steps: 100 bytes give class 2, a 128-byte block. 1984 bytes give 31, the
// largest class kept; 1985 give 32, which goes to the plain heap.
std::size_t FrameClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep; }

}  // namespace

void* Task::promise_type::operator new(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) return ::operator new(size);
  if (FreeFrame* f = freeFrames[c]) {
    // The whole block must be accessible again before the new coroutine frame is written into it.
    UnpoisonMemory(f, c * kFrameStep);
    freeFrames[c] = f->next;
    return f;
  }
  return ::operator new(c * kFrameStep);
}

// The size must give the same class as at allocation, as the block itself does not record it.
// Pooled blocks stay in their list for reuse.
void Task::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = freeFrames[c];
  freeFrames[c] = f;
  // A resumed dangling handle must still be caught in the sanitizer build.
  // The list link stays readable; the rest of a freed frame is poisoned.
  PoisonMemory(reinterpret_cast<char*>(f) + sizeof(void*), c * kFrameStep - sizeof(void*));
}

void Task::promise_type::unhandled_exception() {
  try {
    // Rethrows the exception in flight to learn its type. It is logged and goes no further, so the
    // task ends like a finished one and the frame loop carries on.
    throw;
  } catch (const std::exception& ex) {
    Log::Error(std::string("Task failed: ") + ex.what());
  } catch (...) {
    Log::Error("Task failed with an unknown exception");
  }
}

void TaskAwaiter::await_suspend(std::coroutine_handle<>) {
  Entry* e = S().current;
  if (!e) return;  // awaited outside the scheduler: resumes never
  e->wait = std::move(request);
  e->parkedFrame = Time::FrameIndex();
  e->parkedStep = S().physicsSteps;
}

TaskAwaiter NextFrame() { return TaskAwaiter{{WaitKind::Frame, 0.0, nullptr}}; }
// The deadline is fixed when this is called, not when the result is awaited: Seconds(0.5f) at time
// 10 waits for 10.5.
TaskAwaiter Seconds(float s) { return TaskAwaiter{{WaitKind::ScaledTime, Time::ScaledTime() + static_cast<double>(s), nullptr}}; }
TaskAwaiter RealSeconds(float s) {
  return TaskAwaiter{{WaitKind::RealTime, Time::RealtimeSinceStartup() + static_cast<double>(s), nullptr}};
}
TaskAwaiter NextPhysicsStep() { return TaskAwaiter{{WaitKind::PhysicsStep, 0.0, nullptr}}; }
TaskAwaiter WaitUntil(std::function<bool()> c) { return TaskAwaiter{{WaitKind::Condition, 0.0, std::move(c)}}; }

TaskId Tasks::Start(Component* owner, Task task) {
  auto handle = task.Release();
  if (!handle) return {};
  auto& s = S();
  std::unique_ptr<Entry> e;
  if (!s.spare.empty()) {
    e = std::move(s.spare.back());
    s.spare.pop_back();
  } else {
    e = std::make_unique<Entry>();
  }
  e->id = ++s.nextId;
  e->handle = handle;
  e->owner = Ref<Component>(owner);
  e->owned = owner != nullptr;
  e->counted = owner != nullptr;
  if (owner) ++OwnedTaskCount(*owner);
  Entry* raw = e.get();
  s.entries.push_back(std::move(e));
  // raw stays valid even if the task starts or stops others, because Compact does nothing while a
  // task is current.
  Resume(*raw);  // runs to its first await now
  // Ids count from 1, so 0 marks a task that already ended in its first run.
  TaskId id{raw->dead ? 0 : raw->id};
  return id;
}

// A task that stops itself still runs on to its next await; its frame is freed then.
void Tasks::Stop(TaskId id) {
  for (auto& e : S().entries)
    if (e->id == id.value) Kill(*e);
  Compact();
}

void Tasks::StopAll(Component* owner) {
  if (!owner) return;
  // Every component destroyed asks: most own no task, and then no entry is looked at.
  if (OwnedTaskCount(*owner) != 0)
    for (auto& e : S().entries)
      if (e->owned && e->owner.Get() == owner) Kill(*e);
  Compact();
}

bool Tasks::IsRunning(TaskId id) {
  for (auto& e : S().entries)
    if (e->id == id.value) return !e->dead;
  return false;
}

size_t Tasks::Count() {
  size_t n = 0;
  for (auto& e : S().entries) n += !e->dead;
  return n;
}

void Tasks::ResumePhysics() {
  ++S().physicsSteps;
  const uint64_t step = S().physicsSteps;
  // When the count goes from 4 to 5, a task parked in this step's FixedUpdate holds 4 and resumes,
  // while one parking during this pass holds 5 and waits for the next step.
  ResumeWhere([step](Entry& e) { return e.wait.kind == WaitKind::PhysicsStep && e.parkedStep < step; });
}

void Tasks::ResumeFrame() {
  const int frame = Time::FrameCount();
  const double now = Time::ScaledTime();
  const double real = Time::RealtimeSinceStartup();
  ResumeWhere([&](Entry& e) {
    if (e.parkedFrame >= frame) return false;  // parked during this frame
    switch (e.wait.kind) {
      case WaitKind::Frame: return true;
      // The small margin keeps rounding in the summed times from costing an extra frame.
      case WaitKind::ScaledTime: return now + 1e-9 >= e.wait.until;
      case WaitKind::RealTime: return real + 1e-9 >= e.wait.until;
      case WaitKind::Condition: return !e.wait.condition || e.wait.condition();
      case WaitKind::PhysicsStep: return false;
    }
    return false;
  });
}

// nextId is kept, so a TaskId from before the reset cannot match a later task.
void Tasks::Reset() {
  auto& s = S();
  for (auto& e : s.entries) Kill(*e);
  s.entries.clear();
  s.spare.clear();
  s.holes = false;
  s.current = nullptr;
  s.physicsSteps = 0;
}

}  // namespace Engine
