/*
 * Checks how assets are registered under a path, built on first lookup, kept, filtered by folder
 * and type, and unloaded. The loaders raise the fixture's loads when they run, and the asset
 * raises enables through a pointer when it is enabled. Comparing the two counters with the
 * pointers returned tells a kept asset from a rebuilt one.
 */
#include "engine/core/Resources.h"

#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

struct Tunables : Asset {
  explicit Tunables(int* enables) : enables_(enables) {}
  void OnEnable() override { ++*enables_; }
  int* enables_;
  int value = 0;
};
struct Palette : Asset {};

class ResourcesTest : public TestSupport::EngineTest {
 protected:
  void TearDown() override {
    // The loaders capture this fixture and the assets point at its counter, so clearing comes
    // before the fixture is torn down.
    Resources::Clear();
    EngineTest::TearDown();
  }
  int enables = 0;
  int loads = 0;
  Resources::Loader TunablesLoader(int value) {
    // The loader runs at a later lookup, when this call has long returned, so value is captured by
    // copy.
    return [this, value] {
      ++loads;
      auto t = std::make_unique<Tunables>(&enables);
      t->value = value;
      return t;
    };
  }
};

TEST_F(ResourcesTest, LoadsOnFirstLookupAndKeepsTheAsset) {
  Resources::Register("Singletons/Tunables", TunablesLoader(7));
  EXPECT_EQ(loads, 0) << "registration alone builds nothing";
  auto* t = Resources::Load<Tunables>("Singletons/Tunables");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Name(), "Tunables");
  EXPECT_EQ(t->value, 7);
  EXPECT_EQ(enables, 1) << "enabled once loaded";
  EXPECT_EQ(Resources::Load<Tunables>("Singletons/Tunables"), t);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(Resources::Load("Singletons/Missing"), nullptr);
  EXPECT_EQ(Resources::Load<Palette>("Singletons/Tunables"), nullptr) << "wrong type reads as none";
}

TEST_F(ResourcesTest, LoadAllFiltersByTypeInRegistrationOrderWithinTheFolder) {
  Resources::Register("Singletons/Palette", [] { return std::make_unique<Palette>(); });
  Resources::Register("Singletons/B", TunablesLoader(2));
  Resources::Register("Other/C", TunablesLoader(3));
  Resources::Register("Singletons/Deep/A", TunablesLoader(1));
  Resources::Register("SingletonsToo/D", TunablesLoader(4));
  std::vector<int> values;
  for (Tunables* t : Resources::LoadAll<Tunables>("Singletons")) values.push_back(t->value);
  // Palette fails the type filter and Other/C the folder. B was registered before Deep/A, hence 2
  // before 1.
  EXPECT_EQ(values, (std::vector<int>{2, 1})) << "sub-folders count, look-alike folder names do not";
  EXPECT_TRUE(Resources::LoadAll<Tunables>("Nowhere").empty());
}

TEST_F(ResourcesTest, StaticsResetUnloadsAndTheNextLookupBuildsAfresh) {
  Resources::Register("Singletons/Tunables", TunablesLoader(7));
  Ref<Tunables> first = Resources::Load<Tunables>("Singletons/Tunables");
  // Marks this copy: a lookup that still found the old asset would read 99, not the loader's 7.
  first->value = 99;
  Statics::ResetAll();
  EXPECT_FALSE(first) << "a handle to an unloaded asset reads as none";
  auto* again = Resources::Load<Tunables>("Singletons/Tunables");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->value, 7);
  EXPECT_EQ(loads, 2);
}

TEST_F(ResourcesTest, FailingLoaderPassesItsErrorAndKeepsNothing) {
  bool fail = true;
  Resources::Register("Singletons/Tunables", [&]() -> std::unique_ptr<Asset> {
    if (fail) throw std::runtime_error("themes.json:3:5: bad value");
    return std::make_unique<Palette>();
  });
  EXPECT_THROW(Resources::Load("Singletons/Tunables"), std::runtime_error);
  fail = false;
  // The same registration serves again after the throw, so a failed load is neither remembered as
  // an asset nor costs the path its loader.
  EXPECT_NE(Resources::Load<Palette>("Singletons/Tunables"), nullptr);
}

}  // namespace
