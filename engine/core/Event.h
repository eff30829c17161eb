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
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class Event;

class Subscription {
 public:
  Subscription() = default;
  Subscription(Subscription&& o) noexcept : state_(std::move(o.state_)), id_(o.id_), remove_(o.remove_) {
    o.remove_ = nullptr;
  }
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Reset();
      state_ = std::move(o.state_);
      id_ = o.id_;
      remove_ = o.remove_;
      o.remove_ = nullptr;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }
  void Reset() {
    if (!remove_) return;
    auto remove = remove_;
    remove_ = nullptr;
    if (auto st = state_.lock()) remove(st.get(), id_);
    state_.reset();
  }
  bool Active() const { return remove_ != nullptr; }

 private:
  template <class... Args>
  friend class Event;
  // The event's state, held weakly: a subscription may outlive its event.
  Subscription(std::weak_ptr<void> state, uint64_t id, void (*remove)(void*, uint64_t))
      : state_(std::move(state)), id_(id), remove_(remove) {}
  std::weak_ptr<void> state_;
  uint64_t id_ = 0;
  void (*remove_)(void* state, uint64_t id) = nullptr;
};

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Entries are kept in blocks of several (a handler too large to sit in its
  // std::function adds a heap block of its own).
  [[nodiscard]] Subscription Subscribe(Handler h) {
    if (!state_) state_ = std::make_shared<State>();  // made on first use: most events are never heard
    State& s = *state_;
    const uint64_t id = ++s.nextId;
    s.handlers.push_back(Entry{id, false, std::move(h)});
    return Subscription(std::weak_ptr<void>(state_), id, &RemoveById);
  }

  // Raises the event; handlers added during the raise wait for the next one.
  void Invoke(Args... args) {
    if (!state_) return;
    auto keep = state_;  // a handler may destroy the event's owner
    State& s = *keep;
    ++s.raising;
    const size_t count = s.handlers.size();
    for (size_t i = 0; i < count && i < s.handlers.size(); ++i) {
      // Entries stay where they are while they are added at the end (a
      // deque), and are only freed once no raise is running, so a handler
      // that unsubscribes itself or adds others stays valid.
      Entry* e = &s.handlers[i];
      if (!e->removed && e->fn) e->fn(args...);
    }
    if (--s.raising == 0 && s.dead > 0) Compact(s);
  }

  size_t SubscriberCount() const { return state_ ? state_->handlers.size() - state_->dead : 0; }
  bool HasSubscribers() const { return SubscriberCount() > 0; }
  void Clear() {
    if (!state_) return;
    State& s = *state_;
    for (Entry& h : s.handlers)
      if (!h.removed) {
        h.removed = true;
        ++s.dead;
      }
    if (s.raising == 0) Compact(s);
  }

 private:
  struct Entry {
    uint64_t id;  // handed out in rising order, so the list stays sorted by it
    bool removed;
    Handler fn;
  };
  struct State {
    std::deque<Entry> handlers;  // by id
    uint64_t nextId = 0;
    size_t dead = 0;  // removed entries still in the list
    size_t nextGuess = 0;  // where the next removal by id looks first
    int raising = 0;  // raises in progress (and compaction, which may run handlers' destructors)
  };
  // A subscription finds its entry by id. The list is in id order, with no
  // id twice, so an entry sits no further in than its id is past the
  // first's. Subscribers torn down together (a board's cells) go in the
  // order they subscribed, so the entry after the last one found comes first.
  static void RemoveById(void* state, uint64_t id) {
    State& s = *static_cast<State*>(state);
    if (s.handlers.empty() || id < s.handlers.front().id) return;
    const size_t most = static_cast<size_t>(std::min<uint64_t>(id - s.handlers.front().id, s.handlers.size() - 1));
    size_t at = s.nextGuess <= most && s.handlers[s.nextGuess].id == id ? s.nextGuess : most;
    if (s.handlers[at].id != id) {
      const auto end = s.handlers.begin() + static_cast<std::ptrdiff_t>(most);
      auto it = std::lower_bound(s.handlers.begin(), end, id, [](const Entry& e, uint64_t v) { return e.id < v; });
      if (it == end || it->id != id) return;  // compacted away: nothing to do
      at = static_cast<size_t>(it - s.handlers.begin());
    }
    s.nextGuess = at + 1;
    Remove(s, s.handlers[at]);
  }
  // Removing only marks the entry; the list is compacted once dead entries
  // make up half of it, or after the next raise, so tearing down many
  // subscribers costs linear time, not quadratic.
  static void Remove(State& s, Entry& e) {
    if (e.removed) return;
    e.removed = true;
    ++s.dead;
    if (s.raising != 0) return;
    // Nothing is running the handler: free what it captured now.
    Handler fn = std::move(e.fn);
    e.fn = nullptr;
    if (s.dead * 2 >= s.handlers.size()) Compact(s);
  }
  static void Compact(State& s) {
    // Freeing a handler may destroy a subscription it captured, which comes
    // back into Remove: under the raise guard that only marks, and the list
    // must then still be whole and in order for its search. So the removed
    // handlers are freed first, in place, and only entries with nothing left
    // to free leave the list; the loop goes again while freeing marked more.
    ++s.raising;
    while (s.dead > 0) {
      for (size_t i = 0; i < s.handlers.size(); ++i)
        if (Entry& e = s.handlers[i]; e.removed && e.fn) {
          Handler fn = std::move(e.fn);
          e.fn = nullptr;
        }
      size_t w = 0, dead = 0;
      for (size_t r = 0; r < s.handlers.size(); ++r) {
        Entry& e = s.handlers[r];
        if (e.removed && !e.fn) continue;
        dead += e.removed;
        if (w != r) s.handlers[w] = std::move(s.handlers[r]);
        ++w;
      }
      s.handlers.resize(w);
      s.dead = dead;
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
