/*
 * Pins the small lookup functions and constants that the game's flow code shares, as input and
 * output pairs with no scene loaded. Directions are checked from four sides: read from a vector,
 * reversed, turned into a facing rotation and turned into a row or column step. Cell centres and
 * animator ids follow, so a change to a sign, a threshold or an id shows up here.
 */
#include <gtest/gtest.h>

#include "game/flow/AnimHashes.h"
#include "game/flow/Direction.h"
#include "game/flow/LevelBuilder.h"
#include "game/flow/Utility.h"

using namespace Halvik::Ostra;
using Utilities::Utility;

namespace {

TEST(Vocabulary, DirectionFromVectorIsStrictAndTestsForwardFirst) {
  struct Case {
    glm::vec3 v;
    Direction want;
  } cases[] = {
      {{0.75f, 0, 0}, Direction::None},  // strict comparison
      {{0.76f, 0, 0}, Direction::Right},
      {{0.8f, 0, 0.8f}, Direction::Up},  // forward wins over right
      {{0, 5, 0}, Direction::None},      // y plays no part
      {{0, 0, -2}, Direction::Down},     // not normalised
      {{-0.9f, 0, -0.9f}, Direction::Down},
      {{-0.9f, 0, 0.1f}, Direction::Left},
  };
  for (auto& c : cases)
    EXPECT_EQ(Utility::GetDirectionFromVector(c.v), c.want) << c.v.x << "," << c.v.y << "," << c.v.z;
}

TEST(Vocabulary, OppositeAndReverse) {
  const Direction all[] = {Direction::None, Direction::Up, Direction::Right, Direction::Down, Direction::Left};
  for (Direction a : all)
    for (Direction b : all) {
      // The expected value comes from GetReverseDirection, so the two functions must agree on all
      // 25 pairs. None is ruled out first because it is its own reverse: without that, None with
      // None would count as opposite.
      const bool opposite = a != Direction::None && b != Direction::None && Utility::GetReverseDirection(a) == b;
      EXPECT_EQ(Utility::IsOppositeDirection(a, b), opposite) << DirectionName(a) << " " << DirectionName(b);
    }
  EXPECT_EQ(Utility::GetReverseDirection(Direction::Up), Direction::Down);
  EXPECT_EQ(Utility::GetReverseDirection(Direction::Left), Direction::Right);
  EXPECT_EQ(Utility::GetReverseDirection(Direction::None), Direction::None);
  // 7 is none of the listed directions; such a value falls back to None.
  EXPECT_EQ(Utility::GetReverseDirection(static_cast<Direction>(7)), Direction::None);
}

TEST(Vocabulary, FacingRotations) {
  EXPECT_EQ(Utility::GetRotationBasedOnDirection(Direction::Right), glm::vec3(0, 90, 0));
  EXPECT_EQ(Utility::GetRotationBasedOnDirection(Direction::Down), glm::vec3(0, 180, 0));
  EXPECT_EQ(Utility::GetRotationBasedOnDirection(Direction::Left), glm::vec3(0, 270, 0));
  EXPECT_EQ(Utility::GetRotationBasedOnDirection(Direction::None), Utility::GetRotationBasedOnDirection(Direction::Up));
  EXPECT_EQ(Utility::GetRotationBasedOnDirection(static_cast<Direction>(9)), glm::vec3(0));
}

TEST(Vocabulary, GridStepsFollowTheBoardConvention) {
  EXPECT_EQ(StepOf(Direction::Up).dr, -1) << "Up is row - 1";
  EXPECT_EQ(StepOf(Direction::Right).dc, 1);
  EXPECT_EQ(StepOf(Direction::Down).dr, 1);
  EXPECT_EQ(StepOf(Direction::Left).dc, -1);
  EXPECT_EQ(StepOf(Direction::None).dc + StepOf(Direction::None).dr, 0);
}

TEST(Vocabulary, CellCentresOnAThreeByFourBoard) {
  // Positions are compared per component within 1e-5, as the centres are computed in floats.
  auto near = [](glm::vec3 a, glm::vec3 b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-5f))); };
  // Cells are 0.7 apart. Three columns centre on x = 0, giving -0.7, 0 and 0.7; the last of four
  // rows lies half a cell out at z = 0.35, so row 0 is at 0.35 + 3 * 0.7 = 2.45.
  EXPECT_TRUE(near(LevelBuilder::CellLocalPosition(0, 0, 3, 4), {-0.7f, 0.5f, 2.45f}));
  EXPECT_TRUE(near(LevelBuilder::CellLocalPosition(2, 3, 3, 4), {0.7f, 0.5f, 0.35f}));
  EXPECT_TRUE(near(LevelBuilder::CellLocalPosition(0, 0, 1, 1), {0.0f, 0.5f, 0.35f}));
}

TEST(Vocabulary, AnimatorIdsAreDistinctAndStable) {
  EXPECT_NE(Ostra::Constants::AnimHashes::Attack, Ostra::Constants::AnimHashes::Dance);
  EXPECT_NE(Ostra::Constants::AnimHashes::Dance, Ostra::Constants::AnimHashes::DoDance);
  EXPECT_EQ(Ostra::Constants::AnimHashes::Attack, Engine::NameToId("Attack"));
}

}  // namespace
