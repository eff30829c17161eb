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

}  // namespace
