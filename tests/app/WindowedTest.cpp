// The game in a real window under its own Xvfb: it opens, draws and writes a
// screenshot, and it answers real X pointer events as a user's mouse makes them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/support/Command.h"
#include "tests/support/LevelSceneFixture.h"
#include "tests/support/Windowed.h"
#include "tests/support/Scratch.h"

namespace {

TEST(WindowedTest, ScreenshotOfTheWindowIsNotBlank) {
  if (!TestSupport::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
  const auto dir = TestSupport::ScratchPath("ostra-windowed-test");
  std::filesystem::create_directories(dir);
  TestSupport::Shot shot =
      TestSupport::RunWindowed("--seconds 1.5 --data-dir " + (dir / "data").string(), (dir / "shot.png").string());
  ASSERT_TRUE(shot.ok) << shot.log;
  EXPECT_EQ(shot.width, 540);
  EXPECT_EQ(shot.height, 960);
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
    colours.insert(uint32_t(shot.rgba[i]) << 16 | uint32_t(shot.rgba[i + 1]) << 8 | shot.rgba[i + 2]);
  EXPECT_GE(colours.size(), 3u) << "a blank frame has one colour";
  std::filesystem::remove_all(dir);
}

// A key, then a locked door, then the end: one slide right takes the key and
// stops at the door (which then opens); a second move would reach the end.
const std::vector<std::string> kKeyAndDoor = {
    "#  #  #  #  #  #  #  #  #",
    "#  S> o  K  o  L  o  E  #",
    "#  #  #  #  #  #  #  #  #",
};

class DrivenWindowTest : public TestSupport::LevelSceneTest {
 protected:
  void SetUp() override {
    LevelSceneTest::SetUp();
    if (!TestSupport::HaveXvfb() || !TestSupport::HaveXdotool())
      GTEST_SKIP() << "xvfb-run or xdotool is not installed (scripts/install-deps installs them)";
  }
  // Where the default 540 x 960 window shows a button's centre, in window
  // pixels (origin top left), from the same scene built in-process.
  glm::ivec2 ButtonInWindow(const char* name) {
    Engine::Screen::Set(540, 960, 160);
    Start(kKeyAndDoor);
    Frames(60);
    auto* rt = Find<Engine::RectTransform>(name);
    if (!rt) return {-1, -1};
    const glm::vec2 c = rt->ScreenRect().Center();
    return {static_cast<int>(std::lround(c.x)), 960 - static_cast<int>(std::lround(c.y))};
  }
  TestSupport::DrivenRun Drive(const std::string& args, const std::string& drive) {
    return TestSupport::RunDriven("--level " + (dir_ / "level.json").string() + " --data-dir " +
                                      (dir_ / "data").string() + " " + args,
                                  drive, dir_.string());
  }
  static std::vector<nlohmann::json> Of(const TestSupport::DrivenRun& r, const std::string& ev) {
    std::vector<nlohmann::json> out;
    for (const std::string& l : r.trace)
      if (l.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(nlohmann::json::parse(l));
    return out;
  }
};

// A real drag, then quick clicks (press and release sent back to back, as
// xdotool click does, within one frame): on the board a click is no swipe,
// on the restart button it restarts. One straight stroke is one slide.
TEST_F(DrivenWindowTest, AQuickClickIsAClickNeverASwipeAndOneStrokeIsOneSlide) {
  const glm::ivec2 restart = ButtonInWindow("RestartButton");
  ASSERT_GE(restart.x, 0);
  std::string drag = "xdotool mousemove --window $WIN 40 600 mousedown 1\n";
  for (int x = 70; x <= 520; x += 30) drag += "sleep 0.02; xdotool mousemove --window $WIN " + std::to_string(x) + " 600\n";
  drag += "xdotool mouseup 1\n";
  const std::string click = " mousedown 1 mouseup 1\n";
  const TestSupport::DrivenRun r =
      Drive("--dpi 160", "await '\"state\":\"Started\"'\nsleep 1\n" + drag +
                             "await '\"ev\":\"move\"'\nsleep 1.5\n"
                             "xdotool mousemove --window $WIN 270 480" + click + "sleep 1\n"
                             "xdotool mousemove --window $WIN " + std::to_string(restart.x) + " " +
                             std::to_string(restart.y) + click + "await '\"phase\":\"out_start\"'\n");
  ASSERT_TRUE(r.ok) << r.log;
  const auto swipes = Of(r, "swipe");
  ASSERT_EQ(swipes.size(), 1u) << "the drag alone: neither click is a swipe\n" << r.log;
  EXPECT_EQ(swipes[0]["dir"], "Right");
  const auto moves = Of(r, "move");
  ASSERT_EQ(moves.size(), 1u) << "one stroke, one slide";
  EXPECT_EQ(moves[0]["to"], nlohmann::json::array({4, 1})) << "stopped at the locked door, key in hand";
  for (const auto& l : Of(r, "level_state")) EXPECT_NE(l["state"], "Completed");
  bool restarted = false;
  for (const auto& l : Of(r, "transition")) restarted = restarted || l["phase"] == "out_start";
  EXPECT_TRUE(restarted) << "the restart button restarted the level";
}

// --dpi sets the density in a window too: at 2000 dots per inch a 200-pixel
// drag is a tenth of an inch, too short for a swipe; 600 pixels is enough.
TEST_F(DrivenWindowTest, TheGivenDensityDecidesWhatASwipeIsInAWindow) {
  Start(kKeyAndDoor);
  std::ofstream(dir_ / "script.txt") << "1.0 drag 100 480 300 480 0.2\n2.0 drag 100 480 700 480 0.2\n3.0 end\n";
  const TestSupport::DrivenRun r =
      Drive("--dpi 2000 --script " + (dir_ / "script.txt").string(), "while kill -0 $GAME 2>/dev/null; do sleep 0.1; done");
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(Of(r, "swipe").size(), 1u) << r.log;
}

// The player's layer with a real mouse, on the shipped pack with some
// progress: the select opens from the HUD, a locked level stays shut, an
// earlier one plays without moving the stored progress, and the sound switch
// turned off there holds in the next run of the program.
TEST_F(DrivenWindowTest, TheSelectAndTheSettingsAnswerRealClicksAndTheSwitchOutlivesTheProcess) {
  // Where the buttons show, from the same scene built in-process, the menus opened.
  Engine::Screen::Set(540, 960, 160);
  Engine::Prefs::SetInt("cli_", 2);
  Engine::Prefs::SetInt("cln_", 3);
  Start();
  Frames(60);
  auto at = [](const char* name) {
    auto* rt = Find<Engine::RectTransform>(name);
    if (!rt) return std::string("0 0");
    const glm::vec2 c = rt->ScreenRect().Center();
    return std::to_string(std::lround(c.x)) + " " + std::to_string(960 - std::lround(c.y));
  };
  const std::string select = at("SelectButton"), settings = at("SettingsButton");
  ASSERT_TRUE(Press("SelectButton"));
  Frames(40);
  const std::string locked = at("Level4"), earlier = at("Level2");
  ASSERT_NE(earlier, "0 0");
  ASSERT_EQ(at("SoundToggle"), "0 0");
  ASSERT_TRUE(Press("SelectClose"));
  Frames(40);
  ASSERT_TRUE(Press("SettingsButton"));
  Frames(40);
  const std::string sound = at("SoundToggle");

  const auto data = dir_ / "player-data";
  std::filesystem::create_directories(data);
  std::ofstream(data / "prefs.json") << Engine::Prefs::Serialize({{"cli_", 2}, {"cln_", 3}});
  // A menu takes clicks once it has popped in, later on a loaded machine: a
  // click is sent again only while what it should make is not in the trace.
  auto click = [](const std::string& where, const std::string& makes) {
    return "n=0; until grep -qF -- '" + makes + "' \"$T\"; do\n  [ $n -lt 15 ] || { echo 'no " + makes +
           "'; finish 3; }\n  xdotool mousemove --window $WIN " + where + " click 1; n=$((n+1)); sleep 1\ndone\n";
  };
  const TestSupport::DrivenRun r = TestSupport::RunDriven(
      "--dpi 160 --data-dir " + data.string(),
      "await '\"state\":\"Started\"'\nsleep 1\n" + click(select, "select_opened") + click(locked, "select_level") +
          click(earlier, "\"replay\":true") + "await '\"state\":\"Started\"'\nsleep 1\n" +
          click(settings, "\"name\":\"SettingsUI\",\"show\":true") + click(sound, "\"ev\":\"setting\""),
      dir_.string());
  ASSERT_TRUE(r.ok) << r.log;
  const auto picks = Of(r, "select_level");
  ASSERT_GE(picks.size(), 2u) << r.log;
  for (size_t i = 0; i + 1 < picks.size(); ++i) {
    EXPECT_EQ(picks[i]["index"], 3);
    EXPECT_EQ(picks[i]["locked"], true);
  }
  EXPECT_EQ(picks.back()["index"], 1);
  EXPECT_EQ(picks.back()["locked"], false);
  const auto chosen = Of(r, "level_chosen");
  ASSERT_EQ(chosen.size(), 2u) << "the locked level loaded nothing";
  EXPECT_EQ(chosen[1]["index"], 1);
  EXPECT_EQ(chosen[1]["number"], 2);
  const auto setting = Of(r, "setting");
  ASSERT_EQ(setting.size(), 1u);
  EXPECT_EQ(setting[0]["name"], "sound");
  EXPECT_EQ(setting[0]["on"], false);

  // The next run: back at the stored level, and silent.
  const TestSupport::CommandResult next = TestSupport::RunOstra(
      "--headless --seconds 3 --data-dir " + data.string() + " --trace - --script - <<'EOF'\n1 swipe Up\n2 swipe Left\nEOF");
  ASSERT_EQ(next.status, 0) << next.out;
  EXPECT_NE(next.out.find("\"ev\":\"level_chosen\",\"index\":2,\"number\":3"), std::string::npos) << next.out;
  EXPECT_NE(next.out.find("\"ev\":\"move\""), std::string::npos);
  EXPECT_EQ(next.out.find("\"ev\":\"sound\""), std::string::npos) << "the sound switch is off";
}

}  // namespace
