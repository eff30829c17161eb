// Hammers, spikes, keys and doors on small boards in the real level scene:
// their danger windows, kill blows and the order of key, slide and door.
#include <cmath>

#include "game/blocks/HammerBlock.h"
#include "game/blocks/ItemBlock.h"
#include "game/blocks/LockedDoorBlock.h"
#include "game/blocks/ObstacleBlock.h"
#include "game/blocks/ProximitySpikeBlock.h"
#include "game/blocks/TimedSpikeBlock.h"
#include "game/items/KeyItem.h"
#include "game/items/PlayerEquipment.h"
#include "game/themes/ThemeManager.h"
#include "tests/game/hazards/HazardScene.h"

using namespace Halvik::Ostra;
using Blocks::HammerBlock;
using Json = nlohmann::json;

namespace {

// Adds nothing to HazardScene; it only gives these tests a suite name of their own.
class HazardTest : public TestSupport::HazardScene {};

// The hammer at (2, 2) strikes (2, 1), which the player crosses sliding right
// from (1, 1) to (4, 1).
const std::vector<std::string> kHammerRow = {
    "#  #  #  #  #  #",
    "#  S  o  o  o  #",
    "#  #  H^ #  #  #",
    "#  #  #  #  E  #",
};
// The template "h" takes the shipped hammer and overrides its timing, and the legend passed to
// Play binds the board letter H to it. The tests count frames against these numbers, so changing
// them means checking those counts again.
const Json kHammerTiming = {{"h", {{"base", "hammer"}, {"m_Interval", 1.0}, {"m_AttackSpeed", 0.2}, {"m_DelayOnSmashed", 0.5}}}};

TEST_F(HazardTest, TheHammerSparesTheWaitThrowsDownInTheStrikeAndBackWhileItLies) {
  enum Window { Waiting, Striking, Lying };
  for (Window w : {Waiting, Striking, Lying}) {
    SCOPED_TRACE(w);
    // The framework sets up once per test, not once per window, so each pass rebuilds the fixture
    // by hand. The first TearDown undoes the framework's own SetUp, and the framework's final
    // TearDown cleans up after the last pass.
    TearDown();
    SetUp();
    Play(kHammerRow, kHammerTiming, {{"H", "h"}});
    auto* hammer = BlockAt<HammerBlock>(2, 2);
    ASSERT_NE(hammer, nullptr);
    ASSERT_EQ(hammer->BlockToHit(), Level()->GetBlockAt(2, 1));
    if (w == Striking) {
      // Waits for the first frame of the downswing, so the slide crosses the cell while the hammer
      // is still moving. The Waiting case needs no wait: Play has run only 7 frames.
      ASSERT_TRUE(RunUntil([&] { return hammer->IsSmashing(); }));
    }
    if (w == Lying) {
      // Both flags are needed: the hammer has to be down and its strike has to be over.
      ASSERT_TRUE(RunUntil([&] { return hammer->IsDown() && !hammer->IsSmashing(); }));
    }
    Swipe(Direction::Right);
    // Enough for the slide. For the Waiting case this makes about 27 frames since loading, or 0.45
    // s, well inside the 1 s interval.
    Frames(20);
    const glm::vec3 cell = CellPos(2, 1);
    if (w == Waiting) {
      EXPECT_TRUE(Events("player_killed").empty()) << trace_;
      EXPECT_EQ(Player()->CurrentBlock(), Level()->GetBlockAt(4, 1));
    } else if (w == Striking) {
      // The downswing hits from half a unit above the cell and pushes straight down. The lying
      // hammer instead acts 0.2 above it and throws the player along the row, against the slide.
      ExpectKilled(cell + glm::vec3(0, 0.5f, 0), {0, -1, 0}, 100);
    } else {
      // Back towards (1, 1), where the move began.
      ExpectKilled(cell + glm::vec3(0, 0.2f, 0), {-1, 0, 0}, 100);
    }
    if (w != Waiting) {
      EXPECT_EQ(Sounds("HammerHit"), 1u);
    }
  }
}

TEST_F(HazardTest, AHammerStrikesAPlayerStoppedOnItsCellAtTheNextDownswingAndThenStaysUp) {
  // The player stops on the struck cell (3, 1) in the wait.
  Play({"#  #  #  #  #",
        "#  S  o  o  #",
        "#  #  E  H^ #",
        "#  #  #  #  #"},
       kHammerTiming, {{"H", "h"}});
  auto* hammer = BlockAt<HammerBlock>(3, 2);
  Swipe(Direction::Right);
  // The slide ends within these frames while the hammer still waits, so the kill must come from
  // the next swing and not from the arrival.
  Frames(10);
  ASSERT_EQ(Player()->CurrentBlock(), Level()->GetBlockAt(3, 1));
  EXPECT_TRUE(Events("player_killed").empty());
  ASSERT_TRUE(RunUntil([&] { return !Events("player_killed").empty(); }));
  // RunUntil tests its condition before each frame, so this sees the hammer in the very frame of
  // the kill.
  EXPECT_TRUE(hammer->IsSmashing()) << "killed as the downswing starts";
  ExpectKilled(CellPos(3, 1) + glm::vec3(0, 0.5f, 0), {0, -1, 0}, 100);

  // The swing that killed plays to its end; no new cycle starts after the failure.
  Frames(60 * 6);
  // 6 s would have left room for several more swings at a 1 s interval, yet the single HammerSwing
  // below must stay the only one.
  EXPECT_EQ(Level()->CurrentState(), LevelState::Failed);
  EXPECT_EQ(Sounds("HammerSwing"), 1u);
  EXPECT_FALSE(hammer->IsDown());
  EXPECT_FALSE(hammer->IsSmashing());
  // The w of a unit quaternion is the cosine of half the angle, so 1 means no rotation. The
  // absolute value is taken because q and -q are the same rotation.
  const glm::quat rest = hammer->m_Hammer->GetTransform().LocalRotation();
  EXPECT_NEAR(std::abs(rest.w), 1.0f, 1e-4) << "the hammer is back up";
}

// The proximity spike at (2, 1): the player stops on it sliding right.
const std::vector<std::string> kSpikeStop = {
    "#  #  #  #",
    "#  S  P  #",
    "#  #  o  #",
    "#  E  o  #",
    "#  #  #  #",
};

TEST_F(HazardTest, AProximitySpikeKillsAPlayerStoppedOnItExactlyItsDelayLater) {
  Play(kSpikeStop, {{"p", {{"base", "proximity_spike"}, {"m_Delay", 0.5}}}}, {{"P", "p"}});
  Swipe(Direction::Right);
  ASSERT_TRUE(RunUntil([&] { return !Events("player_killed").empty(); }));
  // A negative start value marks "not found", and the assertion after the loop stops the test
  // before a meaningless difference is computed.
  double crossed = -1;
  for (const auto& p : Events("block_passing"))
    if (p["c"] == 2 && p["r"] == 1) crossed = p["rt"].get<double>();
  ASSERT_GE(crossed, 0.0);
  const double killedAt = Events("player_killed")[0]["rt"].get<double>();
  // Both times are real time. The pop-up can only happen on a frame, hence the tolerance of one
  // frame at 60 per second.
  EXPECT_NEAR(killedAt - crossed, 0.5, 1.0 / 60 + 1e-6) << "the pop-up waits m_Delay of real time";
  ExpectKilled(CellPos(2, 1), {0, 1, 0}, 150);
  EXPECT_EQ(Sounds("SpikeKill"), 1u);
}

TEST_F(HazardTest, AProximitySpikeSparesAPlayerWhoLeftAndKillsOneWhoComesBackWhileItIsOut) {
  Play(kSpikeStop, {{"p", {{"base", "proximity_spike"}, {"m_Delay", 0.5}, {"m_SpikeTimeOut", 1.0}}}},
       {{"P", "p"}});
  auto* spike = BlockAt<Blocks::ProximitySpikeBlock>(2, 1);
  Swipe(Direction::Right);
  Settle();
  Swipe(Direction::Down);  // leaves before the pop-up
  Settle();
  // The pop-up has to be seen with the player already off the cell; otherwise the absence of a
  // kill would prove nothing.
  ASSERT_TRUE(RunUntil([&] { return spike->IsSpikeOut(); }));
  // Half of the 1 s the spike stays out. The slide back takes at most 10 more frames, so about 40
  // of the 60 are used and the spike is still out when crossed.
  Frames(30);
  EXPECT_TRUE(Events("player_killed").empty()) << trace_;
  // Sliding back up over the spike while it is out kills.
  Swipe(Direction::Up);
  Frames(10);
  ExpectKilled(CellPos(2, 1), {0, 1, 0}, 150);
}

TEST_F(HazardTest, ATimedSpikeIsDeadlyInItsStartDelayAndHarmlessWhileMoving) {
  const Json timing = {{"t", {{"base", "timed_spike"}, {"m_StartDelay", 0.5}, {"m_ActiveInterval", 1.0},
                              {"m_HideInterval", 1.0}, {"m_Duration", 0.3}}}};
  const std::vector<std::string> rows = {"#  #  #  #  #", "#  S  T  o  #", "#  E  #  #  #", "#  #  #  #  #"};
  // Crossed in the start delay.
  Play(rows, timing, {{"T", "t"}});
  Swipe(Direction::Right);
  // Play's 7 frames and these 10 come to about 0.28 s, still inside the 0.5 s start delay.
  Frames(10);
  ExpectKilled(CellPos(2, 1), {0, 1, 0}, 150);

  // Crossed while sinking: safe.
  TearDown();
  // The first crossing killed the player, so the second case needs a new scene and an empty trace.
  SetUp();
  Play(rows, timing, {{"T", "t"}});
  auto* spike = BlockAt<Blocks::TimedSpikeBlock>(2, 1);
  ASSERT_TRUE(RunUntil([&] { return !spike->IsDanger(); }));
  // The 0.5 s start delay plus the 1.0 s active interval.
  EXPECT_NEAR(Engine::Time::UnscaledTime(), 1.5, 2.0 / 60) << "the first descent begins after delay and interval";
  Swipe(Direction::Right);
  // 10 frames are about 0.17 s and the descent lasts 0.3 s, so the whole crossing falls within the
  // movement.
  Frames(10);
  EXPECT_EQ(Player()->CurrentBlock(), Level()->GetBlockAt(3, 1));
  EXPECT_TRUE(Events("player_killed").empty()) << trace_;
}

TEST_F(HazardTest, APlayerStoppedOnALoweredTimedSpikeDiesWhenTheRiseCompletes) {
  Play({"#  #  #  #", "#  S  T  #", "#  E  #  #", "#  #  #  #"},
       {{"t", {{"base", "timed_spike"}, {"m_StartDelay", 0.0}, {"m_ActiveInterval", 0.2}, {"m_HideInterval", 1.0},
               {"m_Duration", 0.3}}}},
       {{"T", "t"}});
  auto* spike = BlockAt<Blocks::TimedSpikeBlock>(2, 1);
  ASSERT_TRUE(RunUntil([&] { return !spike->IsDanger(); }));
  // About 0.42 s against a descent of 0.3 s. The hide interval of 1 s then leaves time to slide
  // onto the cell and stop there before the rise.
  Frames(25);  // down by now
  Swipe(Direction::Right);
  Frames(5);
  ASSERT_EQ(Player()->CurrentBlock(), Level()->GetBlockAt(2, 1));
  EXPECT_TRUE(Events("player_killed").empty());
  // IsDanger is false while the spike moves and turns true when the rise completes. The kill is
  // checked without running another frame, so it has to happen in that same frame.
  ASSERT_TRUE(RunUntil([&] { return spike->IsDanger(); }));
  ExpectKilled(CellPos(2, 1), {0, 1, 0}, 150);
  // After the failure the loop ends up and stays there.
  Frames(60 * 4);
  // 4 s is longer than a full cycle of 0.2 + 0.3 + 1.0 + 0.3 = 1.8 s, so a loop that kept running
  // would have lowered the spike at least once.
  EXPECT_TRUE(spike->IsDanger());
  EXPECT_NEAR(spike->m_SpikeMesh->GetTransform().LocalPosition().y, spike->m_ActiveYPos, 1e-4);
}

// The key at (2, 1), the door at (4, 1): the first slide right picks the key up
// and stops at (3, 1), in front of the still closed door.
const std::vector<std::string> kKeyRow = {"#  #  #  #  #  #  #", "#  S  K  o  L> o  E", "#  #  #  #  #  #  #"};

TEST_F(HazardTest, TheKeysSlideStopsBeforeTheDoorAndTheNextSlidePasses) {
  Play(kKeyRow);
  auto* door = BlockAt<Blocks::LockedDoorBlock>(4, 1);
  ASSERT_NE(door, nullptr);
  Swipe(Direction::Right);
  // The pick-up happens on passing the key's cell, long before the slide ends.
  Frames(3);
  ASSERT_EQ(Events("item_equipped").size(), 1u);
  EXPECT_EQ(Events("item_equipped")[0]["item"], "KeyItem");
  EXPECT_TRUE(PlayerEquipment::Instance()->HasItem<Items::KeyItem>());
  Settle();
  EXPECT_EQ(Player()->CurrentBlock(), Level()->GetBlockAt(3, 1));
  ASSERT_EQ(Events("move").size(), 1u);
  // The move records the cell that stopped it, which is the door, while the player stands one cell
  // short of it.
  EXPECT_EQ(Events("move")[0]["collided"], Json::array({4, 1}));
  EXPECT_FALSE(door->IsOpen()) << "the key is still in the air";

  // It opens m_CollectionSpeed after the pick-up (the shipped key flies 0.6 s).
  ASSERT_TRUE(RunUntil([&] { return door->IsOpen(); }));
  const double opened = Events("door_opened")[0]["rt"].get<double>();
  EXPECT_NEAR(opened - Events("item_equipped")[0]["rt"].get<double>(), 0.6, 2.0 / 60);
  Frames(10);
  // The key stays in the equipment after its flight; only its game object is switched off, so a
  // lookup by type still finds it.
  auto* key = PlayerEquipment::Instance()->GetItem<Items::KeyItem>();
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(key->GetGameObject()->ActiveSelf()) << "the key is gone after arrival";

  Swipe(Direction::Right);
  Settle();
  // The slide passes the open door at (4, 1) and the floor behind it, and wins on E at (6, 1).
  EXPECT_EQ(Player()->CurrentBlock(), Level()->GetBlockAt(6, 1));
  EXPECT_EQ(Level()->CurrentState(), LevelState::Completed);
  EXPECT_EQ(Sounds("DoorOpen"), 1u);
  EXPECT_EQ(Sounds("KeyCollect"), 1u);
}

TEST_F(HazardTest, ASwipeAtTheDoorWhileTheKeyFliesPassesAndOpensItAtTheStartOfTheMove) {
  Play(kKeyRow);
  auto* door = BlockAt<Blocks::LockedDoorBlock>(4, 1);
  Swipe(Direction::Right);
  Settle();
  // Confirms that the key is still flying; with the door already open, the swipe below would show
  // nothing about opening it early.
  ASSERT_FALSE(door->IsOpen());
  const size_t movesBefore = Events("move").size();
  Swipe(Direction::Right);
  // No frame runs after the swipe, so the move and the opening must both happen inside the call.
  ASSERT_EQ(Events("move").size(), movesBefore + 1);
  EXPECT_TRUE(door->IsOpen()) << "opened as the move began";
  EXPECT_EQ(Events("door_opened").size(), 1u);
  // 1 s, longer than the 0.6 s flight, so the key's arrival at the already open door is covered.
  Frames(60);  // the key arrives: its Open does nothing
  EXPECT_EQ(Events("door_opened").size(), 1u);
  EXPECT_EQ(Sounds("DoorOpen"), 1u);
  EXPECT_EQ(Level()->CurrentState(), LevelState::Completed);
}

TEST_F(HazardTest, TheKeyHopsOnItsCurveWhileItFliesStraightToTheDoor) {
  Play(kKeyRow);
  auto* block = BlockAt<Blocks::ItemBlock>(2, 1);
  auto* key = dynamic_cast<Items::KeyItem*>(block->Item());
  // The key is taken from its block before the pick-up, so that the resting height can be read
  // first.
  ASSERT_NE(key, nullptr);
  const float startY = key->GetTransform().LocalPosition().y;
  const glm::vec3 door = CellPos(4, 1);
  Swipe(Direction::Right);
  Frames(2);
  float highest = startY;
  // With the 2 frames above this samples about 0.53 s of a 0.6 s flight, so the key is still in
  // the air on the last sample.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    highest = std::max(highest, key->GetTransform().LocalPosition().y);
    // Key and door are both in row 1 and share one z, so any sideways drift would show here.
    EXPECT_NEAR(key->GetTransform().Position().z, door.z, 1e-3) << "straight along the row";
  }
  // The height is sampled once per frame and can miss the exact peak, so nine tenths of the arc is
  // enough.
  EXPECT_GT(highest, startY + 0.9f * key->m_CollectionAnimHeight) << "the curve peaks at the arc height";
}

TEST_F(HazardTest, MarkedWallsHideInRoofTopWhereNothingPlayableIsAround) {
  // (0, 0) touches only marked walls and the board edge; (4, 0) touches the
  // path diagonally; (2, 4) is an unmarked pillar.
  ThemeManager* theme = nullptr;
  Play({"#  #  #  #  #  #",
        "#  #  #  #  #  o",
        "#  #  S  o  E  #",
        "#  #  #  #  #  #",
        "#  #  W  #  #  #"});
  // Fetched only after Play, which loads the scene that the theme manager belongs to.
  theme = ThemeManager::Instance();
  ASSERT_NE(theme, nullptr);
  auto visible = [](int c, int r) {
    // Reads the wall's inner object and not the block: hiding switches off only the visual part,
    // and the block stays on the board.
    return BlockAt<Blocks::ObstacleBlock>(c, r)->m_ObstacleTransform->ActiveSelf();
  };
  theme->ChangeEnvironmentStyle(EnvironmentStyle::RoofTop1);
  EXPECT_FALSE(visible(0, 0));
  EXPECT_TRUE(visible(4, 0)) << "the path at (5, 1) lies diagonally next to it";
  // This wall touches the start cell at (2, 2).
  EXPECT_TRUE(visible(1, 2));
  EXPECT_TRUE(visible(2, 4)) << "never hidden without the mark";
  EXPECT_TRUE(visible(1, 4)) << "an unmarked pillar beside it counts as playable";
  // Its three neighbours, (4, 3), (5, 3) and (4, 4), are all marked walls; the pillar is too far
  // away to count.
  EXPECT_FALSE(visible(5, 4));
  EXPECT_FALSE(Level()->GetBlockAt(0, 0)->CanPassThrough(Direction::Up)) << "hidden walls still block";
  theme->ChangeEnvironmentStyle(EnvironmentStyle::OpenField1);
  // Leaving the roof top shows the hidden walls again, and returning to it below hides them again,
  // so the rule is applied on each change of style.
  EXPECT_TRUE(visible(0, 0));
  EXPECT_TRUE(visible(5, 4));
  theme->ChangeEnvironmentStyle(EnvironmentStyle::RoofTop1);
  EXPECT_FALSE(visible(0, 0));
}

}  // namespace
