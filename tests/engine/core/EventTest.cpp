#include <algorithm>
#include <memory>
#include <vector>

#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

TEST(EventTest, HandlersRunInSubscriptionOrderAndSubscriptionsEndThemselves) {
  Event<int> e;
  std::vector<int> seen;
  auto s1 = e.Subscribe([&](int v) { seen.push_back(v * 1); });
  {
    auto s2 = e.Subscribe([&](int v) { seen.push_back(v * 10); });
    e.Invoke(1);
  }
  e.Invoke(2);
  EXPECT_EQ(seen, (std::vector<int>{1, 10, 2}));
  EXPECT_EQ(e.SubscriberCount(), 1u);
}

TEST(EventTest, ChangesDuringARaiseAreSafe) {
  Event<> e;
  std::vector<std::string> seen;
  Subscription a, b, c, added;
  a = e.Subscribe([&] {
    seen.push_back("a");
    b.Reset();  // removes a later handler: it must not run
    added = e.Subscribe([&] { seen.push_back("added"); });
  });
  b = e.Subscribe([&] { seen.push_back("b"); });
  c = e.Subscribe([&] {
    seen.push_back("c");
    c.Reset();  // removes itself while running
  });
  e.Invoke();
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "c"}));
  seen.clear();
  added.Reset();
  a.Reset();
  e.Invoke();
  EXPECT_TRUE(seen.empty());
}

TEST(EventTest, ASubscriptionOutlivingItsEventIsHarmless) {
  Subscription s;
  {
    Event<> e;
    s = e.Subscribe([] {});
  }
  s.Reset();  // the event is gone; nothing to do and no crash
  EXPECT_FALSE(s.Active());
}

TEST(EventTest, AHandlerMayDestroyTheEventsOwner) {
  auto owner = std::make_unique<Event<>>();
  int calls = 0;
  auto s1 = owner->Subscribe([&] {
    ++calls;
    owner.reset();
  });
  auto s2 = owner->Subscribe([&] { ++calls; });
  owner->Invoke();
  EXPECT_EQ(calls, 2);
}

TEST(EventTest, ManyRemovalsDuringARaiseSkipExactlyTheRemovedInAnyOrder) {
  // Removal only marks entries and the list is compacted later: the handlers
  // still to run, their order and the count must be right whatever order the
  // subscriptions end in, and whether the list compacts during or after.
  constexpr int kN = 64;
  struct Case {
    const char* what;
    std::vector<int> removeOrder;  // removed by the first handler
  };
  std::vector<int> forward, backward, alternate;
  for (int i = 1; i < kN; ++i) forward.push_back(i);
  for (int i = kN - 1; i >= 1; --i) backward.push_back(i);
  for (int i = 1; i < kN; i += 2) alternate.push_back(i);
  for (const Case& c : {Case{"forward", forward}, Case{"backward", backward}, Case{"odd ones", alternate}}) {
    SCOPED_TRACE(c.what);
    Event<> e;
    std::vector<int> seen;
    std::vector<Subscription> subs(kN);
    subs[0] = e.Subscribe([&] {
      seen.push_back(0);
      for (int i : c.removeOrder) subs[static_cast<size_t>(i)].Reset();
    });
    for (int i = 1; i < kN; ++i) subs[static_cast<size_t>(i)] = e.Subscribe([&seen, i] { seen.push_back(i); });
    e.Invoke();
    std::vector<int> expected{0};
    for (int i = 1; i < kN; ++i)
      if (std::find(c.removeOrder.begin(), c.removeOrder.end(), i) == c.removeOrder.end()) expected.push_back(i);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(e.SubscriberCount(), expected.size());
    // Outside a raise now: end the rest out of order, then a late subscriber.
    seen.clear();
    for (size_t i = expected.size(); i-- > 1;)
      if (i % 3 == 0) subs[static_cast<size_t>(expected[i])].Reset();
    auto late = e.Subscribe([&] { seen.push_back(-1); });
    subs[0].Reset();
    e.Invoke();
    std::vector<int> after;
    for (size_t i = 1; i < expected.size(); ++i)
      if (i % 3 != 0) after.push_back(expected[i]);
    after.push_back(-1);
    EXPECT_EQ(seen, after);
    EXPECT_EQ(e.SubscriberCount(), after.size());
  }
}

TEST(EventTest, AHandlerHoldingAnotherSubscriptionMayBeFreedWhileTheListCompacts) {
  // Freeing a removed handler destroys what it captured; here that is the
  // subscription of another handler of the same event, which comes back in.
  Event<> e;
  int calls = 0;
  auto inner = std::make_shared<Subscription>();
  *inner = e.Subscribe([&] { ++calls; });
  Subscription outer = e.Subscribe([inner, &calls] { ++calls; });
  inner.reset();  // only the outer handler owns it now
  std::vector<Subscription> others;
  for (int i = 0; i < 8; ++i) others.push_back(e.Subscribe([&] { ++calls; }));
  outer.Reset();
  e.Invoke();
  EXPECT_EQ(calls, 8) << "both the outer handler and the one it held are gone";
  EXPECT_EQ(e.SubscriberCount(), 8u);
  Subscription self;
  self = e.Subscribe([&] { self.Reset(); });  // and the same while raising
  e.Invoke();
  EXPECT_EQ(e.SubscriberCount(), 8u);
}

TEST(EventTest, AHandlerFreedAfterARaiseMayEndSubscriptionsOnEitherSideOfIt) {
  // A handler that removes itself while raising is freed when the raise
  // ends; what it captured ends the subscriptions before and after it, which
  // must be found in the list as it is being compacted.
  Event<> e;
  std::vector<int> seen;
  auto first = std::make_shared<Subscription>(), last = std::make_shared<Subscription>();
  *first = e.Subscribe([&] { seen.push_back(0); });
  Subscription middle;
  middle = e.Subscribe([&seen, &middle, first, last] {
    seen.push_back(1);
    middle.Reset();
  });
  Subscription kept = e.Subscribe([&] { seen.push_back(2); });
  *last = e.Subscribe([&] { seen.push_back(3); });
  first.reset();
  last.reset();  // only the middle handler holds them now
  e.Invoke();
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(e.SubscriberCount(), 1u);
  seen.clear();
  e.Invoke();
  EXPECT_EQ(seen, (std::vector<int>{2}));
}

}  // namespace
