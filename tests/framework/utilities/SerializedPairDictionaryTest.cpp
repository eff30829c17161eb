/*
 * Covers a dictionary that keeps insertion order and is stored as two parallel lists, keyData and
 * valueData. Loading fills the lists and then rebuilds the entries from them by position; saving
 * writes the entries back in their current order.
 */
#include "framework/utilities/SerializedPairDictionary.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

struct NameMap : Pavo::Utilities::SerializedPairDictionary<std::string, int> {};
// Key has no equality operator, so a map keyed by shared pointers has just the pointers to
// compare.
struct Key {
  int value = 0;
};
struct KeyMap : Pavo::Utilities::SerializedPairDictionary<std::shared_ptr<Key>, int> {};

std::vector<std::string> Keys(const NameMap& m) {
  std::vector<std::string> k;
  for (auto& [key, v] : m) k.push_back(key);
  return k;
}

TEST(SerializedPairDictionaryTest, LoadingPairsTheListsUpToTheShorterOne) {
  NameMap m;
  EXPECT_EQ(m.Count(), 0u);
  m.keyData = {"c", "a", "b"};
  // Two values for three keys: "b" has no partner and is dropped.
  m.valueData = {3, 1};
  m.OnAfterDeserialize();
  EXPECT_EQ(Keys(m), (std::vector<std::string>{"c", "a"}));

  m.keyData = {"b", "a", "b"};
  m.valueData = {1, 2, 3};
  // The second load replaces the first, so "c" does not survive. Key "b" appears with 1 and then
  // 3, and ends up first with 3.
  m.OnAfterDeserialize();
  EXPECT_EQ(Keys(m), (std::vector<std::string>{"b", "a"})) << "a repeated key keeps its first place";
  EXPECT_EQ(m.At("b"), 3) << "and takes the last value";
}

TEST(SerializedPairDictionaryTest, EnumeratesInInsertionOrderAndSavesThatOrder) {
  NameMap m;
  // Each value is the length of its key, so "mid" is saved as 3 below.
  for (const char* k : {"zeta", "alpha", "mid"}) m.Set(k, static_cast<int>(std::string(k).size()));
  m.Set("alpha", 99);  // in place
  m.Remove("zeta");
  m.Set("zeta", 1);  // a removed key comes back at the end
  EXPECT_EQ(Keys(m), (std::vector<std::string>{"alpha", "mid", "zeta"}));
  EXPECT_THROW(m.Add("mid", 0), std::invalid_argument);
  EXPECT_THROW((void)m.At("nope"), std::out_of_range);
  EXPECT_EQ(m.Find("nope"), nullptr);

  const nlohmann::json saved = m.Save();
  EXPECT_EQ(saved, nlohmann::json::parse(R"({"keyData":["alpha","mid","zeta"],"valueData":[99,3,1]})"));
  NameMap back;
  back.Load(saved);
  EXPECT_EQ(Keys(back), Keys(m));
  EXPECT_EQ(back.At("alpha"), 99);
}

TEST(SerializedPairDictionaryTest, SharedPointerKeysCompareByIdentity) {
  KeyMap m;
  auto a = std::make_shared<Key>(Key{1});
  auto twin = std::make_shared<Key>(Key{1});
  m.Set(a, 10);
  m.Set(twin, 20);
  EXPECT_EQ(m.Count(), 2u) << "equal fields, two entries";
  EXPECT_EQ(m.At(a), 10);
  EXPECT_EQ(m.At(twin), 20);
}

}  // namespace
