#include "engine/core/InlineVector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::InlineVector;

// Writes its name into a log when destroyed, so a test sees which elements
// died and in what order.
struct Noted {
  std::string name;
  std::vector<std::string>* log;
  Noted(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  Noted(Noted&& o) noexcept : name(std::move(o.name)), log(o.log) { o.log = nullptr; }
  Noted& operator=(Noted&& o) noexcept {  // the one overwritten dies, as a unique_ptr's target would
    if (log) log->push_back(name);
    name = std::move(o.name);
    log = o.log;
    o.log = nullptr;
    return *this;
  }
  ~Noted() {
    if (log) log->push_back(name);
  }
};

std::vector<std::string> Names(const InlineVector<Noted, 2>& v) {
  std::vector<std::string> out;
  for (const Noted& n : v) out.push_back(n.name);
  return out;
}

TEST(InlineVectorTest, KeepsOrderAndEachElementOnceAcrossGrowthMovesAndErasure) {
  std::vector<std::string> log;
  // Sizes within the inline room, at its edge and past it, where a move
  // takes the heap block instead of the elements.
  for (int n : {1, 2, 3, 9}) {
    SCOPED_TRACE(n);
    log.clear();
    std::vector<std::string> expected;
    {
      InlineVector<Noted, 2> v;
      for (int i = 0; i < n; ++i) {
        v.EmplaceBack(std::to_string(i), &log);
        expected.push_back(std::to_string(i));
      }
      EXPECT_EQ(v.Size(), static_cast<size_t>(n));
      EXPECT_GE(v.Capacity(), v.Size());
      EXPECT_TRUE(log.empty()) << "growing destroyed a live element";

      InlineVector<Noted, 2> moved(std::move(v));
      EXPECT_TRUE(v.Empty());
      EXPECT_EQ(Names(moved), expected);
      v = std::move(moved);
      EXPECT_EQ(Names(v), expected);
      EXPECT_TRUE(log.empty());

      v.Erase(v.begin());
      expected.erase(expected.begin());
      EXPECT_EQ(log, std::vector<std::string>{"0"});
      EXPECT_EQ(Names(v), expected);
      log.clear();
    }
    EXPECT_EQ(log, expected) << "the rest die once each, first to last";
  }
}

TEST(InlineVectorTest, AnElementPushedFromItsOwnVectorSurvivesTheGrowth) {
  InlineVector<std::shared_ptr<int>, 1> v;
  v.PushBack(std::make_shared<int>(7));
  v.PushBack(v[0]);  // the copy is made before the elements move to the heap
  v.PushBack(v[1]);
  ASSERT_EQ(v.Size(), 3u);
  for (const auto& p : v) EXPECT_EQ(*p, 7);
  EXPECT_EQ(v[0].use_count(), 3);
  v.Resize(1);
  EXPECT_EQ(v[0].use_count(), 1);
  std::vector<std::shared_ptr<int>> same{v[0]};
  EXPECT_TRUE(v == same);
}

}  // namespace
