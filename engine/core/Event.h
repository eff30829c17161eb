#pragma once
// Multicast events. Handlers run in subscription order; subscribing returns a
// Subscription that unsubscribes when destroyed, so a component holding one
// stops listening when it dies. Adding or removing handlers while the event is
// being raised is safe: removed handlers are not called again, added ones wait
// for the next raise.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

class Subscription {
 public:
  Subscription() = default;
  Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : cancel_(std::move(o.cancel_)) { o.cancel_ = nullptr; }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      cancel_ = std::move(o.cancel_);
      o.cancel_ = nullptr;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }
  void Reset() {
    if (cancel_) {
      auto c = std::move(cancel_);
      cancel_ = nullptr;
      c();
    }
  }
  bool Active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() : state_(std::make_shared<State>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler h) {
    uint64_t id = ++state_->nextId;
    state_->handlers.push_back(std::make_unique<Entry>(Entry{id, std::move(h)}));
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) Remove(*s, id);
    });
  }

  // Raises the event; handlers added during the raise wait for the next one.
  void Invoke(Args... args) {
    auto keep = state_;  // a handler may destroy the event's owner
    State& s = *keep;
    ++s.raising;
    const size_t count = s.handlers.size();
    for (size_t i = 0; i < count && i < s.handlers.size(); ++i) {
      // Entries live on the heap and are only freed once no raise is running,
      // so a handler that unsubscribes itself or adds others stays valid.
      Entry* e = s.handlers[i].get();
      if (e->id != 0 && e->fn) e->fn(args...);
    }
    if (--s.raising == 0 && s.dirty) Compact(s);
  }

  size_t SubscriberCount() const {
    size_t n = 0;
    for (auto& h : state_->handlers) n += h->id != 0;
    return n;
  }
  bool HasSubscribers() const { return SubscriberCount() > 0; }
  void Clear() {
    for (auto& h : state_->handlers) h->id = 0;
    state_->dirty = true;
    if (state_->raising == 0) Compact(*state_);
  }

 private:
  struct Entry {
    uint64_t id;
    Handler fn;
  };
  struct State {
    std::vector<std::unique_ptr<Entry>> handlers;
    uint64_t nextId = 0;
    int raising = 0;
    bool dirty = false;
  };
  static void Remove(State& s, uint64_t id) {
    for (auto& h : s.handlers)
      if (h->id == id) {
        h->id = 0;
        s.dirty = true;
      }
    if (s.raising == 0) Compact(s);
  }
  static void Compact(State& s) {
    std::erase_if(s.handlers, [](const std::unique_ptr<Entry>& e) { return e->id == 0; });
    s.dirty = false;
  }
  std::shared_ptr<State> state_;
};

}  // namespace Engine
