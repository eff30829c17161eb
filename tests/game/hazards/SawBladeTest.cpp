// Saw blades on small boards in the real level scene: the shuttle along the
// aligned run, its turn at a cross-facing cell, the line pieces, and the kill
// by trigger contact with the player's body.
#include "engine/physics/Physics.h"
#include "game/blocks/SawBladeContainersBlock.h"
#include "tests/game/hazards/HazardScene.h"

using namespace Halvik::Ostra;
using Blocks::SawBladeContainersBlock;
using Blocks::SawBladePathBlock;

namespace {

class SawBladeTest : public TestSupport::HazardScene {
 protected:
  static float HolderX(int c, int r) {
    return BlockAt<SawBladeContainersBlock>(c, r)->m_SawBladeHolder->GetTransform().Position().x;
  }
  static void RunTo(double realSeconds) {
    RunUntil([&] { return Engine::Time::UnscaledTime() >= realSeconds - 1e-6; }, 100000);
  }
  // Which piece of track line a cell shows.
  static std::string Piece(int c, int r) {
    auto* t = BlockAt<SawBladePathBlock>(c, r);
    std::string shown;
    if (t->m_SawBladeLine->ActiveSelf()) shown += "Through";
    if (t->m_SawBladeLineEndTop->ActiveSelf()) shown += "EndTop";
    if (t->m_SawBladeLineEndBottom->ActiveSelf()) shown += "EndBottom";
    if (t->m_SawBladeLineNoEnd->ActiveSelf()) shown += "NoEnd";
    return shown;
  }
};

TEST_F(SawBladeTest, OnAFourCellRunTheBladeTravelsPausesAndReturnsEvery3_7Seconds) {
  Play({"#  #  #  #  #  #",
        "#  B> -> -> -> #",
        "#  S  o  o  E  #",
        "#  #  #  #  #  #"});
  const float start = CellPos(1, 1).x, end = CellPos(4, 1).x;
  EXPECT_EQ(Piece(1, 1), "EndTop");
  EXPECT_EQ(Piece(2, 1), "Through");
  EXPECT_EQ(Piece(3, 1), "Through");
  EXPECT_EQ(Piece(4, 1), "EndBottom");
  // Arrivals at either end, by real time.
  std::vector<double> atEnd, atStart;
  float last = HolderX(1, 1);
  while (Engine::Time::UnscaledTime() < 12.0f) {
    Frames(1);
    const float x = HolderX(1, 1);
    if (std::abs(x - end) < 1e-4f && std::abs(last - end) >= 1e-4f) atEnd.push_back(Engine::Time::UnscaledTime());
    if (std::abs(x - start) < 1e-4f && std::abs(last - start) >= 1e-4f) atStart.push_back(Engine::Time::UnscaledTime());
    last = x;
  }
  ASSERT_EQ(atEnd.size(), 3u);
  ASSERT_EQ(atStart.size(), 3u);
  const double frame = 1.0 / 60 + 1e-4;
  EXPECT_NEAR(atEnd[0], 1.5, 2 * frame) << "three cells of 0.5 s from the first frame";
  EXPECT_NEAR(atStart[0] - atEnd[0], 0.35 + 1.5, frame) << "a 0.35 s pause, then back";
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_NEAR(atEnd[i] - atEnd[i - 1], 3.7, frame);
    EXPECT_NEAR(atStart[i] - atStart[i - 1], 3.7, frame);
  }
}

TEST_F(SawBladeTest, ATrackCellFacingAcrossEndsTheRunAndTheBladeTurnsBackInFrontOfIt) {
  Play({"#  #  #  #  #",
        "#  B> -> -^ #",
        "#  S  o  E  #",
        "#  #  #  #  #"});
  EXPECT_EQ(Piece(3, 1), "NoEnd");
  EXPECT_EQ(Piece(2, 1), "EndBottom");
  float furthest = HolderX(1, 1);
  for (int i = 0; i < 60 * 5; ++i) {
    Frames(1);
    furthest = std::max(furthest, HolderX(1, 1));
  }
  EXPECT_NEAR(furthest, CellPos(2, 1).x, 1e-3) << "never enters the cell facing Up";
}

TEST_F(SawBladeTest, TheBladeKillsAPlayerWaitingOnItsTrackByContactAndOnlyOnce) {
  Play({"#  #  #  #  #  #",
        "#  B> -> -> -> #",
        "#  #  #  #  S  #",
        "#  #  #  #  E  #",
        "#  #  #  #  #  #"});
  Swipe(Direction::Up);  // onto (4, 1), the end of the run
  Frames(10);
  ASSERT_EQ(Player()->CurrentBlock(), Level()->GetBlockAt(4, 1));
  RunTo(1.0);
  EXPECT_TRUE(Events("player_killed").empty()) << "safe until the blade arrives";
  ASSERT_TRUE(RunUntil([&] { return !Events("player_killed").empty(); }, 60));
  ExpectKilled({0, 0, 0}, {0, 0, 0}, 0);
  EXPECT_GT(Engine::Physics::StepCount(), 0u);
  // The blade shuttles on and touches the body again: the failed level ignores it.
  RunTo(9.0);
  EXPECT_EQ(Sounds("SawKill"), 1u);
  EXPECT_EQ(Level()->CurrentState(), LevelState::Failed);
}

}  // namespace
