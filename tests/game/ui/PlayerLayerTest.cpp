// The player's layer in the real level scene, through scripted presses: the
// level select over a small pack, replays that keep the stored progress,
// stars against par, the settings and what they silence, the first-level
// hint, the failure sound and the music loop.
#include <fstream>

#include "engine/core/Core.h"
#include "engine/ui/UI.h"
#include "framework/ui/Slides.h"
#include "framework/utilities/AudioController.h"
#include "framework/vibration/HapticVibration.h"
#include "game/ui/FirstLevelHint.h"
#include "game/ui/LevelSelectUI.h"
#include "game/ui/LevelStars.h"
#include "game/ui/LevelStarsUI.h"
#include "game/ui/SettingsUI.h"
#include "tests/support/LevelSceneFixture.h"

namespace {

using namespace Engine;
using Halvik::Ostra::Direction;
using Halvik::Ostra::LevelState;
using namespace Halvik::Ostra::UI;

// Par 1: straight up to the end. A swipe down first only bumps the wall.
const std::vector<std::string> kStraight = {"#  #  #", "#  E  #", "#  o  #", "#  S^ #", "#  #  #"};

class PlayerLayerTest : public TestSupport::LevelSceneTest {
 protected:
  // The level scene on a pack of `count` copies of kStraight: two worlds for 14.
  void StartPack(int count = 14) {
    const auto pack = dir_ / "pack.json";
    nlohmann::json levels = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
      const std::string file = "l" + std::to_string(i) + ".json";
      std::ofstream(dir_ / file) << nlohmann::json{{"format", 1}, {"name", "L" + std::to_string(i + 1)}, {"rows", kStraight}}.dump();
      levels.push_back(file);
    }
    std::ofstream(pack) << nlohmann::json{{"format", 1}, {"levels", levels}}.dump();
    Ostra::App::Options o;
    o.pack = pack.string();
    std::string error;
    ASSERT_TRUE(Ostra::App::RegisterGameScenes(o, error)) << error;
    SceneManager::LoadScene(0);
    SceneManager::ActivatePending();
    Frames(1);
  }
  // Waits until the button takes a press (menus and screens pop first).
  static bool PressWhenLive(const char* button) { return FramesUntil([button] { return Press(button); }, 300); }
  // Wins the level in play with `bumps` swipes into the wall before the winning one.
  bool Win(int bumps) {
    if (!UntilState(LevelState::Started)) return false;
    for (int i = 0; i < bumps; ++i) {
      Move(Direction::Down);
      Frames(12);
    }
    Move(Direction::Up);
    return UntilState(LevelState::Completed);
  }
  // Until the scene has been reloaded and its level started.
  bool Reloaded() {
    const size_t before = TraceOf("level_chosen").size();
    return FramesUntil([&] { return TraceOf("level_chosen").size() > before; }) && UntilState(LevelState::Started);
  }
  // From the winning screen to the next level, started.
  bool Next() { return PressWhenLive("NextButton") && Reloaded(); }
  nlohmann::json LastChosen() const { return TraceOf("level_chosen").back(); }
};

TEST(LevelStarsTest, StarsComeFromTheSwipesAgainstPar) {
  struct Case {
    int swipes, par, stars;
  } cases[] = {
      {1, 1, 3}, {3, 3, 3}, {2, 3, 3},   // at par or under it
      {3, 1, 2}, {4, 1, 1},              // par + 2 is the margin of short levels
      {6, 4, 2}, {7, 4, 1},
      {9, 6, 2}, {10, 6, 1},             // 1.5 x par of long ones
      {15, 10, 2}, {16, 10, 1},
      {40, -1, 3},                       // no par to fall short of
  };
  for (const Case& c : cases)
    EXPECT_EQ(LevelStars::Rate(c.swipes, c.par), c.stars) << c.swipes << " swipes, par " << c.par;
}

TEST_F(PlayerLayerTest, TheSelectLocksPastTheFurthestLevelAndShowsItsWorld) {
  Prefs::SetInt("cli_", 12);
  Prefs::SetInt("cln_", 13);
  Prefs::SetInt("stars_4", 2);
  StartPack();
  ASSERT_TRUE(UntilState(LevelState::Started));
  ASSERT_TRUE(PressWhenLive("SelectButton"));
  auto* select = Find<LevelSelectUI>("LevelSelectUI");
  ASSERT_TRUE(select && select->IsVisible());
  EXPECT_EQ(select->m_Slides->CurrentIndex(), 1) << "opens on the world of level 13";
  ASSERT_EQ(TraceOf("select_opened").size(), 1u);
  EXPECT_EQ(TraceOf("select_opened")[0]["world"], 2);
  EXPECT_EQ(Time::TimeScale(), 0.0f) << "the level waits while the menu is open";
  EXPECT_FALSE(SceneManager::Find("Input")) << "and no swipe reaches the player";

  for (int i : {0, 4, 12, 13}) {
    SCOPED_TRACE(i);
    const auto& b = select->m_LevelButtons[static_cast<size_t>(i)];
    EXPECT_EQ(b.lock->ActiveSelf(), i == 13);
    const int lit = i == 4 ? 2 : 0;
    for (int s = 0; s < 3 && i != 13; ++s)
      EXPECT_EQ(b.stars[static_cast<size_t>(s)]->Color(), s < lit ? select->m_StarColor : select->m_NoStarColor);
  }

  // A locked level does nothing; the menu stays, nothing reloads.
  ASSERT_TRUE(PressWhenLive("Level14"));
  Frames(60);
  EXPECT_TRUE(select->IsVisible());
  EXPECT_EQ(TraceOf("scene_loaded").size(), 1u);
  EXPECT_EQ(TraceOf("select_level").back()["locked"], true);

  // Closing gives the level its time and its swipes back.
  ASSERT_TRUE(Press("SelectClose"));
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_TRUE(SceneManager::Find("Input"));
}

TEST_F(PlayerLayerTest, AReplayKeepsTheStoredProgressAndPlayOnReachesTheStoredLevelAgain) {
  Prefs::SetInt("cli_", 3);
  Prefs::SetInt("cln_", 4);
  StartPack();
  ASSERT_TRUE(UntilState(LevelState::Started));
  ASSERT_TRUE(PressWhenLive("SelectButton"));
  const size_t progressWrites = TraceOf("prefs_set").size();
  ASSERT_TRUE(PressWhenLive("Level2"));
  ASSERT_TRUE(Reloaded());
  EXPECT_EQ(LastChosen()["index"], 1);
  EXPECT_EQ(LastChosen()["number"], 2);
  EXPECT_EQ(LastChosen()["replay"], true);

  // Won: the stars are the level's own; the progress stays where it was.
  ASSERT_TRUE(Win(1));
  EXPECT_EQ(Prefs::GetInt("stars_1"), 2);
  EXPECT_EQ(Prefs::GetInt("cli_"), 3);
  EXPECT_EQ(Prefs::GetInt("cln_"), 4);
  const auto writes = TraceOf("prefs_set");
  for (size_t i = progressWrites; i < writes.size(); ++i)
    EXPECT_TRUE(writes[i]["key"] != "cli_" && writes[i]["key"] != "cln_") << "a replay writes no progress";

  // Next goes on to the following level, still a replay, then to the stored one.
  ASSERT_TRUE(Next());
  EXPECT_EQ(LastChosen()["index"], 2);
  EXPECT_EQ(LastChosen()["replay"], true);
  ASSERT_TRUE(Win(0));
  ASSERT_TRUE(Next());
  EXPECT_EQ(LastChosen()["index"], 3);
  EXPECT_EQ(LastChosen()["number"], 4);
  EXPECT_FALSE(LastChosen().contains("replay"));
  ASSERT_TRUE(Win(0));
  EXPECT_EQ(Prefs::GetInt("cli_"), 4) << "the stored level moves the progress on as before";
  EXPECT_EQ(Prefs::GetInt("cln_"), 5);

  // A failed replay retries the same level.
  Fresh();
  StartPack();
  ASSERT_TRUE(UntilState(LevelState::Started));
  ASSERT_TRUE(PressWhenLive("SelectButton"));
  ASSERT_TRUE(PressWhenLive("Level1"));
  ASSERT_TRUE(Reloaded());
  Kill();
  ASSERT_TRUE(UntilState(LevelState::Failed));
  EXPECT_EQ(TraceOf("sound").back()["name"], "LevelFailed");
  ASSERT_TRUE(PressWhenLive("FailedRestartButton"));
  ASSERT_TRUE(Reloaded());
  EXPECT_EQ(LastChosen()["index"], 0);
  EXPECT_EQ(LastChosen()["replay"], true);
}

TEST_F(PlayerLayerTest, StarsShowOnTheWinningScreenAndTheBestIsKept) {
  struct Case {
    int bumps, shown, stored;
  } cases[] = {{3, 1, 1}, {0, 3, 3}, {1, 2, 3}};  // one level won three times in turn
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bumps);
    Fresh();
    StartPack(3);
    ASSERT_TRUE(Win(c.bumps));
    auto* stars = Find<LevelStarsUI>("LevelCompletedUI");
    ASSERT_TRUE(stars);
    EXPECT_EQ(stars->Stars(), c.shown);
    Frames(90);  // popped in
    for (int s = 0; s < 3; ++s) {
      EXPECT_EQ(stars->m_Stars[static_cast<size_t>(s)]->Color(), s < c.shown ? stars->m_EarnedColor : stars->m_MissedColor);
      EXPECT_NEAR(stars->m_Stars[static_cast<size_t>(s)]->GetTransform().LocalScale().x, 1.0f, 1e-3f);
    }
    EXPECT_EQ(stars->m_SwipesText->GetText(), std::to_string(c.bumps + 1) + (c.bumps ? " swipes" : " swipe") + ", par 1");
    EXPECT_EQ(Prefs::GetInt("stars_0"), c.stored);
    Prefs::SetInt("cli_", 0);  // the same level again
    Prefs::SetInt("cln_", 1);
  }
  // A test level is rated but has no place in the pack to store it under.
  Fresh();
  Start(kStraight);
  ASSERT_TRUE(Win(0));
  EXPECT_EQ(Find<LevelStarsUI>("LevelCompletedUI")->Stars(), 3);
  for (const auto& l : TraceOf("prefs_set")) EXPECT_NE(l["key"].get<std::string>().rfind("stars_", 0), 0u);
}

TEST_F(PlayerLayerTest, TheSwitchesSilenceWhatTheyNameAndAreReadAgainByTheNextRun) {
  StartPack(3);
  ASSERT_TRUE(UntilState(LevelState::Started));
  EXPECT_EQ(Halvik::Utilities::AudioController::Music(), "Music") << "music plays from the start";
  ASSERT_TRUE(PressWhenLive("SettingsButton"));
  for (const char* toggle : {"SoundToggle", "MusicToggle", "VibrationToggle"}) ASSERT_TRUE(PressWhenLive(toggle)) << toggle;
  const auto settings = TraceOf("setting");
  ASSERT_EQ(settings.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(settings[i]["name"], (std::array<const char*, 3>{"sound", "music", "vibration"})[i]);
    EXPECT_EQ(settings[i]["on"], false);
  }
  EXPECT_EQ(Prefs::GetInt("snd_", 1) + Prefs::GetInt("mus_", 1) + Prefs::GetInt("vib_", 1), 0);
  EXPECT_EQ(Find<SettingsUI>("SettingsUI")->m_Switches[0].state->GetText(), "Off");

  // The next run reads them: nothing sounds, no music, no vibration.
  Fresh();
  StartPack(3);
  ASSERT_TRUE(UntilState(LevelState::Started));
  EXPECT_FALSE(Halvik::Utilities::AudioController::AudioEnabled());
  EXPECT_FALSE(Halvik::Vibration::HapticVibration::VibrationEnabled());
  EXPECT_EQ(Halvik::Utilities::AudioController::Music(), "");
  ASSERT_TRUE(Win(1));
  EXPECT_TRUE(TraceOf("sound").empty());
  EXPECT_TRUE(TraceOf("haptic").empty());
  ASSERT_TRUE(Next());
  ASSERT_TRUE(PressWhenLive("SettingsButton"));
  Frames(30);
  auto* menu = Find<SettingsUI>("SettingsUI");
  for (const auto& s : menu->m_Switches) {
    EXPECT_FALSE(s.toggle->IsSelected());
    EXPECT_EQ(s.state->GetText(), "Off");
  }
  // Sound back on: heard again, starting with its own click.
  ASSERT_TRUE(PressWhenLive("SoundToggle"));
  EXPECT_TRUE(Halvik::Utilities::AudioController::AudioEnabled());
  EXPECT_EQ(TraceOf("sound").back()["name"], "ButtonClick");
}

TEST_F(PlayerLayerTest, TheFirstLevelShowsHowToSwipeUntilTheFirstSwipe) {
  StartPack(3);
  ASSERT_TRUE(UntilState(LevelState::Started));
  auto* hint = Find<FirstLevelHint>("FirstLevelHint");
  ASSERT_TRUE(hint);
  EXPECT_TRUE(hint->IsShowing());
  // The fingertip strokes upwards on screen, the way the first move goes,
  // over and over (once the camera has settled).
  Frames(120);
  glm::vec2 low(1e9f), high(-1e9f);
  float rise = 0;
  glm::vec2 last = hint->m_Finger->AnchoredPosition();
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    const glm::vec2 p = hint->m_Finger->AnchoredPosition();
    low = glm::min(low, p);
    high = glm::max(high, p);
    rise = std::max(rise, p.y - last.y);
    last = p;
  }
  EXPECT_GT(high.y - low.y, 200.0f);
  EXPECT_LT(high.x - low.x, 5.0f);
  EXPECT_GT(rise, 0.0f);
  ASSERT_TRUE(PressWhenLive("SettingsButton"));
  Frames(2);
  EXPECT_FALSE(hint->IsShowing()) << "out of the menu's way";
  ASSERT_TRUE(PressWhenLive("SettingsClose"));
  Frames(2);
  EXPECT_TRUE(hint->IsShowing());
  Move(Direction::Down);
  Frames(2);
  EXPECT_FALSE(hint->IsShowing()) << "any swipe ends it";

  // Not past the first level.
  Fresh();
  Prefs::SetInt("cli_", 1);
  Prefs::SetInt("cln_", 2);
  StartPack(3);
  ASSERT_TRUE(UntilState(LevelState::Started));
  EXPECT_FALSE(Find<FirstLevelHint>("FirstLevelHint")->IsShowing());
}

}  // namespace
