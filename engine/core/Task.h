#pragma once
// Main-thread tasks as C++20 coroutines. A task runs until its first await at
// once, then resumes in later frames:
//
//   Engine::Task Blink(Light* l) {
//     co_await Engine::Seconds(0.5f);     // scaled time
//     co_await Engine::RealSeconds(1.0f); // real time
//     co_await Engine::NextFrame();
//     co_await Engine::NextPhysicsStep();
//   }
//   Engine::Tasks::Start(this, Blink(light));
//
// A task started for a component is destroyed, mid-await, with it.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/Handle.h"

namespace Engine {

class Component;

class Task {
 public:
  struct promise_type {
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from a pool of freed frames, so a task started during play
    // (once one of its size has run before) allocates nothing. Main thread only,
    // as the scheduler is.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  Task() = default;
  explicit Task(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  ~Task() {
    if (handle_) handle_.destroy();
  }
  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

 private:
  std::coroutine_handle<promise_type> handle_;
};

enum class WaitKind { Frame, ScaledTime, RealTime, PhysicsStep, Condition };

struct WaitRequest {
  WaitKind kind = WaitKind::Frame;
  double until = 0.0;
  std::function<bool()> condition;
};

// Every awaitable below parks the running task in the scheduler.
struct TaskAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};

TaskAwaiter NextFrame();
TaskAwaiter Seconds(float scaledSeconds);
TaskAwaiter RealSeconds(float realSeconds);
TaskAwaiter NextPhysicsStep();
TaskAwaiter WaitUntil(std::function<bool()> condition);

// Handle to a running task; reads as stopped once it ended or was stopped.
struct TaskId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

class Tasks {
 public:
  // Starts a task owned by a component (or by no one when owner is null).
  static TaskId Start(Component* owner, Task task);
  static void Stop(TaskId id);
  static void StopAll(Component* owner);
  static bool IsRunning(TaskId id);
  static size_t Count();

  // Engine internals: resume the tasks whose wait is over.
  static void ResumePhysics();
  static void ResumeFrame();
  static void Reset();
};

}  // namespace Engine
