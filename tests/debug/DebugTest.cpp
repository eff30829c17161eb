// The debug options and the analytics hooks, in the level scene run in-process.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/DebugActions.h"
#include "app/LevelButtons.h"
#include "app/Runner.h"
#include "app/Script.h"
#include "app/ScriptPlayer.h"
#include "debug/analytics/AnalyticsManager.h"
#include "debug/options/DebugOptions.h"
#include "debug/options/OptionRegistry.h"
#include "debug/panel/DebugPanel.h"
#include "engine/audio/Audio.h"
#include "engine/ui/UI.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelController.h"
#include "game/themes/ThemeManager.h"
#include "tests/support/LevelSceneFixture.h"
#include "tests/support/Scratch.h"

using namespace Engine;
using Halvik::Ostra::CameraStyle;
using Halvik::Ostra::EnvironmentStyle;
using Halvik::Ostra::LevelController;
using Halvik::Ostra::ThemeManager;
namespace fs = std::filesystem;

namespace {

// Records what reaches the analytics SDK.
struct RecordingSink : Ostra::Debug::IAnalyticsSink {
  // One short string per call, in arrival order, so a test can compare a whole run with one list.
  // Only the start call carries a level number, which is why "completed" and "failed" have none.
  std::vector<std::string> calls;
  void LevelStarted(int n) override { calls.push_back("started(" + std::to_string(n) + ")"); }
  void LevelCompleted() override { calls.push_back("completed"); }
  void LevelFailed() override { calls.push_back("failed"); }
};

// Runs the level scene in the test's own process. Tests step it with Frames and judge it by live
// objects, by stored preferences and by trace_, the trace text that the base fixture gathers.
class DebugSceneTest : public TestSupport::LevelSceneTest {
 protected:
  // Hides the base fixture's Start: this one registers the game's scenes with default options
  // instead of taking rows. LoadScene only queues the scene; ActivatePending makes it the active
  // one before the first frame runs. A failed registration leaves only this function, not the
  // calling test.
  void Start() {
    std::string error;
    ASSERT_TRUE(Ostra::App::RegisterGameScenes({}, error)) << error;
    SceneManager::LoadScene(0);
    SceneManager::ActivatePending();
    Frames(1);
  }
  // Reloads the level scene and waits until the new level has started.
  void Reload() {
    LevelController::Instance()->LoadAppropriateLevel();
    // Long enough for the wipe, the build and the start of the level. After 40 frames the new
    // level is generated but not yet started, so a shorter wait would test a different state.
    Frames(150);
  }
  size_t Count(const std::string& needle) const {
    size_t n = 0;
    // Each search resumes one character past the last hit, so overlapping matches count too. The
    // end of the trace gives npos and stops the loop.
    for (size_t at = trace_.find(needle); at != std::string::npos; at = trace_.find(needle, at + 1)) ++n;
    return n;
  }
};

TEST_F(DebugSceneTest, LevelNumberIsClampedToTheLevelCountAndLoadLevelTakesItAsAnIndex) {
  DebugOptions& o = DebugOptions::Current();
  // Runs before Start on purpose: no scene exists yet, so there is no level count to clamp against
  // and the stored number stays 0.
  o.SetLevelNumber(4);
  EXPECT_EQ(o.LevelNumber(), 0) << "without a level controller the option does nothing";
  Start();
  const int count = LevelController::Instance()->TotalLevelNumber();
  // The range includes both ends: -5 becomes 0, count + 3 becomes count, and 2 lies inside and is
  // kept as it is.
  for (auto [in, stored] : {std::pair{-5, 0}, std::pair{count + 3, count}, std::pair{2, 2}}) {
    o.SetLevelNumber(in);
    EXPECT_EQ(o.LevelNumber(), stored) << in;
  }
  // The stored number is used as a zero-based index, while CurrentLevelNumber counts from one: 0
  // loads index 0, shown as level 1, and 2 loads index 2, shown as level 3. The 150 frames let
  // each load finish before the index is read.
  o.SetLevelNumber(0);
  o.LoadLevel();
  Frames(150);
  EXPECT_EQ(LevelController::CurrentLevelIndex(), 0);
  EXPECT_EQ(LevelController::CurrentLevelNumber(), 1);
  o.SetLevelNumber(2);
  o.LoadLevel();
  Frames(150);
  EXPECT_EQ(LevelController::CurrentLevelIndex(), 2);
  EXPECT_EQ(LevelController::CurrentLevelNumber(), 3);
}

TEST_F(DebugSceneTest, CreateNewIsReplacedByTheFirstRealValueInTheStyleOptions) {
  Start();
  DebugOptions& o = DebugOptions::Current();
  o.SetCameraAngle(CameraStyle::CreateNew);
  EXPECT_EQ(o.CameraAngle(), CameraStyle::FrontView);
  // Moves the colours away from Purple first, so that Purple afterwards can only come from the
  // replacement of CreateNew. RoofTop1 does the same for the environment below.
  o.SetColorCombination(::ColorCombinations::GreenField);
  o.SetColorCombination(::ColorCombinations::CreateNew);
  EXPECT_EQ(o.ColorCombination(), ::ColorCombinations::Purple);
  o.SetEnvironmentStyle(EnvironmentStyle::RoofTop1);
  o.SetEnvironmentStyle(EnvironmentStyle::CreateNew);
  EXPECT_EQ(o.EnvironmentStyle(), EnvironmentStyle::OpenField1);
  // The replacement has to happen before the change is traced; otherwise the styles would end up
  // right while the trace still named CreateNew.
  EXPECT_EQ(Count("\"value\":\"CreateNew\""), 0u) << trace_;
}

TEST_F(DebugSceneTest, APresetRaisesOnlyTheChangesItMakes) {
  Start();
  DebugOptions& o = DebugOptions::Current();
  ThemeManager& theme = *ThemeManager::Instance();
  int heard = 0;
  auto sub = theme.ThemeChanged.Subscribe([&](Halvik::Ostra::VisualConfigType, int) { ++heard; });
  // The first call brings the theme to a known state, whatever it was before, and may raise any
  // number of changes. The counter is then zeroed so that only the repeated call is measured.
  o.OpenFieldGreenTheme();
  heard = 0;
  o.OpenFieldGreenTheme();
  EXPECT_EQ(heard, 0) << "already tilted, green field, open field";
  o.RoofTopPurpleTheme();
  // Camera, colours and environment all differ from the open field green preset, and each raises
  // its own event. The next preset shares purple with this one, so only two of the three change.
  EXPECT_EQ(heard, 3);
  heard = 0;
  o.OpenFieldPurpleTheme();
  EXPECT_EQ(heard, 2) << "camera and environment; the colours stay purple";
  EXPECT_EQ(theme.CurrentCameraStyle(), CameraStyle::TiltedView);
  EXPECT_EQ(theme.CurrentEnvironmentStyle(), EnvironmentStyle::OpenField1);
}

TEST_F(DebugSceneTest, ThreeAttemptsReachTheSinkAsStartFailStartCompleteStart) {
  // The sink has to be in place before Start, because starting the first level already sends
  // "started(1)".
  auto sink = std::make_shared<RecordingSink>();
  Halvik::Ostra::AnalyticsManager::SetSink(sink);
  Start();
  ASSERT_EQ(LevelController::CurrentLevelNumber(), 1);
  // Kills the player directly rather than through a script step; the 60 frames after it let the
  // level reach Failed before the state is read.
  Halvik::Ostra::PlayerController::Instance()->PlayerGotKilled({0, 0.5f, 0}, {0, 0, 1}, 100);
  Frames(60);
  ASSERT_EQ(LevelController::Instance()->CurrentState(), Halvik::Ostra::LevelState::Failed);
  Reload();
  // The key is held for exactly one frame and then released, which makes one move. The frames that
  // follow let the slide reach the end block.
  Input::FeedKey(Key::W, true);  // the first level is one slide up
  Frames(1);
  Input::FeedKey(Key::W, false);
  Frames(60);
  ASSERT_EQ(LevelController::Instance()->CurrentState(), Halvik::Ostra::LevelState::Completed);
  // The reload after a failure repeats level 1, while this one, after a completion, goes on to
  // level 2. That is why the last recorded call is "started(2)".
  Reload();
  EXPECT_EQ(sink->calls, (std::vector<std::string>{"started(1)", "failed", "started(1)", "completed", "started(2)"}));
  // Each of the five sink calls also leaves one analytics line in the trace, so the two records
  // must agree in number.
  EXPECT_EQ(Count("\"ev\":\"analytics\""), 5u);
}

TEST_F(DebugSceneTest, ABuiltLevelThatNeverStartsSendsNothing) {
  auto sink = std::make_shared<RecordingSink>();
  Halvik::Ostra::AnalyticsManager::SetSink(sink);
  Start();
  // Drops what the first level sent while it started, so that anything found later comes from the
  // second load.
  sink->calls.clear();
  LevelController::Instance()->LoadAppropriateLevel();
  Frames(40);  // the new level is generated behind the wipe but has not started
  ASSERT_EQ(LevelController::Instance()->CurrentState(), Halvik::Ostra::LevelState::LevelGenerated);
  EXPECT_TRUE(sink->calls.empty());
}

TEST_F(DebugSceneTest, ScriptStepsReachTheOptionsAndFallBackOnTheHandlerSetBefore) {
  std::vector<std::string> before;
  // Set before Start so that the scene finds a handler already there and has to keep it as its
  // fallback. This one records each name it is asked about and accepts only "Earlier".
  Ostra::App::Targets().debug = [&](const std::string& name, const std::string&, bool) {
    before.push_back(name);
    return name == "Earlier";
  };
  Start();
  // A reference, not a copy: after the reload below, the calls go through whichever handler is
  // installed then.
  auto& debug = Ostra::App::Targets().debug;
  ASSERT_TRUE(debug);
  EXPECT_TRUE(debug("ColorCombination", "GreenField", true));
  EXPECT_EQ(ThemeManager::Instance()->CurrentColorCombination(), ::ColorCombinations::GreenField);
  // Static is the last of the four follow modes, counted from 0, so the preference holds 3.
  // ClearAll then removes the key itself instead of storing a default.
  EXPECT_TRUE(debug("CameraFollowMode", "Static", true));
  EXPECT_EQ(Prefs::GetInt("fm_", -1), 3);
  EXPECT_TRUE(debug("ClearAll", "", false));
  EXPECT_FALSE(Prefs::HasKey("fm_"));
  EXPECT_FALSE(debug("ColorCombination", "Plaid", true)) << "a value that fits no option";
  EXPECT_TRUE(debug("Earlier", "", false));
  EXPECT_FALSE(debug("Nothing", "", false));
  // Steps that an option accepted never reach the earlier handler. "ColorCombination" is here
  // because of the refused "Plaid": a refused value is passed on as well, and the step fails only
  // when the fallback refuses it too.
  EXPECT_EQ(before, (std::vector<std::string>{"ColorCombination", "Earlier", "Nothing"}));
  Reload();  // a reload keeps one router, not one per scene
  before.clear();
  EXPECT_FALSE(debug("Nothing", "", false));
  EXPECT_EQ(before.size(), 1u);
}

// What the options and the theme hold, to show that a refused value changed nothing.
struct Held {
  // The follow mode is held twice, as the stored preference and as the option reports it, so a
  // refused value that reached just one of them would still show.
  int levelNumber, storedFollowMode, followMode, colors, camera, environment;
  // The defaulted comparison covers every member, so a field added here joins the check without
  // further code.
  bool operator==(const Held&) const = default;
};
// The values must stand in the order in which Held declares them: all are ints, so a swapped pair
// would still compile. The fallback -100 lies outside the modes 0 to 3, which keeps a missing key
// apart from any stored mode.
Held Now() {
  const DebugOptions& o = DebugOptions::Current();
  return {o.LevelNumber(), Prefs::GetInt("fm_", -100), static_cast<int>(o.CameraFollowMode()), static_cast<int>(o.ColorCombination()),
          static_cast<int>(o.CameraAngle()), static_cast<int>(o.EnvironmentStyle())};
}

TEST_F(DebugSceneTest, AValueAnOptionDoesNotTakeIsRefusedWithWhatItTakesAndChangesNothing) {
  Start();
  using Ostra::Debug::OptionRegistry;
  const std::string count = std::to_string(LevelController::Instance()->TotalLevelNumber());
  const std::string levels = "LevelNumber takes a whole number from 0 to " + count;
  const std::string modes = "CameraFollowMode takes Follow, LightFollow, LightFollow2 or Static (or 0 to 3)";
  const std::string colours = "ColorCombination takes CreateNew, Purple, GreenField or LightBlue (or 0 to 3)";
  const struct {
    const char* name;
    std::string value;
    bool hasValue;
    // The exact text expected from both Apply and Check, so the wording shown to a user is part of
    // the contract.
    std::string why;
  } refused[] = {
      {"CameraFollowMode", "-1", true, modes},
      {"CameraFollowMode", "4", true, modes},
      {"CameraFollowMode", "Sideways", true, modes},
      {"ColorCombination", "7", true, colours},
      {"CameraAngle", "-1", true, "CameraAngle takes CreateNew, FrontView, TiltedView or TiltedZoomedView (or 0 to 3)"},
      {"EnvironmentStyle", "3", true, "EnvironmentStyle takes CreateNew, OpenField1 or RoofTop1 (or 0 to 2)"},
      {"LevelNumber", "abc", true, levels},
      {"LevelNumber", "-5", true, levels},
      {"LevelNumber", std::to_string(std::stoi(count) + 1), true, levels},
      {"LevelNumber", "99999999999", true, levels},
      {"LevelNumber", "2.5", true, levels},
      {"LevelNumber", "", false, "LevelNumber needs a value: a whole number from 0 to " + count},
      {"NextLevel", "3", true, "NextLevel is a button: it takes no value"},
      {"Teleport", "", false, "no debug option Teleport"},
  };
  // Starts from 1, a value that neither clamping nor a reset would give: -5 clamped would leave 0,
  // and a number past the end would leave the count.
  DebugOptions::Current().SetLevelNumber(1);
  int heard = 0;
  auto sub = ThemeManager::Instance()->ThemeChanged.Subscribe([&](Halvik::Ostra::VisualConfigType, int) { ++heard; });
  const Held before = Now();
  // Marks where the trace stands now, so the later search looks only at what the refused values
  // wrote and not at the scene's own start.
  const size_t traced = trace_.size();
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    std::string why;
    EXPECT_FALSE(OptionRegistry::Apply(c.name, c.value, c.hasValue, &why));
    EXPECT_EQ(why, c.why);
    // Check must give the same reason without applying anything. Teleport names no option, so Find
    // returns null and only Apply is tested for it.
    if (const auto* o = OptionRegistry::Find(c.name)) {
      EXPECT_EQ(OptionRegistry::Check(*o, c.value, c.hasValue), c.why);
    }
  }
  Frames(2);
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(heard, 0) << "no theme change announced";
  EXPECT_EQ(trace_.find("follow_mode", traced), std::string::npos) << trace_.substr(traced);
  // Both ends of each range are taken, by name or by number.
  for (auto [name, value] : {std::pair{"CameraFollowMode", "3"}, std::pair{"CameraFollowMode", "Follow"},
                             std::pair{"ColorCombination", "3"}, std::pair{"LevelNumber", "0"}}) {
    std::string why;
    EXPECT_TRUE(OptionRegistry::Apply(name, value, true, &why)) << name << "=" << value << ": " << why;
  }
  EXPECT_TRUE(OptionRegistry::Apply("LevelNumber", count, true));
  EXPECT_EQ(DebugOptions::Current().LevelNumber(), std::stoi(count));
  // "Follow" was applied after "3", so the last value wins and its index 0 is stored. The colour
  // went in as the number 3, which is LightBlue when counted from CreateNew at 0.
  EXPECT_EQ(Prefs::GetInt("fm_", -100), 0);
  EXPECT_EQ(ThemeManager::Instance()->CurrentColorCombination(), ::ColorCombinations::LightBlue);
}

TEST_F(DebugSceneTest, TheSettersAndThePanelsPathRefuseAValueOutsideTheEnumerationWithALogLine) {
  Start();
  using Ostra::Debug::OptionRegistry;
  DebugOptions& o = DebugOptions::Current();
  std::vector<std::string> log;
  // The observer writes to a local vector through a reference, so it is removed at the end of the
  // test, before that vector goes.
  const int obs = Log::AddObserver([&](LogLevel, std::string_view t) { log.emplace_back(t); });
  int heard = 0;
  auto sub = ThemeManager::Instance()->ThemeChanged.Subscribe([&](Halvik::Ostra::VisualConfigType, int) { ++heard; });
  const Held before = Now();
  // The casts make values that no enumerator has, on both sides of the range, which only code and
  // not a typed name can pass to a setter.
  o.SetCameraFollowMode(static_cast<DebugOptions::FollowMode>(-1));
  o.SetColorCombination(static_cast<::ColorCombinations>(7));
  o.SetCameraAngle(static_cast<CameraStyle>(4));
  o.SetEnvironmentStyle(static_cast<EnvironmentStyle>(-2));
  EXPECT_FALSE(OptionRegistry::Set(*OptionRegistry::Find("ColorCombination"), 7));
  EXPECT_FALSE(OptionRegistry::Set(*OptionRegistry::Find("CameraFollowMode"), 4));
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(heard, 0);
  // Four setters and two Set calls are refused, each with a line of its own. The fifth line,
  // log[4], is the first from Set: its text adds "(or 0 to 3)", which the setters' lines lack.
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0], "debug option CameraFollowMode takes Follow, LightFollow, LightFollow2 or Static, not -1");
  EXPECT_EQ(log[1], "debug option ColorCombination takes CreateNew, Purple, GreenField or LightBlue, not 7");
  EXPECT_EQ(log[4], "debug option ColorCombination takes CreateNew, Purple, GreenField or LightBlue (or 0 to 3), not 7");
  // The panel's number field stays within the level count, as the option does.
  EXPECT_TRUE(OptionRegistry::Set(*OptionRegistry::Find("LevelNumber"), -5));
  // Set clamps a level number where Apply refuses it: -5 is accepted here and stored as 0, while
  // the same text in a script step is an error.
  EXPECT_EQ(o.LevelNumber(), 0);
  EXPECT_TRUE(OptionRegistry::Set(*OptionRegistry::Find("CameraFollowMode"), 3));
  EXPECT_EQ(Prefs::GetInt("fm_", -100), 3);
  Log::RemoveObserver(obs);
}

TEST_F(DebugSceneTest, AScriptIsCheckedAgainstTheButtonsAndDebugStepsOfTheBuiltScene) {
  Start();
  // The select makes its level buttons when it first opens.
  ASSERT_TRUE(FramesUntil([] { return Press(Ostra::App::LevelButtons::kSelect); }));
  // Every button of the level scene is one a script may name, and no other.
  std::vector<Button*> buttons;
  Scene* scene = SceneManager::ActiveScene();
  // The roots share one vector, so buttons from every root of the scene end up in the same list.
  for (size_t i = 0; i < scene->RootCount(); ++i) scene->Root(i)->GetComponentsInChildren<Button>(buttons, true);
  std::set<std::string> inScene, listed(Ostra::App::LevelButtons::kAll.begin(), Ostra::App::LevelButtons::kAll.end());
  for (Button* b : buttons) inScene.insert(b->GetGameObject()->Name());
  // The level select has a button per level of the pack.
  for (int i = 0; i < LevelController::Instance()->TotalLevelNumber(); ++i) listed.insert(Ostra::App::LevelButtons::LevelName(i));
  // Comparing sets checks both directions: a button missing from the list fails, and so does a
  // listed name without a button.
  EXPECT_EQ(inScene, listed);

  const Ostra::App::ScriptNames names = Ostra::App::SceneScriptNames(true);
  for (const std::string& b : listed) EXPECT_EQ(names.press(b), "") << b;
  // Level names count from 1 and take plain digits only: "Level0" is below the range, "Level07"
  // has a leading zero, and the others lack a number or carry a stray letter.
  for (const char* b : {"Level0", "Level07", "Level", "LevelX", "Level1x"}) EXPECT_NE(names.press(b), "") << b;
  EXPECT_EQ(names.press("JumpButton"), "the level scene has no such button (RestartButton, NextButton, FailedRestartButton, SelectButton, SettingsButton, SelectClose, WorldPrev, WorldNext, SettingsClose, SwitchesTab, HelpTab, SoundToggle, MusicToggle, VibrationToggle or Level<N>)");
  const std::string count = std::to_string(LevelController::Instance()->TotalLevelNumber());
  // The KillPlayer rows show that it takes no value at all, or a list of three, four or seven
  // finite numbers. Two or five numbers, a trailing comma, a letter or "nan" are refused.
  const struct {
    const char* name;
    const char* value;
    bool hasValue;
    bool fits;
  } steps[] = {
      {"KillPlayer", "", false, true},        {"KillPlayer", "0,0.3,1", true, true},   {"KillPlayer", "0,0.3,1,150", true, true},
      {"KillPlayer", "1,2,3,4,5,6,7", true, true}, {"KillPlayer", "1,2", true, false}, {"KillPlayer", "1,2,x", true, false},
      {"KillPlayer", "1,2,3,", true, false},  {"KillPlayer", "nan,1,1", true, false},  {"KillPlayer", "1,2,3,4,5", true, false},
      {"LevelNumber", "-5", true, false},     {"LoadLevel", "", false, true},          {"ClearAll", "now", true, false},
      {"Teleport", "", false, false},
  };
  for (const auto& c : steps) EXPECT_EQ(names.debug(c.name, c.value, c.hasValue).empty(), c.fits) << c.name << "=" << c.value;
  EXPECT_EQ(names.debug("LevelNumber", count.c_str(), true), "");
  const std::string unknown = names.debug("Teleport", "", false);
  // A match of rfind at position 0 means that the text begins with this prefix. The names between
  // the two checked ends are left open, so a new option in the middle does not break the test.
  EXPECT_EQ(unknown.rfind("no such debug option (PreviousLevel, NextLevel, ", 0), 0u) << unknown;
  EXPECT_NE(unknown.find("RoofTopPurpleTheme or KillPlayer)"), std::string::npos) << unknown;
  // A refused KillPlayer changes nothing when it runs anyway.
  EXPECT_FALSE(Ostra::App::DebugActions::Run("KillPlayer", "1,2", true));
  Frames(30);
  EXPECT_NE(LevelController::Instance()->CurrentState(), Halvik::Ostra::LevelState::Failed);
}

TEST(OptionRegistryTest, TheContainerListsItsOptionsByCategoryInDeclarationOrder) {
  // Clears what earlier tests registered in this process, as the count of one container below
  // depends on it. The reset at the end does the same for the tests that follow.
  Statics::ResetAll();
  DebugOptions::OnStartup();
  DebugOptions::OnStartup();  // once per run
  const auto& containers = Ostra::Debug::OptionRegistry::Containers();
  ASSERT_EQ(containers.size(), 1u);
  EXPECT_EQ(Ostra::Debug::OptionRegistry::Categories(containers[0]),
            (std::vector<std::string>{"Level Navigation", "Camera", "Utilities", "Visual Styles", "Preset Themes"}));
  std::vector<std::string> names;
  for (const auto& o : containers[0].options) names.push_back(o.name);
  EXPECT_EQ(names, (std::vector<std::string>{"PreviousLevel", "NextLevel", "LevelNumber", "LoadLevel", "CameraFollowMode",
                                             "ClearAll", "CameraAngle", "ColorCombination", "EnvironmentStyle",
                                             "OpenFieldPurpleTheme", "OpenFieldGreenTheme", "RoofTopPurpleTheme"}));
  const auto* mode = Ostra::Debug::OptionRegistry::Find("CameraFollowMode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->kind, Ostra::Debug::OptionInfo::Kind::Enum);
  EXPECT_EQ(mode->enumNames, (std::vector<std::string>{"Follow", "LightFollow", "LightFollow2", "Static"}));
  // Without a level or camera controller the options do nothing, and nothing breaks.
  for (const char* button : {"PreviousLevel", "NextLevel", "LoadLevel"}) EXPECT_TRUE(Ostra::Debug::OptionRegistry::Apply(button, "", false));
  EXPECT_TRUE(Ostra::Debug::OptionRegistry::Apply("CameraFollowMode", "Follow", true));
  Statics::ResetAll();
}

TEST(PropertyChangedTest, BothNotificationsCarryTheContainerAndTheName) {
  DebugOptions& o = DebugOptions::Current();
  std::vector<std::string> heard;
  auto a = o.PropertyChanged.Subscribe([&](const void* sender, const std::string& n) {
    EXPECT_EQ(sender, &o);
    heard.push_back("event " + n);
  });
  {
    // This subscription lives only inside the block. The second notification comes after it is
    // gone, so just the first subscriber hears "CameraAngle".
    auto b = o.AddPropertyChanged([&](const void* sender, const Ostra::Debug::PropertyChangedEventArgs& e) {
      EXPECT_EQ(sender, &o);
      heard.push_back("interface " + e.PropertyName);
    });
    o.OnPropertyChanged("LevelNumber");
  }
  o.OnPropertyChanged("CameraAngle");
  // For one change the event subscriber is told before the interface subscriber.
  EXPECT_EQ(heard, (std::vector<std::string>{"event LevelNumber", "interface LevelNumber", "event CameraAngle"}));
}

TEST(HeadlessRunTest, ThreeAttemptsLeaveTheirEventsInTheDataFolder) {
  const fs::path dir = TestSupport::ScratchPath("ostra-analytics-run");
  // The analytics file is appended to, so lines left by an earlier run would add to the five
  // expected here.
  fs::remove_all(dir);
  const std::string cmd = std::string(OSTRA_BIN_DIR) + "/ostra --headless --data-dir " + dir.string() + " --script " +
                          OSTRA_SOURCE_DIR + "/tests/debug/three-attempts.txt > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(dir / "analytics.ndjson");
  std::vector<std::pair<std::string, int>> events;
  for (std::string l; std::getline(in, l);) {
    const auto j = nlohmann::json::parse(l);
    // The failed and completed events carry a level too, although the sink is given none for them.
    // at() throws on a missing field, so an incomplete line cannot pass unnoticed.
    events.emplace_back(j.at("event").get<std::string>(), j.at("level").get<int>());
  }
  EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{
                        {"level_started", 1}, {"level_failed", 1}, {"level_started", 1}, {"level_completed", 1}, {"level_started", 2}}));
  fs::remove_all(dir);
}

class PanelGestureTest : public TestSupport::EngineTest {};

TEST_F(PanelGestureTest, F1BackQuoteAndAThirdFingerOpenOrCloseThePanel) {
  using Ostra::Debug::DebugPanel;
  EXPECT_FALSE(DebugPanel::Install(nullptr)) << "no window, no panel";
  for (Key k : {Key::F1, Key::BackQuote}) {
    Input::FeedKey(k, true);
    // Fed input counts only once it is latched, so every change is followed by a Latch before the
    // panel is asked.
    Input::Latch();
    EXPECT_TRUE(DebugPanel::ToggleRequested(0)) << KeyName(k);
    Input::FeedKey(k, false);
    Input::Latch();
    EXPECT_FALSE(DebugPanel::ToggleRequested(0)) << "held or released is no new press";
  }
  Input::FeedPointerDown(1, {10, 10});
  Input::FeedPointerDown(2, {20, 10});
  Input::Latch();
  EXPECT_FALSE(DebugPanel::ToggleRequested(0)) << "two fingers";
  Input::FeedPointerDown(3, {30, 10});
  Input::Latch();
  // The argument is the number of fingers down the last time: going from 2 to 3 is a request,
  // while 3 to 3 is the same tap still held.
  EXPECT_TRUE(DebugPanel::ToggleRequested(2));
  EXPECT_FALSE(DebugPanel::ToggleRequested(3)) << "three fingers held are one tap";
}

class FileSinkTest : public TestSupport::EngineTest {};

TEST_F(FileSinkTest, EachEventIsOneFlushedLineAndAnUnwritableFileIsALogLine) {
  const fs::path dir = TestSupport::ScratchPath("ostra-analytics-sink");
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Opening the preferences comes first because the sink's default path is taken from the folder
  // they are in.
  Prefs::Open((dir / "prefs.json").string());
  EXPECT_EQ(Ostra::Debug::FileAnalyticsSink::DefaultPath(), (dir / "analytics.ndjson").string());
  Ostra::Debug::FileAnalyticsSink sink(Ostra::Debug::FileAnalyticsSink::DefaultPath());
  sink.LevelStarted(4);
  sink.LevelFailed();
  {
    std::ifstream in(dir / "analytics.ndjson");  // readable before the sink goes: each line is flushed
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "level_started");
    EXPECT_EQ(lines[0]["level"], 4);
    EXPECT_TRUE(lines[0]["time"].is_string());
    EXPECT_EQ(lines[1]["event"], "level_failed");
    EXPECT_EQ(lines[1]["level"], 4) << "refers to the level last started";
  }
  std::vector<std::string> log;
  const int obs = Log::AddObserver([&](LogLevel, std::string_view t) { log.emplace_back(t); });
  // The parent folder does not exist, so the file cannot be opened. Both events fail, but only the
  // first is logged, which keeps a long run from filling the log.
  Ostra::Debug::FileAnalyticsSink broken((dir / "no-such-folder" / "analytics.ndjson").string());
  broken.LevelStarted(1);
  broken.LevelCompleted();
  Log::RemoveObserver(obs);
  ASSERT_EQ(log.size(), 1u) << "one line for a run of failures";
  EXPECT_NE(log[0].find("Analytics: cannot write"), std::string::npos);
  fs::remove_all(dir);
}

TEST_F(FileSinkTest, AnEventAfterALineCutShortStartsALineOfItsOwn) {
  const fs::path dir = TestSupport::ScratchPath("ostra-analytics-half-line");
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "analytics.ndjson";
  // Reads the file afresh on each call. getline also returns a last line without a newline, so a
  // half line is counted like a whole one.
  auto lines = [&] {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  const std::string whole = R"({"time":"2026-12-22T21:53:46Z","rt":1,"event":"level_started","level":3})";
  const std::string half = R"({"time":"2026-12-22T21:53:47Z","rt":2,"ev)";
  // Ending in a half line, in a whole line, and empty.
  for (const std::string& before : {whole + "\n" + half, whole + "\n", std::string()}) {
    SCOPED_TRACE(before);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << before;
    {
      // The inner block ends this sink before the next one opens the same file, as between two
      // runs of the program.
      Ostra::Debug::FileAnalyticsSink sink(file.string());
      sink.LevelStarted(4);
      sink.LevelCompleted();
    }
    Ostra::Debug::FileAnalyticsSink again(file.string());  // a later run
    again.LevelFailed();
    const auto l = lines();
    // How many lines the file held at first: 2 with the half line, 1 with the whole line, 0 when
    // empty. With three events added, the totals are 5, 4 and 3; an event glued to the half line
    // would make one fewer.
    const size_t kept = before.empty() ? 0 : before.find(half) != std::string::npos ? 2 : 1;
    ASSERT_EQ(l.size(), kept + 3);
    if (kept > 0) {
      EXPECT_EQ(l[0], whole);
    }
    if (kept > 1) {
      EXPECT_EQ(l[1], half) << "the half line stays for inspection";
    }
    const std::vector<std::string> events = {"level_started", "level_completed", "level_failed"};
    for (size_t i = 0; i < 3; ++i) {
      // Parsing each new line on its own proves that none of them was joined to the text left
      // before it.
      const auto j = nlohmann::json::parse(l[kept + i]);
      EXPECT_EQ(j.at("event"), events[i]);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
