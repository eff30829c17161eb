// The board the builder makes of a grid: placement, names, neighbours, fill,
// gems and which spawn and end block count.
#include "game/blocks/EndBlock.h"
#include "game/blocks/ObstacleBlock.h"
#include "game/blocks/PlayerSpawnBlock.h"
#include "game/gems/Gem.h"
#include "tests/game/GameFixture.h"

using namespace Halvik::Ostra;
using Blocks::Block;

namespace {

// Builds small boards from text rows or hand-filled grids and checks the resulting blocks, their
// scene transforms and the spawn and end the builder reports. A test either calls Build, or makes
// a level and a builder itself when the grid must be changed, kept or inspected around BuildLevel.
// The builder stays in builder_, so holder, grounds, spawn and end are read from it after the
// build, while blocks are read from the returned board. Coordinates are column first, then row,
// with row 0 the first text row.
class BuilderTest : public TestSupport::GameTest {};

// Compares component by component with a strict bound, so one axis off by 1e-5 or more fails, as
// does a NaN.
bool Near(glm::vec3 a, glm::vec3 b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-5f))); }

TEST_F(BuilderTest, BlocksSitOnTheGridUnderTheHolderWithTheirNames) {
  // 3 columns, 4 rows.
  Board board = Build({"S o o", "o # o", "E o o", "o o o"});
  ASSERT_EQ(board.Columns(), 3);
  ASSERT_EQ(board.Rows(), 4);
  Engine::Transform& holder = builder_->m_HolderTrans->GetTransform();
  EXPECT_EQ(holder.ChildCount(), 12u);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) {
      Block* b = board.At(c, r).Get();
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->GetTransform().Parent(), &holder);
      EXPECT_EQ(b->Position(), glm::ivec2(c, r));
      EXPECT_TRUE(Near(b->GetTransform().LocalPosition(), LevelBuilder::CellLocalPosition(c, r, 3, 4)));
    }
  // The loop compares against the builder's own formula, so these literals pin the formula itself.
  // Cells are 0.7 apart and x is centred: column 0 of 3 gives (0 - 1) * 0.7 = -0.7. Row 0 lies
  // farthest along z: 3 * 0.7 + 0.35 = 2.45, and the last row is at 0.35.
  EXPECT_TRUE(Near(board.At(0, 0)->GetTransform().LocalPosition(), {-0.7f, 0.5f, 2.45f}));
  EXPECT_TRUE(Near(board.At(2, 3)->GetTransform().LocalPosition(), {0.7f, 0.5f, 0.35f}));
  EXPECT_EQ(board.At(0, 2)->GetGameObject()->Name(), "EndBlock: 0 - 2");
  EXPECT_EQ(board.At(1, 1)->GetGameObject()->Name(), "ObstacleBlock: 1 - 1");
  EXPECT_EQ(board.At(0, 0)->GetGameObject()->Name(), "PlayerSpawnBlock: 0 - 0");

  // The offsets follow the board's size at 0.7 per cell: 4 rows give 2.8 along z, and half of 3
  // columns gives 1.05 to either side.
  const glm::vec3 grounds[4] = {{0, 0, 0}, {0, -0.01f, 2.8f}, {1.05f, 0, 0}, {-1.05f, 0, 0}};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(Near(builder_->m_Grounds[static_cast<size_t>(i)]->GetTransform().Position(), grounds[i])) << "ground " << i;
}

TEST_F(BuilderTest, PathBlockNamesUseColumnThenRow) {
  // Five columns by six rows, so a swapped column and row would show: row 5 exists but column 5
  // does not.
  std::vector<std::string> rows(6, "o o o o o");
  rows[0] = "S o o o E";
  Board board = Build(rows);
  EXPECT_EQ(board.At(3, 5)->GetGameObject()->Name(), "PathBlock: 3 - 5");
}

TEST_F(BuilderTest, OneByOneBoardHasNoNeighbours) {
  auto level = std::make_shared<LevelData>(BlockGrid(1, 1));
  level->BlockContainers().At(0, 0) = BlockContainer(BlockTemplate::FromCatalogue("path", "PathBlock"));
  builder_ = MakeBuilder();
  Board board = builder_->BuildLevel(level->BlockContainers());
  Block* b = board.At(0, 0).Get();
  EXPECT_TRUE(Near(b->GetTransform().LocalPosition(), {0, 0.5f, 0.35f}));
  // A missing neighbour is an entry with an empty value, not an absent key, so the map has four
  // entries even here.
  ASSERT_EQ(b->ConnectedBlocks().size(), 4u);
  for (auto& [dir, n] : b->ConnectedBlocks()) EXPECT_FALSE(n) << DirectionName(dir);
}

TEST_F(BuilderTest, NeighbourMapsHoldFourKeysAndNoneOffTheBoard) {
  Board board = Build({"S o o", "o o o", "o o E"});
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const Block& b = *board.At(c, r);
      const auto& m = b.ConnectedBlocks();
      ASSERT_EQ(m.size(), 4u);
      EXPECT_FALSE(m.count(Direction::None)) << "None is never a key";
      for (Direction d : {Direction::Up, Direction::Right, Direction::Down, Direction::Left}) {
        ASSERT_TRUE(m.count(d));
        const GridStep s = StepOf(d);
        const bool inside = board.Contains(c + s.dc, r + s.dr);
        // At (0, 0), Up and Left leave the board and must give null, while Right gives (1, 0) and
        // Down gives (0, 1).
        EXPECT_EQ(b.GetConnectedBlock(d), inside ? board.At(c + s.dc, r + s.dr).Get() : nullptr)
            << c << "," << r << " " << DirectionName(d);
      }
    }
  // The centre block has a neighbour on all four sides, so null here comes from asking for None
  // and not from the board's edge.
  EXPECT_EQ(board.At(1, 1)->GetConnectedBlock(Direction::None), nullptr);
}

TEST_F(BuilderTest, EmptyCellsBecomeObstaclesStoredBackIntoTheLevel) {
  level_ = Level({"S .  E"});
  // Shows the cell starts empty, so the container found after the build was put there by
  // BuildLevel, which writes to the grid it is given.
  ASSERT_FALSE(level_->BlockContainers().At(1, 0).has_value());
  builder_ = MakeBuilder();
  Board first = builder_->BuildLevel(level_->BlockContainers());
  auto* wall = dynamic_cast<Blocks::ObstacleBlock*>(first.At(1, 0).Get());
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->FacingDirection, Direction::None);
  const auto& stored = level_->BlockContainers().At(1, 0);
  ASSERT_TRUE(stored.has_value()) << "the grid now holds a container for the empty cell";
  EXPECT_EQ(stored->Block()->templateName, "wall");
  EXPECT_EQ(stored->FacingDirection(), Direction::None);
  EXPECT_FALSE(stored->HasGem);

  // The names are copied out now because unloading destroys the blocks that hold them.
  std::vector<std::string> names;
  for (int c = 0; c < 3; ++c) names.push_back(first.At(c, 0)->GetGameObject()->Name());
  builder_->UnloadLevel();
  EXPECT_EQ(builder_->m_HolderTrans->GetTransform().ChildCount(), 0u) << "unloading is immediate";
  // The board outlives its blocks: its handles turn false instead of dangling.
  EXPECT_FALSE(first.At(0, 0)) << "the old blocks are gone";
  // This build reads the grid with the wall already stored in it, and must give the same names as
  // the build that had to fill the gap.
  Board again = builder_->BuildLevel(level_->BlockContainers());
  for (int c = 0; c < 3; ++c) EXPECT_EQ(again.At(c, 0)->GetGameObject()->Name(), names[static_cast<size_t>(c)]);
}

TEST_F(BuilderTest, GemsOnlyOnPathBlocksThatCanHaveThem) {
  // The loader refuses a gem on a wall; the builder, given one, leaves it out.
  level_ = Level({"S* o* D*", "E* # o"});
  // Set after parsing, so the mark reaches the builder without passing the loader.
  level_->BlockContainers().At(1, 1)->HasGem = true;
  builder_ = MakeBuilder();
  Board board = builder_->BuildLevel(level_->BlockContainers());
  // Gives null both for a block that is no PathBlock and for a PathBlock without a gem.
  auto gemOf = [&](int c, int r) -> Currency::Gem* {
    auto* path = dynamic_cast<Blocks::PathBlock*>(board.At(c, r).Get());
    return path ? path->GetGem() : nullptr;
  };
  Currency::Gem* gem = gemOf(1, 0);
  ASSERT_NE(gem, nullptr);
  EXPECT_EQ(gem->GetTransform().Parent(), &board.At(1, 0)->GetTransform()) << "a gem is a child of its block";
  // The static cast is valid because gemOf returned a gem, which it does only after its dynamic
  // cast to PathBlock succeeded.
  auto* path = static_cast<Blocks::PathBlock*>(board.At(1, 0).Get());
  EXPECT_EQ(gem->GetTransform().LocalPosition(), path->GemPositionOffset());
  EXPECT_EQ(gemOf(0, 0), nullptr) << "spawn";
  EXPECT_EQ(gemOf(2, 0), nullptr) << "diamond";
  EXPECT_EQ(gemOf(0, 1), nullptr) << "end";
  // Searches the children directly, since gemOf would answer null for a wall even if a gem hung
  // under it.
  EXPECT_EQ(board.At(1, 1)->GetGameObject()->GetComponentInChildren<Currency::Gem>(), nullptr) << "obstacle";
  EXPECT_EQ(gemOf(2, 1), nullptr) << "a path block without the mark";
}

TEST_F(BuilderTest, TheLastSpawnAndEndVisitedWin) {
  // Spawns at (1, 4) and (2, 0); ends at (0, 3) and (3, 3).
  Board board = Build({"o o S o", "o o o o", "o o o o", "E o o E", "o S o o"});
  ASSERT_NE(builder_->PlayerSpawnBlock(), nullptr);
  // The spawn in row 0 beats the one in row 4, so a scan from the first row to the last that keeps
  // the latest find would fail here.
  EXPECT_EQ(builder_->PlayerSpawnBlock()->Position(), glm::ivec2(2, 0));
  ASSERT_NE(builder_->EndBlock(), nullptr);
  EXPECT_EQ(builder_->EndBlock()->Position(), glm::ivec2(3, 3)) << "within a row the largest column";
}

// A kind derived from the end block is not the end block.
struct GoalBlock : Blocks::EndBlock {
  const char* TypeName() const override { return "GoalBlock"; }
};

TEST_F(BuilderTest, DerivedKindsDoNotCountAsSpawnOrEnd) {
  Engine::Classes::Register("GoalBlock", "EndBlock", [](Engine::GameObject& o) { return o.AddComponent<GoalBlock>(); });
  Engine::Templates::Register({"goal", "GoalBlock", nlohmann::json::object(), nullptr});
  auto level = std::make_shared<LevelData>(BlockGrid(3, 1));
  auto& g = level->BlockContainers();
  g.At(0, 0) = BlockContainer(BlockTemplate::FromCatalogue("spawn", "PlayerSpawnBlock"));
  g.At(1, 0) = BlockContainer(BlockTemplate::FromCatalogue("end", "EndBlock"));
  // The goal stands right of the real end, where the larger column would win if derived kinds
  // counted: the result would then be (2, 0) instead of (1, 0).
  g.At(2, 0) = BlockContainer(BlockTemplate::FromCatalogue("goal", "GoalBlock"));
  builder_ = MakeBuilder();
  builder_->BuildLevel(g);
  ASSERT_NE(builder_->EndBlock(), nullptr);
  EXPECT_EQ(builder_->EndBlock()->Position(), glm::ivec2(1, 0));
}

TEST_F(BuilderTest, LocalTemplateFieldsReachTheBuiltBlock) {
  auto level = LevelLoader(Catalogue()).ParseLevel(R"({"format": 1, "legend": {"g": "high"},
      "templates": {"high": {"base": "path", "m_GemPositionOffset": [0, 0.3, 0]}}, "rows": ["S g* E"]})", "t.json");
  builder_ = MakeBuilder();
  Board board = builder_->BuildLevel(level->BlockContainers());
  auto* path = static_cast<Blocks::PathBlock*>(board.At(1, 0).Get());
  // The offset is checked on the block first, then on the gem, which shows that the gem is placed
  // with the level's own value.
  EXPECT_TRUE(Near(path->GemPositionOffset(), {0, 0.3f, 0}));
  ASSERT_NE(path->GetGem(), nullptr);
  EXPECT_TRUE(Near(path->GetGem()->GetTransform().LocalPosition(), {0, 0.3f, 0}));
}

TEST_F(BuilderTest, EveryShippedLevelBuildsWithOneSpawnAndOneEnd) {
  LevelCollection pack = LevelLoader(Catalogue()).LoadPack(TestSupport::AssetPath("levels/pack.json"));
  builder_ = MakeBuilder();
  for (auto& level : pack.LevelList) {
    // One builder serves the whole pack, so the previous level is cleared first and the child
    // count below covers the current board alone. The first pass unloads with nothing built yet.
    builder_->UnloadLevel();
    Board board = builder_->BuildLevel(level->BlockContainers());
    EXPECT_NE(builder_->PlayerSpawnBlock(), nullptr) << level->File;
    EXPECT_NE(builder_->EndBlock(), nullptr) << level->File;
    EXPECT_EQ(builder_->m_HolderTrans->GetTransform().ChildCount(),
              static_cast<size_t>(board.Columns() * board.Rows()));
  }
}

}  // namespace
