// The block contract: what each kind answers, the events and trace lines of a
// slide, gems, diamonds, colouring and the end block's effects.
#include "game/blocks/DiamondBlock.h"
#include "game/blocks/EndBlock.h"
#include "game/blocks/ObstacleBlock.h"
#include "game/blocks/PlayerSpawnBlock.h"
#include "game/characters/EnemyBase.h"
#include "game/flow/LevelController.h"
#include "game/gems/Gem.h"
#include "tests/game/GameFixture.h"

using namespace Halvik::Ostra;
using Blocks::Block;
using Blocks::PathBlock;

namespace {

// Boards built from level text have their block operations called directly here, with no player
// sliding over them. What a block does is read back in three ways: from handlers subscribed to its
// events, from the captured trace, and from the state of its objects. The trace only holds what
// happens after StartTrace, so tests that count lines call it just before the operations.
// Colouring and diamond reports also need a LevelController, which those tests create themselves
// after the board. Table tests reset the engine's statics and builder_ between rows so that no row
// sees the one before.
class BlockTest : public TestSupport::GameTest {};

const Direction kFour[] = {Direction::Up, Direction::Right, Direction::Down, Direction::Left};

// An enemy that dies when bumped from behind (moving the way it faces).
class TestEnemy : public EnemyBase {
 public:
  // The bump is recorded before the death is decided, so the fatal one is in the list too. With
  // the default facing of Up, a bump moving Left leaves the enemy alive and one moving Up kills
  // it.
  void PlayerCollided(Direction d) override {
    bumps.push_back(d);
    if (d == facing) dead = true;
  }
  bool IsDead() const override { return dead; }
  Direction facing = Direction::Up;
  bool dead = false;
  std::vector<Direction> bumps;
};

// A path block that lets the test put an enemy on it, as the spawn block does.
class HostBlock : public PathBlock {
 public:
  void Place(EnemyBase* e) { SetEnemyOnBlock(e); }
};

TEST_F(BlockTest, KindsAnswerTheBuildersQuestions) {
  Board board = Build({"S o D E #"});
  // One row per path-like column: 0 spawn, 1 path, 2 diamond, 3 end. Spawn and end are the
  // single-instance kinds, and the plain path block alone may carry a gem. The wall in column 4 is
  // checked apart, through Block, because the loop casts its cells to PathBlock.
  struct Row {
    int c;
    bool single, pass, gem;
  } rows[] = {{0, true, true, false}, {1, false, true, true}, {2, false, true, false}, {3, true, true, false}};
  for (auto& row : rows) {
    auto* b = static_cast<PathBlock*>(board.At(row.c, 0).Get());
    EXPECT_EQ(b->IsSingleInstanceBlock(), row.single) << b->TypeName();
    EXPECT_EQ(b->CanHaveGem(), row.gem) << b->TypeName();
    for (Direction d : kFour) EXPECT_EQ(b->CanPassThrough(d), row.pass) << b->TypeName();
  }
  Block* wall = board.At(4, 0).Get();
  EXPECT_FALSE(wall->IsSingleInstanceBlock());
  for (Direction d : kFour) EXPECT_FALSE(wall->CanPassThrough(d));
}

TEST_F(BlockTest, EveryKindAnswersTheGemQuestionByClassAsItsBlocksDo) {
  // The loader judges a cell's gem by class name before any block exists.
  Board board = Build({"S o D E # W H> P T -> B> K L M< o"});
  for (int c = 0; c < board.Columns(); ++c) {
    // A block that is no PathBlock gives a null cast and counts as unable to hold a gem, so the
    // class-name answer must be false for it as well. A new kind is covered only once its token
    // stands in the row above.
    Block* b = board.At(c, 0).Get();
    auto* path = dynamic_cast<PathBlock*>(b);
    EXPECT_EQ(PathBlock::ClassCanHaveGem(b->TypeName()), path && path->CanHaveGem()) << b->TypeName();
  }
}

TEST_F(BlockTest, OperationsRaiseTheirEventsAndTraceLines) {
  Board board = Build({"S o E"});
  Block& b = *board.At(1, 0);
  std::vector<std::string> seen;
  // The subscriptions are kept in locals because a handler stays attached only as long as its
  // subscription lives.
  auto s1 = b.OnPlayerWillPassThrough.Subscribe(
      [&](Direction d, bool stop) { seen.push_back("will " + std::string(DirectionName(d)) + (stop ? " stop" : "")); });
  auto s2 = b.OnPlayerIsPassingThrough.Subscribe([&](Direction d) { seen.push_back("passing " + std::string(DirectionName(d))); });
  auto s3 = b.OnPlayerReached.Subscribe([&](Direction d) { seen.push_back("reached " + std::string(DirectionName(d))); });
  StartTrace();
  // The first argument is the block's index along the slide. Handlers are not given it, so it can
  // be checked only through "i" in the trace.
  b.PlayerWillPassThrough(1, Direction::Right, false);
  b.PlayerIsPassingThrough(Direction::Right);
  b.PlayerWillPassThrough(0, Direction::Left, true);
  b.PlayerReached(Direction::Left);
  // The collision goes to the end block in column 2, which has no handler here, so it adds nothing
  // to the seen list and appears in the trace alone.
  board.At(2, 0)->PlayerCollided(Direction::Right);
  EXPECT_EQ(seen, (std::vector<std::string>{"will Right", "passing Right", "will Left stop", "reached Left"}));

  auto will = TraceOf("block_will_pass");
  ASSERT_EQ(will.size(), 2u);
  EXPECT_EQ(will[0]["c"], 1);
  EXPECT_EQ(will[0]["r"], 0);
  EXPECT_EQ(will[0]["i"], 1);
  EXPECT_EQ(will[0]["dir"], "Right");
  EXPECT_EQ(will[0]["stop"], false);
  EXPECT_EQ(will[0]["block"], "PathBlock");
  EXPECT_EQ(will[1]["stop"], true);
  ASSERT_EQ(TraceOf("block_passing").size(), 1u);
  ASSERT_EQ(TraceOf("block_reached").size(), 1u);
  EXPECT_EQ(TraceOf("block_reached")[0]["dir"], "Left");
  auto collided = TraceOf("block_collided");
  ASSERT_EQ(collided.size(), 1u);
  EXPECT_EQ(collided[0]["c"], 2);
  EXPECT_EQ(collided[0]["block"], "EndBlock");
}

TEST_F(BlockTest, HandlersRunInSubscriptionOrderAndStopWithTheirSubscription) {
  Board board = Build({"S E"});
  Block& end = *board.At(1, 0);
  std::string order;
  // The first PlayerReached finds both handlers and appends "ab". The inner scope then ends and
  // takes the second subscription with it, so the next call appends only "a", which gives "aba".
  auto a = end.OnPlayerReached.Subscribe([&](Direction) { order += "a"; });
  {
    auto b = end.OnPlayerReached.Subscribe([&](Direction) { order += "b"; });
    end.PlayerReached(Direction::Right);
  }
  end.PlayerReached(Direction::Right);
  EXPECT_EQ(order, "aba");
}

TEST_F(BlockTest, AnEnemyBlocksItsCellUntilItDiesInACollision) {
  Engine::GameObject* obj = Engine::GameObject::Create("Host");
  auto* host = obj->AddComponent<HostBlock>();
  auto* enemy = Engine::GameObject::Create("Enemy", &obj->GetTransform())->AddComponent<TestEnemy>();
  host->Place(enemy);
  EXPECT_TRUE(host->HasEnemy());
  for (Direction d : kFour) EXPECT_FALSE(host->CanPassThrough(d));

  host->PlayerCollided(Direction::Left);  // from the side: the test enemy survives
  EXPECT_TRUE(host->HasEnemy());
  host->PlayerCollided(Direction::Up);  // from behind
  EXPECT_EQ(enemy->bumps, (std::vector<Direction>{Direction::Left, Direction::Up}));
  EXPECT_FALSE(host->HasEnemy());
  for (Direction d : kFour) EXPECT_TRUE(host->CanPassThrough(d));
  // The cell let go of its enemy at the fatal bump, so this third collision must leave the count
  // at two.
  host->PlayerCollided(Direction::Up);
  EXPECT_EQ(enemy->bumps.size(), 2u) << "a freed cell no longer calls its enemy";

  // An enemy destroyed by other means reads as none.
  auto* second = Engine::GameObject::Create("Enemy2", &obj->GetTransform())->AddComponent<TestEnemy>();
  host->Place(second);
  // The block is not told of this destruction and no collision takes place. HasEnemy has to notice
  // by itself that the enemy it was given is gone, or the cell would stay closed for good.
  Engine::GameObject::DestroyImmediate(second->GetGameObject());
  EXPECT_FALSE(host->HasEnemy());
  EXPECT_TRUE(host->CanPassThrough(Direction::Up));
}

TEST_F(BlockTest, AGemPassedTwiceIsCollectedOnce) {
  Board board = Build({"S o* E"});
  auto* path = static_cast<PathBlock*>(board.At(1, 0).Get());
  Currency::Gem* gem = path->GetGem();
  ASSERT_NE(gem, nullptr);
  ASSERT_TRUE(gem->m_GemMash);
  StartTrace();
  // The two passes run in opposite directions, as when the player slides back over the cell. Only
  // the first may collect.
  path->PlayerIsPassingThrough(Direction::Right);
  path->PlayerIsPassingThrough(Direction::Left);
  EXPECT_TRUE(gem->IsCollected());
  EXPECT_FALSE(gem->m_GemMash->ActiveSelf()) << "the model goes";
  auto lines = TraceOf("gem_collected");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["c"], 1);
  EXPECT_EQ(lines[0]["r"], 0);
  EXPECT_EQ(TraceOf("block_passing").size(), 2u) << "the block itself is told every time";
}

TEST_F(BlockTest, ADiamondPassedTwiceIsReportedOnce) {
  Board board = Build({"S D E"});
  auto* diamond = static_cast<Blocks::DiamondBlock*>(board.At(1, 0).Get());
  std::vector<glm::vec3> reports;
  // The diamond is not handed this controller, yet its report must arrive at the controller's
  // event.
  auto* level = Engine::GameObject::Create("LevelController")->AddComponent<LevelController>();
  auto heard = level->OnGemsCollected.Subscribe([&](const glm::vec3& p) { reports.push_back(p); });
  StartTrace();
  // The position is read before the pass, so the expected value cannot depend on what collecting
  // does to the diamond.
  const glm::vec3 at = diamond->m_Diamond->GetTransform().Position();
  diamond->PlayerIsPassingThrough(Direction::Right);
  diamond->PlayerIsPassingThrough(Direction::Left);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], at) << "reported with the diamond's world position";
  EXPECT_FALSE(diamond->m_Diamond->ActiveSelf());
  auto lines = TraceOf("diamond_collected");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["c"], 1);
}

TEST_F(BlockTest, PassedCellsTakeThePassedLookOnlyWhenBothSwitchesAreOn) {
  // Of the five rows only the first changes the material. The others each lack something: the
  // controller's switch, a block kind that takes colour, both of these, or, in the last row, the
  // controller itself.
  struct Row {
    bool colouring;
    int column;  // 1: path (affected by colour), 0: spawn (not affected)
    bool applied;
    bool levelRunning = true;
  } rows[] = {{true, 1, true}, {false, 1, false}, {true, 0, false}, {false, 0, false}, {true, 1, false, false}};
  for (auto& row : rows) {
    // Without the reset, the controller of an earlier row could still answer in the row that runs
    // without one. builder_ is cleared along with it because Build reuses a builder that is not
    // null.
    Engine::Statics::ResetAll();
    builder_ = nullptr;
    Board board = Build({"S o E"});
    auto passed = std::make_shared<Engine::Material>("Passed");
    if (row.levelRunning) {
      auto* level = Engine::GameObject::Create("LevelController")->AddComponent<LevelController>();
      level->m_IsColouringBlock = row.colouring;
      level->m_PassedMaterial = passed;
    }
    auto* b = static_cast<PathBlock*>(board.At(row.column, 0).Get());
    ASSERT_TRUE(b->m_PathBlockMeshRenderer) << b->TypeName();
    // Rows that expect no change compare with the material the block had just before the pass, not
    // with a fixed one.
    const auto before = b->m_PathBlockMeshRenderer->SharedMaterial();
    b->PlayerIsPassingThrough(Direction::Right);
    EXPECT_EQ(b->m_PathBlockMeshRenderer->SharedMaterial(), row.applied ? passed : before)
        << row.colouring << " " << row.column << " " << row.levelRunning;
  }
}

TEST_F(BlockTest, TheEndBlockCompletesOnlyWhenStoppedOn) {
  // A path cell follows the end block, so that sliding on over it is a real case and not only
  // stopping there.
  Board board = Build({"S o E o"});
  auto* end = static_cast<Blocks::EndBlock*>(board.At(2, 0).Get());
  int reached = 0;
  auto s = end->OnPlayerReached.Subscribe([&](Direction) { ++reached; });
  end->PlayerWillPassThrough(2, Direction::Right, false);
  end->PlayerIsPassingThrough(Direction::Right);
  EXPECT_EQ(reached, 0) << "sliding over it does nothing more than a path block";
  EXPECT_FALSE(end->m_Particle->ActiveSelf());
  end->PlayerReached(Direction::Right);
  EXPECT_EQ(reached, 1);
  EXPECT_TRUE(end->m_Particle->ActiveSelf()) << "the burst plays at once";
}

TEST_F(BlockTest, TheEndShowerFollowsOnRealTimeUnderSlowMotion) {
  Board board = Build({"S E"});
  auto* end = static_cast<Blocks::EndBlock*>(board.At(1, 0).Get());
  Frames(1);
  // At a scale of 0.1 the 73 frames below make up about 0.12 s of game time. A delay of 1.2 s
  // counted in game time would be far from over, so the shower can appear only if real time is
  // counted.
  Engine::Time::SetTimeScale(0.1f);
  end->PlayerReached(Direction::Right);
  Frames(71);  // 1.18 s of real time
  EXPECT_FALSE(end->m_ParticleShower->ActiveSelf());
  Frames(2);
  EXPECT_TRUE(end->m_ParticleShower->ActiveSelf()) << "1.2 s of real time, whatever the time scale";
}

TEST_F(BlockTest, NeighboursAreNoneBeforeTheBoardIsConnected) {
  Engine::GameObject* obj = Engine::GameObject::Create("Loose");
  auto* b = obj->AddComponent<PathBlock>();
  EXPECT_FALSE(b->IsConnected());
  for (Direction d : kFour) EXPECT_EQ(b->GetConnectedBlock(d), nullptr);
  // The first argument is the neighbour above. The three null neighbours keep their places, so the
  // list still has four entries.
  b->SetConnectedBlock(b, nullptr, nullptr, nullptr);
  EXPECT_EQ(b->GetConnectedBlock(Direction::Up), b);
  EXPECT_EQ(b->ConnectedBlocks().size(), 4u);
}

// In each board the spawn and end stand in columns 3 and 4, two or more away from the obstacle at
// (1, 1), so they are not among its eight neighbours and cannot sway the result.
TEST_F(BlockTest, AMarkedObstacleHidesOnlyWithNothingPlayableAround) {
  struct Row {
    const char* what;
    std::vector<std::string> rows;
    bool playable;  // around the obstacle at (1, 1)
  } rows[] = {
      {"marked walls and the edge all round", {"# # # S E", "# # # # #", "# # # # #"}, false},
      {"a path block diagonally next to it", {"# # o S E", "# # # # #", "# # # # #"}, true},
      {"an unmarked pillar next to it", {"# # # S E", "# # W # #", "# # # # #"}, true},
      {"a corner with the edge on two sides", {"# # # S E", "# # # # #", "o # # # #"}, true},
  };
  for (auto& row : rows) {
    Engine::Statics::ResetAll();
    builder_ = nullptr;
    Board board = Build(row.rows);
    auto* wall = dynamic_cast<Blocks::ObstacleBlock*>(board.At(1, 1).Get());
    ASSERT_NE(wall, nullptr);
    // Being marked is only half of the condition: every obstacle in the table is marked, and the
    // neighbours decide the rest.
    EXPECT_TRUE(wall->TurnOffForCertainTheme());
    EXPECT_EQ(wall->HasAnyPlayableBlockAround(), row.playable) << row.what;
  }
  // On a board one row high the obstacle has the spawn block as its sole neighbour, which is
  // enough to count as playable. This board reuses the builder of the last table row.
  Board board = Build({"# S E"});
  EXPECT_TRUE(static_cast<Blocks::ObstacleBlock*>(board.At(0, 0).Get())->HasAnyPlayableBlockAround());
}

}  // namespace
