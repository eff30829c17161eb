/*
 * Exercises a singleton that is backed by an asset and found by type under the Singletons path.
 * Each test registers asset factories, asks for the instance and reads the captured log to see
 * whether a lookup took place. A failed lookup is not remembered, while a found asset stays cached
 * until the statics are reset.
 */
#include "framework/utilities/ScriptableSingletonBase.h"

#include "tests/support/EngineFixture.h"

namespace Halvik::Testing {

class GameSettings : public AssetSingletons::ScriptableSingletonBase<GameSettings> {
 public:
  int volume = 5;
};
class OtherAsset : public Engine::Asset {};

}  // namespace Halvik::Testing

namespace {

using Halvik::Testing::GameSettings;

class ScriptableSingletonTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The observer captures this, so TearDown has to remove it before the fixture is destroyed.
    obs = Engine::Log::AddObserver([this](Engine::LogLevel l, std::string_view t) { log.emplace_back(l, t); });
  }
  void TearDown() override {
    Engine::Log::RemoveObserver(obs);
    // Registered factories are dropped so that the next test cannot find this test's assets.
    Engine::Resources::Clear();
    EngineTest::TearDown();
  }
  int obs = 0;
  std::vector<std::pair<Engine::LogLevel, std::string>> log;
};

TEST_F(ScriptableSingletonTest, MissingAssetLogsOnEveryAccess) {
  // An asset of another type in the right folder must not be taken for the settings.
  Engine::Resources::Register("Singletons/Other", [] { return std::make_unique<Halvik::Testing::OtherAsset>(); });
  EXPECT_EQ(GameSettings::Instance(), nullptr);
  EXPECT_EQ(GameSettings::Instance(), nullptr);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, Engine::LogLevel::Error);
  EXPECT_EQ(log[0].second, "Could not initialize Singleton of type Halvik::Testing::GameSettings");
}

TEST_F(ScriptableSingletonTest, FirstAssetOfTheTypeInSingletonsIsCachedUntilUnloaded) {
  int loads = 0;
  // Right type, wrong folder: if this one were chosen, the name check below would fail.
  Engine::Resources::Register("Elsewhere/GameSettings", [] { return std::make_unique<GameSettings>(); });
  Engine::Resources::Register("Singletons/Other", [] { return std::make_unique<Halvik::Testing::OtherAsset>(); });
  Engine::Resources::Register("Singletons/MainSettings", [&] {
    ++loads;
    return std::make_unique<GameSettings>();
  });
  Engine::Resources::Register("Singletons/SpareSettings", [] { return std::make_unique<GameSettings>(); });
  GameSettings* s = GameSettings::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Name(), "MainSettings");
  // The changed volume marks this object, so reading 5 after the reset proves that a new one was
  // loaded.
  s->volume = 9;
  EXPECT_EQ(GameSettings::Instance(), s);
  ASSERT_EQ(log.size(), 1u) << "looked up once";
  EXPECT_EQ(log[0], std::make_pair(Engine::LogLevel::Info, std::string("Singleton Initialized : MainSettings")));

  Engine::Statics::ResetAll();
  GameSettings* fresh = GameSettings::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->volume, 5) << "a reset process loads the asset afresh";
  EXPECT_EQ(loads, 2);
}

}  // namespace
