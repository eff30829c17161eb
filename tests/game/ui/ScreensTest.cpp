// The level screens in the real level scene: which panel shows when, the
// winning screen's locked next button, the real-time delays and the reloads.
#include "engine/core/Core.h"
#include "game/flow/GameController.h"
#include "game/gems/GemLabel.h"
#include "game/ui/LevelCompletedUI.h"
#include "game/ui/LevelFailedUI.h"
#include "game/ui/LevelProgressionUI.h"
#include "game/ui/RestartButtonUI.h"
#include "tests/support/LevelSceneFixture.h"

namespace {

using namespace Engine;
using Halvik::Ostra::Direction;
using Halvik::Ostra::GameController;
using Halvik::Ostra::LevelState;
using namespace Halvik::Ostra::UI;

// A straight run of three gems to a dead end, then right to the end block.
const std::vector<std::string> kThreeGems = {
    "#  #  #  #",  //
    "#  o* E  #",  //
    "#  o* #  #",  //
    "#  o* #  #",  //
    "#  S^ #  #",  //
    "#  #  #  #",
};
// Straight up to the end, past nothing.
const std::vector<std::string> kNoGems = {"#  #  #", "#  E  #", "#  o  #", "#  S^ #", "#  #  #"};

class ScreensTest : public TestSupport::LevelSceneTest {
 protected:
  static bool Shown(const char* panel) {
    auto* p = Find<Halvik::UI::UIPanel>(panel);
    return p && p->IsVisible();
  }
  std::string CaptionText() const { return Find<LevelProgressionUI>("LevelProgressionUI")->m_LevelText->GetText(); }
  // Real time of the panel's show (true) or hide (false) line; -1 if none.
  double PanelAt(const char* name, bool show) const {
    for (const auto& l : TraceOf("panel"))
      if (l["name"] == name && l["show"] == show) return l["rt"].get<double>();
    return -1;
  }
};

TEST_F(ScreensTest, TheCaptionAndRestartButtonFrameALevelInPlayAndKeepItsNumber) {
  Prefs::SetInt("cli_", 3);
  Prefs::SetInt("cln_", 7);
  Start();
  EXPECT_EQ(CaptionText(), "Level 7");
  EXPECT_TRUE(Shown("LevelProgressionUI"));
  EXPECT_TRUE(Shown("RestartButtonUI"));
  for (const char* hidden : {"GemLabel", "LevelCompletedUI", "LevelFailedUI"}) EXPECT_FALSE(Shown(hidden)) << hidden;

  // A won level keeps its caption although the stored number has moved on.
  Fresh();
  Start(kNoGems);
  ASSERT_TRUE(UntilState(LevelState::Started));
  const std::string before = CaptionText();
  Move(Direction::Up);
  ASSERT_TRUE(UntilState(LevelState::Completed));
  const double won = RtOf("level_state", "state", "Completed");
  Frames(40);
  EXPECT_EQ(CaptionText(), before) << "set once per scene";
  EXPECT_DOUBLE_EQ(PanelAt("RestartButtonUI", false), won) << "the restart button goes at once";
  EXPECT_NEAR(PanelAt("LevelProgressionUI", false) - won, 0.3, 1.5 / 60) << "the caption 0.3 s later";
  EXPECT_DOUBLE_EQ(PanelAt("LevelCompletedUI", true), won);
  EXPECT_DOUBLE_EQ(PanelAt("GemLabel", true), won);
}

TEST_F(ScreensTest, TheWinningBoxCountsTheCollectedGemsWithTheIcon) {
  struct Case {
    std::vector<std::string> rows;
    std::vector<Direction> moves;
    const char* text;
  } cases[] = {
      {kThreeGems, {Direction::Up, Direction::Right}, "+3 <size=+4><sprite=0></size>"},
      {kNoGems, {Direction::Up}, "+0 <size=+4><sprite=0></size>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Fresh();
    Start(c.rows);
    ASSERT_TRUE(UntilState(LevelState::Started));
    for (Direction d : c.moves) {
      Move(d);
      FramesUntil([] { return Halvik::Ostra::PlayerController::Instance()->IsMoving() == false; }, 120);
      Frames(10);
    }
    ASSERT_TRUE(UntilState(LevelState::Completed));
    EXPECT_EQ(Find<LevelCompletedUI>("LevelCompletedUI")->m_GemsCountText->GetText(), c.text);
  }
}

TEST_F(ScreensTest, NextIsLockedUntilTheBoxAndTheButtonHavePopped) {
  Start(kNoGems);
  ASSERT_TRUE(UntilState(LevelState::Started));
  Move(Direction::Up);
  ASSERT_TRUE(UntilState(LevelState::Completed));
  const double won = RtOf("level_state", "state", "Completed");
  auto* screen = Find<LevelCompletedUI>("LevelCompletedUI");
  // Show delay, then the box pop after its own delay, then the button pop.
  const double unlock = screen->m_ShowDelay + screen->m_DelayForGemContainerToPop +
                        2 * screen->m_DurationForScaleUpGemContainer;
  ASSERT_GT(unlock, 0.5);
  int refused = 0;
  ASSERT_TRUE(FramesUntil([&] { return Press("NextButton") || (++refused, false); }, 300));
  const double pressed = Time::RealtimeSinceStartup();
  EXPECT_GT(refused, 20) << "refused while popping";
  EXPECT_NEAR(pressed - won, unlock, 2.5 / 60);
  EXPECT_FALSE(Press("NextButton")) << "dead after the first press";
  EXPECT_EQ(TraceOf("sound").back()["name"], "ButtonClick");
}

TEST_F(ScreensTest, NextReloadsTheDelayOfRealTimeAfterThePressWhateverTheTimeScale) {
  for (float scale : {1.0f, 0.25f, 0.0f}) {
    SCOPED_TRACE(scale);
    Fresh();
    Start(kNoGems);
    ASSERT_TRUE(UntilState(LevelState::Started));
    Move(Direction::Up);
    ASSERT_TRUE(UntilState(LevelState::Completed));
    Frames(120);  // the box and the button have popped on game time
    GameController::UpdateTimeScale(scale);
    ASSERT_TRUE(Press("NextButton"));
    const double pressed = Time::RealtimeSinceStartup();
    ASSERT_TRUE(FramesUntil([&] { return RtOf("transition", "phase", "out_start") >= 0; }, 300));
    const double delay = Find<LevelCompletedUI>("LevelCompletedUI")->m_DelayToLoadNextLevel;
    EXPECT_NEAR(RtOf("transition", "phase", "out_start") - pressed, delay, 1.5 / 60);
  }
}

TEST_F(ScreensTest, AFailureHidesTheButtonAtOnceTheCaptionLaterAndShowsItsScreenAfterTwoSeconds) {
  Start(kThreeGems);
  ASSERT_TRUE(UntilState(LevelState::Started));
  Frames(10);
  Kill();
  ASSERT_TRUE(UntilState(LevelState::Failed));
  const double failed = RtOf("level_state", "state", "Failed");
  ASSERT_TRUE(FramesUntil([] { return Shown("LevelFailedUI"); }, 200));
  EXPECT_DOUBLE_EQ(PanelAt("RestartButtonUI", false), failed);
  EXPECT_NEAR(PanelAt("LevelProgressionUI", false) - failed, 1.2, 1.5 / 60) << "real time, through the slow motion";
  EXPECT_NEAR(PanelAt("LevelFailedUI", true) - failed, 2.0, 1.5 / 60);
  EXPECT_LT(PanelAt("LevelCompletedUI", true), 0) << "never the winning screen";

  // Its restart works once, and only then reloads.
  ASSERT_TRUE(FramesUntil([] { return Press("FailedRestartButton"); }, 120));
  EXPECT_FALSE(Press("FailedRestartButton"));
  ASSERT_TRUE(FramesUntil([&] { return RtOf("transition", "phase", "out_start") >= 0; }, 10));
  ASSERT_TRUE(FramesUntil([&] { return TraceOf("level_state").back()["state"] == "Started"; }));
  EXPECT_EQ(TraceOf("level_chosen").size(), 2u);
}

// The hammer beside the end strikes it a second into the level, after the
// player has arrived there.
TEST_F(ScreensTest, AKillAfterCompletionLeavesOneResultWhoseNextButtonWorks) {
  Start({"#  #  #  #", "#  E  H< #", "#  o  #  #", "#  S^ #  #", "#  #  #  #"});
  ASSERT_TRUE(UntilState(LevelState::Started));
  Move(Direction::Up);
  ASSERT_TRUE(UntilState(LevelState::Completed));
  ASSERT_TRUE(FramesUntil([&] { return !TraceOf("player_killed").empty(); }, 120)) << "the hammer struck the player";
  Frames(180);  // past the failure screen's two seconds
  EXPECT_EQ(Level()->CurrentState(), LevelState::Completed);
  EXPECT_TRUE(Shown("LevelCompletedUI"));
  EXPECT_FALSE(Shown("LevelFailedUI"));
  EXPECT_LT(PanelAt("LevelFailedUI", true), 0);
  for (const auto& l : TraceOf("level_state")) EXPECT_NE(l["state"], "Failed");

  ASSERT_TRUE(FramesUntil([] { return Press("NextButton"); }, 120));
  ASSERT_TRUE(FramesUntil([&] { return TraceOf("level_chosen").size() == 2; })) << "next reloads";
}

TEST_F(ScreensTest, TheInLevelRestartButtonReloadsAtEveryTapInAnyState) {
  Start(kThreeGems);
  ASSERT_TRUE(UntilState(LevelState::Started));
  // Pressable once it has faded in.
  ASSERT_TRUE(FramesUntil([] { return Press("RestartButton"); }, 60));
  ASSERT_TRUE(FramesUntil([&] { return TraceOf("level_chosen").size() == 2; }));
  ASSERT_TRUE(UntilState(LevelState::Started));

  // A direct tap during a failure (the button is hidden then) still restarts.
  Kill();
  ASSERT_TRUE(UntilState(LevelState::Failed));
  auto* restart = Find<RestartButtonUI>("RestartButtonUI");
  restart->m_RestartButton->onClick.Invoke();
  ASSERT_TRUE(FramesUntil([&] { return TraceOf("level_chosen").size() == 3; }));
}

}  // namespace
