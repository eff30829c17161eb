#pragma once
// Multicast events. Handlers run in subscription order; subscribing returns a
// Subscription that unsubscribes when destroyed, so a component holding one
// stops listening when it dies. Adding or removing handlers while the event is
// being raised is safe: removed handlers are not called again, added ones wait
// for the next raise.
//
// Raising is the owner's business: an owner keeps its Event private and hands
// out a Sink, through which others can only subscribe.
//
//   class Door : public Component {
//     Event<int> opened_;
//    public:
//     Sink<int> OnOpened{opened_};
//     void Open() { opened_.Invoke(3); }
//   };
//   Subscription s = door->OnOpened.Subscribe([](int turns) { ... });
#include <algorithm>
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

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  [[nodiscard]] Subscription Subscribe(Handler h) {
    if (!state_) state_ = std::make_shared<State>();  // made on first use: most events are never heard
    State& s = *state_;
    auto entry = std::make_shared<Entry>(Entry{++s.nextId, std::move(h)});
    s.handlers.push_back(entry);
    std::weak_ptr<State> weakState = state_;
    std::weak_ptr<Entry> weakEntry = entry;
    return Subscription([weakState, weakEntry] {
      if (auto st = weakState.lock())
        if (auto e = weakEntry.lock()) Remove(*st, *e);
    });
  }

  // Raises the event; handlers added during the raise wait for the next one.
  void Invoke(Args... args) {
    if (!state_) return;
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
    if (--s.raising == 0 && s.dead > 0) Compact(s);
  }

  size_t SubscriberCount() const { return state_ ? state_->handlers.size() - state_->dead : 0; }
  bool HasSubscribers() const { return SubscriberCount() > 0; }
  void Clear() {
    if (!state_) return;
    State& s = *state_;
    for (auto& h : s.handlers)
      if (h->id != 0) {
        h->id = 0;
        ++s.dead;
      }
    if (s.raising == 0) Compact(s);
  }

 private:
  struct Entry {
    uint64_t id;  // 0 once removed
    Handler fn;
  };
  struct State {
    // Shared so that a subscription reaches its entry without a search.
    std::vector<std::shared_ptr<Entry>> handlers;
    uint64_t nextId = 0;
    size_t dead = 0;  // removed entries still in the list
    int raising = 0;  // raises in progress (and compaction, which may run handlers' destructors)
  };
  // Removing only marks the entry; the list is compacted once dead entries
  // make up half of it, or after the next raise, so tearing down many
  // subscribers costs linear time, not quadratic.
  static void Remove(State& s, Entry& e) {
    if (e.id == 0) return;
    e.id = 0;
    ++s.dead;
    if (s.raising != 0) return;
    // Nothing is running the handler: free what it captured now.
    Handler fn = std::move(e.fn);
    e.fn = nullptr;
    if (s.dead * 2 >= s.handlers.size()) Compact(s);
  }
  static void Compact(State& s) {
    // Freeing an entry may destroy a captured subscription, which comes back
    // into Remove: under the raise guard it only marks, and the loop goes again.
    ++s.raising;
    while (s.dead > 0) {
      size_t w = 0;
      for (size_t r = 0; r < s.handlers.size(); ++r) {
        if (s.handlers[r]->id == 0) {
          s.handlers[r].reset();
        } else {
          if (w != r) s.handlers[w] = std::move(s.handlers[r]);
          ++w;
        }
      }
      s.handlers.resize(w);
      s.dead = static_cast<size_t>(
          std::count_if(s.handlers.begin(), s.handlers.end(), [](const std::shared_ptr<Entry>& e) { return e->id == 0; }));
    }
    --s.raising;
  }
  std::shared_ptr<State> state_;
};

// The subscribing face of an Event, handed out by its owner.
template <class... Args>
class Sink {
 public:
  using Handler = typename Event<Args...>::Handler;
  explicit Sink(Event<Args...>& event) : event_(&event) {}

  [[nodiscard]] Subscription Subscribe(Handler h) const { return event_->Subscribe(std::move(h)); }
  size_t SubscriberCount() const { return event_->SubscriberCount(); }
  bool HasSubscribers() const { return event_->HasSubscribers(); }

 private:
  Event<Args...>* event_;
};

}  // namespace Engine
