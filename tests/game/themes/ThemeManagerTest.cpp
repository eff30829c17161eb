/*
 * Checks how the theme state is loaded, changed, announced and reset, and which theme files are
 * refused. Apart from the tests of a missing asset and of refused data, each test registers theme
 * data first and then asks for the single instance, since the instance is built from that data.
 * The fixture gathers log lines, announcements and the key's text in vectors, and the tests
 * compare these whole, so an extra or reordered entry fails as surely as a missing one. The
 * refusal tests feed in broken text and compare the start of the error message, position included.
 */
#include "game/themes/ThemeManager.h"

#include <fstream>

#include "tests/support/EngineFixture.h"

using namespace Halvik::Ostra;

namespace {

// All three defaults are present because a file lacking one of them is refused. Tests that expect
// "(Purple, FrontView, OpenField1)" rely on these values.
constexpr const char* kDefaults = R"({"ThemeManager": {
  "m_DefaultColorCombination": "Purple",
  "m_DefaultCameraStyle": "FrontView",
  "m_DefaultEnvironmentStyle": "OpenField1"}})";

class ThemeManagerTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The observer is added after the base set-up, so lines logged by that set-up do not enter the
    // counts the tests make. The text arrives as a view and is stored as a string of its own.
    obs_ = Engine::Log::AddObserver([this](Engine::LogLevel l, std::string_view t) { log.emplace_back(l, t); });
  }
  void TearDown() override {
    // The observer captures this fixture, so it has to go before the fixture does. The test
    // without an asset also needs nothing to be left over from a test that registered one.
    Engine::Log::RemoveObserver(obs_);
    Engine::Resources::Clear();
    EngineTest::TearDown();
  }
  // The theme state with the defaults above, and a recorder of its announcements.
  ThemeManager& Theme() {
    // Registration has to come before Instance(), which returns null when there is no asset. The
    // subscription follows the load, so the announcements made while loading are not in heard,
    // which starts out empty.
    ThemeManager::RegisterAssetFromText(kDefaults, "themes.json");
    ThemeManager* t = ThemeManager::Instance();
    EXPECT_NE(t, nullptr);
    sub_ = t->ThemeChanged.Subscribe([this, t](VisualConfigType type, int v) {
      heard.emplace_back(type, v);
      // Handlers run after the value and the key are updated.
      keysSeen.push_back(t->CurrentTriggerKey()->ToString());
    });
    return *t;
  }
  std::vector<std::pair<VisualConfigType, int>> heard;
  std::vector<std::string> keysSeen;
  std::vector<std::pair<Engine::LogLevel, std::string>> log;

 private:
  int obs_ = 0;
  // Held as a member so that the subscription outlasts the Theme() call that makes it.
  Engine::Subscription sub_;
};

// Four calls give three announcements: the second switch to TiltedView finds the value already set
// and stays silent.
TEST_F(ThemeManagerTest, ChangesAnnounceOnlyRealChanges) {
  ThemeManager& theme = Theme();
  theme.ChangeCameraStyle(CameraStyle::TiltedView);
  theme.ChangeCameraStyle(CameraStyle::TiltedView);
  // The announced int is the number of the enum value, here 2 for TiltedView.
  EXPECT_EQ(heard, (std::vector<std::pair<VisualConfigType, int>>{{VisualConfigType::Camera, 2}}));
  theme.ChangeColorCombination(ColorCombinations::LightBlue);
  theme.ChangeEnvironmentStyle(EnvironmentStyle::RoofTop1);
  EXPECT_EQ(theme.CurrentColorCombination(), ColorCombinations::LightBlue);
  EXPECT_EQ(theme.CurrentCameraStyle(), CameraStyle::TiltedView);
  EXPECT_EQ(theme.CurrentEnvironmentStyle(), EnvironmentStyle::RoofTop1);
  EXPECT_EQ(keysSeen, (std::vector<std::string>{"(Purple, TiltedView, OpenField1)",
                                                "(LightBlue, TiltedView, OpenField1)",
                                                "(LightBlue, TiltedView, RoofTop1)"}));
}

TEST_F(ThemeManagerTest, ResetGoesBackToTheDefaultsInOrderAndKeepsTheKeyObject) {
  ThemeManager& theme = Theme();
  // Taken before any change, so the checks at the end show that the same object was updated rather
  // than replaced.
  const TriggerKey* key = theme.CurrentTriggerKey().get();
  theme.Reset();
  EXPECT_TRUE(heard.empty()) << "already at the defaults: no notification";
  // The environment is changed before the colours, the reverse of the order expected from Reset,
  // so that order cannot come from the calls made here. The camera stays at its default and must
  // be absent from the list.
  theme.ChangeEnvironmentStyle(EnvironmentStyle::RoofTop1);
  theme.ChangeColorCombination(ColorCombinations::GreenField);
  // Drops the two announcements of the changes themselves, leaving only those of Reset to compare.
  heard.clear();
  theme.Reset();
  EXPECT_EQ(heard, (std::vector<std::pair<VisualConfigType, int>>{{VisualConfigType::ColorCombination, 1},
                                                                  {VisualConfigType::Environment, 1}}))
      << "colours before camera before environment, only what changed";
  EXPECT_EQ(theme.CurrentTriggerKey().get(), key) << "always the same key object";
  EXPECT_EQ(key->ToString(), "(Purple, FrontView, OpenField1)");
}

TEST_F(ThemeManagerTest, FoundUnderSingletonsAndResetOnLoad) {
  std::string trace;
  // Capturing starts before the first Instance() call because the "Purple" event looked for below
  // is written during loading; the only change this test makes itself is to the camera.
  Engine::Trace::CaptureTo(&trace);
  ThemeManager::RegisterAssetFromText(kDefaults, "themes.json");
  ThemeManager* theme = ThemeManager::Instance();
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->CurrentTriggerKey()->ToString(), "(Purple, FrontView, OpenField1)") << "loading resets";
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].second, "Singleton Initialized : ThemeManager");
  theme->ChangeCameraStyle(CameraStyle::TiltedZoomedView);
  EXPECT_NE(trace.find(R"("ev":"theme_changed","type":"ColorCombination","value":"Purple")"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find(R"("ev":"theme_changed","type":"Camera","value":"TiltedZoomedView")"), std::string::npos);
  EXPECT_EQ(ThemeManager::Instance(), theme) << "cached for the run";
}

// A failed lookup is not remembered: two calls give two null results and two error lines, unlike a
// successful one, which is cached.
TEST_F(ThemeManagerTest, WithoutTheAssetEveryAccessLogsAndReadsNone) {
  EXPECT_EQ(ThemeManager::Instance(), nullptr);
  EXPECT_EQ(ThemeManager::Instance(), nullptr);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1], std::make_pair(Engine::LogLevel::Error,
                                   std::string("Could not initialize Singleton of type Halvik::Ostra::ThemeManager")));
}

TEST_F(ThemeManagerTest, TheShippedThemeFileLoads) {
  ThemeManager::RegisterAsset(std::string(OSTRA_SOURCE_DIR) + "/assets/themes.json");
  ThemeManager* theme = ThemeManager::Instance();
  ASSERT_NE(theme, nullptr);
  // CreateNew is what theme keys use to mean "any", so as a default it would name no actual style.
  EXPECT_NE(theme->CurrentColorCombination(), ColorCombinations::CreateNew) << "defaults are real styles";
  EXPECT_NE(theme->CurrentCameraStyle(), CameraStyle::CreateNew);
  EXPECT_NE(theme->CurrentEnvironmentStyle(), EnvironmentStyle::CreateNew);
  EXPECT_EQ(ThemeManager::FieldMarkers().size(), 3u);
  // The order of the markers matters here: the camera field is the second of the three.
  EXPECT_EQ(ThemeManager::FieldMarkers()[1].second.EnumType(), typeid(CameraStyle));
}

TEST_F(ThemeManagerTest, BadThemeFilesAreRefusedWithAPosition) {
  // Positions read file:line:column, counted from 1. In the first case the second line has two
  // spaces, a 27-character quoted key, a colon, a space, "Purple" in quotes and a comma, 40
  // characters in all, so the stray second comma is at 2:41. A bad default is reported at its key,
  // and a missing one at the "ThemeManager" key that should contain it.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"ThemeManager\": {\n  \"m_DefaultColorCombination\": \"Purple\",,", "t.json:2:41: malformed JSON: syntax error while parsing object key"},
      {"{\"ThemeManager\": {\n \"m_DefaultColorCombination\": \"Pink\",\n \"m_DefaultCameraStyle\": \"FrontView\",\n"
       " \"m_DefaultEnvironmentStyle\": \"RoofTop1\"}}",
       "t.json:2:2: m_DefaultColorCombination: unknown value \"Pink\""},
      {"{\"ThemeManager\": {\"m_DefaultColorCombination\": \"Purple\", \"m_DefaultCameraStyle\": 2,"
       " \"m_DefaultEnvironmentStyle\": \"RoofTop1\"}}",
       "t.json:1:58: m_DefaultCameraStyle needs a value name"},
      {"{\"ThemeManager\": {\"m_DefaultColorCombination\": \"Purple\", \"m_DefaultCameraStyle\": \"FrontView\"}}",
       "t.json:1:2: missing m_DefaultEnvironmentStyle"},
      {"[]", "t.json:1:1: needs a \"ThemeManager\" object"},
      {"{\"ThemeManager\": {\"m_DefaultColorCombination\": \"Purple\", \"m_DefaultCameraStyle\": \"FrontView\","
       " \"m_DefaultEnvironmentStyle\": \"RoofTop1\", \"m_DefaultColourCombination\": \"Purple\"}}",
       "t.json:1:136: unknown key \"m_DefaultColourCombination\" in \"ThemeManager\""},
      {"{\"ThemeManager\": {\"x\": 1e999}}", "t.json:1:24: malformed JSON: number overflow parsing '1e999'"},
  };
  for (auto& [text, message] : cases) {
    try {
      ThemeManager::RegisterAssetFromText(text, "t.json");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const ThemeDataError& e) {
      // Searching backwards from position 0 can only match at the very start, so this is a prefix
      // test: the message may go on with more detail after the expected part.
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(ThemeManager::RegisterAsset("/no/such/themes.json"), ThemeDataError);
}

TEST_F(ThemeManagerTest, EverySectionIsCheckedWhenTheFileIsRead) {
  // An unknown name anywhere the level scene reads one (it used to end the
  // run during the scene's build) is refused here, at its place.
  const std::string defaults =
      "{\"ThemeManager\": {\"m_DefaultColorCombination\": \"Purple\", \"m_DefaultCameraStyle\": \"FrontView\","
      " \"m_DefaultEnvironmentStyle\": \"RoofTop1\"},\n";
  const std::pair<std::string, std::string> cases[] = {
      {"\"fog\": {\"map\": [{\"key\": {\"ColorCombinations\": \"Pink\"}, \"value\": {\"FogColor\": [1, 1, 1],"
       " \"m_LinearFogDistance\": [1, 2]}}]}}",
       "t.json:2:47: \"ColorCombinations\": unknown colour combination \"Pink\" (Purple, GreenField, LightBlue)"},
      {"\"sky\": {\"map\": [{\"key\": {\"EnvironmentStyle\": \"Moon\"}, \"value\": {}}]}}",
       "t.json:2:46: \"EnvironmentStyle\": unknown environment style \"Moon\""},
      {"\"environments\": {\"OpenField1\": {\"key\": {\"ColorCombinations\": \"Teal\"}}}}",
       "t.json:2:62: \"ColorCombinations\": unknown colour combination \"Teal\""},
      {"\"changer\": {\"m_Themes\": [{\"CameraStyle\": \"Sideways\"}]}}",
       "t.json:2:42: \"CameraStyle\": unknown camera style \"Sideways\" (FrontView, TiltedView, TiltedZoomedView)"},
      {"\"changer\": {\"m_Themes\": [{\"CameraStyles\": \"FrontView\"}]}}",
       "t.json:2:27: unknown key \"CameraStyles\""},
      {"\"materials\": {\"Wall\": {\"Pink\": [1, 1, 1]}}}", "t.json:2:24: material \"Wall\": unknown colour combination \"Pink\""},
      {"\"materials\": {\"Wall\": {\"Purple\": [1, 1]}}}", "t.json:2:34: \"Purple\" must hold 3 to 4 values, not 2"},
      {"\"fog\": {\"default\": {\"FogColor\": [1, 1, 1]}}}", "t.json:2:20: \"default\" is missing \"m_LinearFogDistance\""},
      {"\"changer\": {\"m_FrequencyInLoop\": 0}}", "t.json:2:34: \"m_FrequencyInLoop\" must be a whole number from 1"},
      {"\"chnager\": {}}", "t.json:2:1: unknown key \"chnager\""},
      {"\"changer\": {\"m_ThemeChangeIntervals\": [1, 3], \"m_Themes\": [{\"CameraStyle\": \"FrontView\"}]}}",
       "t.json:2:13: \"m_ThemeChangeIntervals\" lists 2 level numbers but \"m_Themes\" has only 1"},
      {"\"changer\": {\"m_FrequencyInLoop\": 2, \"m_Themes\": []}}", "t.json:2:1: \"changer\" needs at least one theme"},
  };
  for (const auto& [section, message] : cases) {
    // Adds the section's text to any failure in this pass, so the messages below need not repeat
    // it.
    SCOPED_TRACE(section);
    try {
      ThemeManager::RegisterAssetFromText(defaults + section, "t.json");
      ADD_FAILURE() << "accepted";
    } catch (const ThemeDataError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
