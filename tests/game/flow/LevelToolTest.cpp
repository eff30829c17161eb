#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "game/flow/LevelLoader.h"
#include "tools/ostra-levels/LevelTool.h"
#include "game/solver/Measures.h"
#include "game/solver/Solver.h"
#include "tools/ostra-levels/LevelMeasures.h"
#include "tests/support/Scratch.h"

namespace {

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun Tool(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = Halvik::Ostra::Tools::RunLevelTool(args, out, err);
  return {status, out.str(), err.str()};
}

class LevelToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test and process: CTest runs the cases of this suite in
    // parallel, and suites of several build trees may run at once.
    dir_ = TestSupport::ScratchPath("ostra_level_tool");
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  std::filesystem::path dir_;
};

const std::string kCatalogue = std::string(OSTRA_SOURCE_DIR) + "/assets/templates.json";

TEST_F(LevelToolTest, CheckPassesTheShippedPackAndItsLevels) {
  const std::string levels = std::string(OSTRA_SOURCE_DIR) + "/assets/levels/";
  ToolRun r = Tool({"check", levels + "pack.json", levels + "001-first-steps.json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("pack.json: ok, 120 levels"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(LevelToolTest, CheckFailsWithTheLoadersMessageAndGoesOnWithTheOtherFiles) {
  const std::string bad = Write("bad.json", R"({"format": 1, "rows": ["S X E"]})");
  const std::string good = Write("good.json", R"({"format": 1, "rows": ["S E"]})");
  ToolRun r = Tool({"--catalogue", kCatalogue, "check", bad, good});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, bad + ":1:2: unknown code 'X'\n");
  EXPECT_NE(r.out.find(good + ": ok"), std::string::npos);
}

// The tool and the game load through one validation: every broken level or
// pack that the game refuses (tests/data/broken/cases.txt), the tool's check
// refuses with the same message.
TEST_F(LevelToolTest, CheckRefusesWhatTheGameRefusesWithTheSameMessage) {
  const std::string dir = std::string(OSTRA_SOURCE_DIR) + "/tests/data/broken";
  std::ifstream cases(dir + "/cases.txt");
  ASSERT_TRUE(cases);
  int checked = 0;
  for (std::string line; std::getline(cases, line);) {
    for (size_t p; (p = line.find("{dir}")) != std::string::npos;) line.replace(p, 5, dir);
    const size_t bar = line.find(" | ");
    if (line.empty() || line[0] == '#' || bar == std::string::npos) continue;
    std::istringstream args(line.substr(0, bar));
    std::vector<std::string> words{std::istream_iterator<std::string>(args), std::istream_iterator<std::string>()};
    if (words.size() != 3 || words[0] != "--headless" || (words[1] != "--level" && words[1] != "--pack")) continue;
    SCOPED_TRACE(line);
    const ToolRun r = Tool({"--catalogue", kCatalogue, "check", words[2]});
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.err.find(line.substr(bar + 3)), std::string::npos) << r.err;
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

TEST_F(LevelToolTest, CheckRefusesABoardBeyondTheSizeLimitsAndPassesTheBenchmarksBoard) {
  auto board = [&](int columns, int rows) {
    std::string text = R"({"format": 1, "rows": [)";
    for (int r = 0; r < rows; ++r) {
      text += r ? ",\"" : "\"";
      for (int c = 0; c < columns; ++c) text += (c ? " " : "") + std::string(r == 0 && c < 2 ? (c ? "E" : "S") : "o");
      text += "\"";
    }
    return Write(std::to_string(columns) + "x" + std::to_string(rows) + ".json", text + "]}");
  };
  const std::string big = board(300, 300);
  const ToolRun refused = Tool({"--catalogue", kCatalogue, "check", big});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, big + ":219:137: the board has 300 x 300 = 90000 cells; a board has at most 65536\n");
  const ToolRun fits = Tool({"--catalogue", kCatalogue, "check", board(200, 200)});
  EXPECT_EQ(fits.status, 0) << fits.err;
}

TEST_F(LevelToolTest, SeveralSpawnsAreAWarningNotAFailure) {
  const std::string two = Write("two.json", R"({"format": 1, "rows": ["S S E"]})");
  ToolRun r = Tool({"--catalogue", kCatalogue, "check", two});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, two + ":1:2: warning: 2 spawn blocks; the one in row 1, cell 2 counts\n");
}

TEST_F(LevelToolTest, ShowDrawsOneGlyphPerKindWithArrowsAndGems) {
  const std::string f = Write("show.json", R"({"format": 1, "name": "Tiny",
    "rows": ["# W  E", "o* D . ", "S> o  #"]})");
  ToolRun r = Tool({"--catalogue", kCatalogue, "show", f});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.rfind("#\n") == std::string::npos ? r.out.size() : r.out.find("\n# obstacle")),
            "Tiny (3 x 3)\n"
            "#   #   E\n"
            "o*  D   .\n"
            "S\u2192  o   #");
}

TEST_F(LevelToolTest, UsageErrorsExitTwo) {
  EXPECT_EQ(Tool({}).status, 2);
  EXPECT_EQ(Tool({"check"}).status, 2);
  EXPECT_EQ(Tool({"solve"}).status, 2);
  EXPECT_EQ(Tool({"solve", "a.json", "b.json"}).status, 2);
  EXPECT_EQ(Tool({"unknown", "a.json"}).status, 2);
  EXPECT_EQ(Tool({"show", "a.json", "b.json"}).status, 2);
  ToolRun missing = Tool({"--catalogue", kCatalogue, "check", (dir_ / "none.json").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.json:1:1: cannot read the file: No such file or directory"), std::string::npos);
}

// Levels, packs and catalogues that are no regular files are refused with the
// reason before they are opened (a FIFO would block, /dev/zero never ends).
TEST_F(LevelToolTest, RefusesWhatIsNoDataFileWithTheReason) {
  const std::string fifo = (dir_ / "fifo.json").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string good = Write("good.json", R"({"format": 1, "rows": ["S E"]})");
  const std::string dir = dir_.string();
  const std::string outside = Write("outside.json", R"({"format": 1, "levels": ["../good.json"]})");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--catalogue", kCatalogue, "check", fifo}, fifo + ":1:1: cannot read the file: is not a regular file"},
      {{"--catalogue", kCatalogue, "show", "/dev/zero"}, "/dev/zero:1:1: cannot read the file: is not a regular file"},
      {{"--catalogue", kCatalogue, "check", dir}, dir + ":1:1: cannot read the file: is a directory"},
      {{"--catalogue", fifo, "check", good}, fifo + ":1:1: cannot read the file: is not a regular file"},
      {{"--catalogue", dir, "check", good}, dir + ":1:1: cannot read the file: is a directory"},
      {{"--catalogue", kCatalogue, "check", outside},
       outside + ":1:26: level \"../good.json\" leads out of the folder: a pack's levels are paths inside the pack's folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    ToolRun r = Tool(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

using namespace Halvik::Ostra;
using namespace Halvik::Ostra::Tools;

// A board from level codes, without the catalogue (which may not know every
// kind yet): # wall, o path, S spawn, E end, D diamond, K key, L door,
// M enemy, H hammer, P T - B hazards; a facing and a * may follow.
SolverBoard Board(const std::vector<std::string>& rows) {
  std::vector<std::vector<std::string>> cells;
  for (const std::string& row : rows) {
    std::istringstream in(row);
    cells.emplace_back(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
  }
  SolverBoard b(static_cast<int>(cells[0].size()), static_cast<int>(cells.size()));
  std::vector<std::pair<int, int>> hammers;
  for (int r = 0; r < b.Rows(); ++r)
    for (int c = 0; c < b.Columns(); ++c) {
      const std::string& t = cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
      SolverCell& cell = b.At(c, r);
      for (char ch : t.substr(1)) {
        if (ch == '*') cell.gem = true;
        if (ch == '^') cell.facing = Direction::Up;
        if (ch == '>') cell.facing = Direction::Right;
        if (ch == 'v') cell.facing = Direction::Down;
        if (ch == '<') cell.facing = Direction::Left;
      }
      switch (t[0]) {
        case '#': break;
        case 'H': hammers.emplace_back(c, r); break;
        case 'S': cell.kind = CellKind::Spawn; break;
        case 'E': cell.kind = CellKind::End; break;
        case 'D': cell.kind = CellKind::Diamond, cell.gem = true; break;
        case 'K': cell.kind = CellKind::Key; break;
        case 'L': cell.kind = CellKind::Door; break;
        case 'M': cell.kind = CellKind::Enemy; break;
        case 'P': cell.kind = CellKind::Path, cell.hazard = Hazard::ProximitySpike; break;
        case 'T': cell.kind = CellKind::Path, cell.hazard = Hazard::TimedSpike; break;
        case '-': cell.kind = CellKind::Path, cell.hazard = Hazard::SawTrack; break;
        case 'B': cell.kind = CellKind::Path, cell.hazard = Hazard::SawBlade; break;
        default: cell.kind = CellKind::Path;
      }
    }
  for (auto [c, r] : hammers) b.AddHammer(c, r, b.At(c, r).facing);
  return b;
}

std::string Swipes(const Solution& s) {
  std::string out;
  for (const PlanStep& p : s.plan) out += std::string(DirectionName(p.direction)).substr(0, 1);
  return out;
}

struct SolveCase {
  const char* what;
  std::vector<std::string> rows;
  const char* swipes;  // the fewest, as first letters; "-" when unsolvable
  int stopCells, traps;
  bool allGems;
};

TEST(SolverTest, FindsTheFewestSwipesOverTheStaticRules) {
  const SolveCase cases[] = {
      {"a slide runs to the wall", {"E o o", "# # o", "S o o"}, "RUL", 4, 0, true},
      {"the board edge stops like a wall", {"o o E", "S o o"}, "UR", 4, 0, true},
      {"sliding over the end does not end the level", {"S o E o"}, "-", 2, 2, true},
      // Off the spawn's column, left and right lead to each other only.
      {"a trap", {"# E # #", "o S o #", "# # # #"}, "U", 4, 2, true},
      {"a door before its key", {"o K o #", "S o L E"}, "URDR", 7, 0, true},
      // The slide that takes the key still stops before the door.
      {"the slide taking the key stops at the door", {"S K L E"}, "RR", 3, 0, true},
      {"without a key a door is a wall", {"S o L E"}, "-", 2, 2, true},
      // Coming from the left is the side of an enemy facing down: the stab frees the cell.
      {"an enemy stabbed from the side", {"S o Mv E", "# # o #"}, "RR", 3, 0, true},
      {"an enemy stabbed from behind", {"S o M> o E"}, "RR", 3, 0, true},
      {"an enemy bumped face to face kills", {"S o M< o E"}, "-", 1, 1, true},
      {"a slide that ends on a guarded cell loses", {"S o o #", "# # M^ E"}, "-", 1, 1, true},
      {"crossing a guarded cell is safe", {"S o o o", "# M^ # E"}, "RD", 3, 0, true},
      {"hazards are passable", {"S P T - B E"}, "R", 2, 0, true},
      {"a gem off every winning route", {"S o* E", "# # #", "o* o #"}, "R", 2, 0, false},
  };
  for (const SolveCase& k : cases) {
    SCOPED_TRACE(k.what);
    const Solution s = Solve(Board(k.rows));
    EXPECT_EQ(Swipes(s), std::string(k.swipes) == "-" ? "" : k.swipes);
    EXPECT_EQ(s.solvable, std::string(k.swipes) != "-");
    EXPECT_EQ(s.stopCells, k.stopCells);
    EXPECT_EQ(s.traps, k.traps);
    EXPECT_EQ(s.AllGemsReachable(), k.allGems);
  }
}

TEST(SolverTest, MarksHazardsKeysAndStabsOnThePlan) {
  // The hammer at the bottom strikes the cell above it.
  const Solution s = Solve(Board({"S P o K T o", "# # H^ # # E", "# # # # # #"}));
  ASSERT_TRUE(s.solvable);
  ASSERT_EQ(Swipes(s), "RD");
  EXPECT_EQ(s.plan[0].hazards, (std::vector<Hazard>{Hazard::ProximitySpike, Hazard::Hammer, Hazard::TimedSpike}));
  EXPECT_TRUE(s.plan[0].picksKey);
  EXPECT_TRUE(s.plan[0].Dangerous());
  EXPECT_FALSE(s.plan[1].Dangerous());
  EXPECT_EQ(s.plan[0].cells, 5);

  const Solution stab = Solve(Board({"S M^ E", "o o o"}));  // bumped from the left: a side
  ASSERT_EQ(Swipes(stab), "RR");
  EXPECT_TRUE(stab.plan[0].killsEnemy);
  EXPECT_EQ(stab.plan[0].cells, 0);
}

TEST(SolverTest, EveryShippedLevelLoadsAndIsSolvableWithEveryGem) {
  RegisterGameClasses();
  const TemplateCatalogue catalogue = TemplateCatalogue::Load(kCatalogue);
  const LevelCollection pack = LevelLoader(catalogue).LoadPack(std::string(OSTRA_SOURCE_DIR) + "/assets/levels/pack.json");
  ASSERT_GE(pack.LevelList.size(), 40u);
  for (const auto& level : pack.LevelList) {
    SCOPED_TRACE(level->File);
    EXPECT_FALSE(level->Name.empty());
    const auto& g = level->BlockContainers();
    EXPECT_GE(g.Columns(), 5);
    EXPECT_LE(g.Columns(), 9);
    EXPECT_GE(g.Rows(), 7);
    EXPECT_LE(g.Rows(), 16);
    EXPECT_GT(g.Rows(), g.Columns());
    const SolverBoard board = SolverBoard::FromLevel(*level);
    const Solution s = Solve(board);
    EXPECT_TRUE(s.solvable);
    EXPECT_TRUE(s.AllGemsReachable());
    // The winning route crosses saw tracks side on: a slide along a track
    // cannot miss the blade that shuttles on it.
    for (const PlanStep& p : s.plan) {
      const GridStep d = StepOf(p.direction);
      for (int k = 1; k <= p.cells; ++k) {
        const SolverCell& cell = board.At(p.fromColumn + k * d.dc, p.fromRow + k * d.dr);
        if (cell.hazard != Hazard::SawTrack && cell.hazard != Hazard::SawBlade) continue;
        const GridStep t = StepOf(cell.facing);
        EXPECT_EQ(t.dc * d.dc + t.dr * d.dr, 0) << DirectionName(p.direction) << " from " << p.fromColumn + 1 << ","
                                                << p.fromRow + 1 << " slides along a saw track";
      }
    }
  }
  // The first two are gentle.
  EXPECT_LE(Solve(SolverBoard::FromLevel(*pack.LevelList[0])).Par(), 2);
  EXPECT_LE(Solve(SolverBoard::FromLevel(*pack.LevelList[1])).Par(), 3);
}

// Each kind is walled up alone; the kinds a board lacks are left out.
TEST(MeasuresTest, AKindIsNeededWhenWallingItUpRaisesTheParOrLeavesNoRoute) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::string needs;  // "K+ M-": each kind held, needed or not
    int parWalledUp;    // of the first kind
  } cases[] = {
      {"the only way leads through the door", {"S K L E"}, "K+", -1},
      {"a key and a door beside the way", {"S o E", "K L o"}, "K-", 1},
      {"an enemy stabbed on the only way", {"S o M> o E"}, "M+", -1},
      {"an enemy beside the way", {"S o o E", "# # M< #"}, "M-", 1},
      {"a spike row to cross", {"S P E"}, "P+", -1},
      {"the cell a hammer strikes", {"S o o E", "# H^ # #"}, "H+", -1},
      // The blade and its track go together; the timed spike alone is off the route.
      {"a saw and a spike off the way", {"S - B E", "# # T #"}, "T- B+", 1},
      {"gems and diamonds are not judged", {"S o* D E"}, "", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const BoardMeasures m = MeasureBoard(Board(k.rows));
    std::string needs;
    for (const KindNeed& n : m.kinds) needs += (needs.empty() ? "" : " ") + std::string(1, n.code) + (n.needed ? "+" : "-");
    EXPECT_EQ(needs, k.needs);
    if (!m.kinds.empty()) {
      EXPECT_EQ(m.kinds[0].parWalledUp, k.parWalledUp);
    }
  }
}

TEST(MeasuresTest, RandomPlayersWinShareIsExactAndCountsOnlySwipesThatMove) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int swipes;
    double share;
  } cases[] = {
      // Left or right; from the left cell only right moves, and wins.
      {"half win at once", {"o S E"}, 1, 0.5},
      {"the rest win with the second swipe", {"o S E"}, 2, 1.0},
      // Up, down and left move nothing and do not count.
      {"the only swipe that moves wins", {"S E"}, 1, 1.0},
      // Up wins; left and right lead into a pair of cells that lead to each other only.
      {"a trap keeps what it takes", {"# E #", "o S o", "# # #"}, 9, 1.0 / 3.0},
      // Down wins; right ends on the cell the enemy guards: a loss.
      {"a guarded cell loses", {"S o o", "E # M^"}, 6, 0.5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_NEAR(RandomWinShare(Board(k.rows), k.swipes), k.share, 1e-12);
  }
}

class LevelFixturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterGameClasses(); }
  static LevelReport Report(const std::string& name) {
    const TemplateCatalogue catalogue = TemplateCatalogue::Load(kCatalogue);
    const auto level = LevelLoader(catalogue).LoadLevel(std::string(OSTRA_SOURCE_DIR) + "/tests/data/levels/" + name);
    return MeasureLevel(*level, false);
  }
};

TEST_F(LevelFixturesTest, AnIdeaIsIntroducedOnlyOnALevelThatNeedsIt) {
  const LevelReport needed = Report("key-needed.json"), spare = Report("key-not-needed.json");
  ASSERT_EQ(needed.measures.kinds.size(), 1u);
  EXPECT_TRUE(needed.measures.kinds[0].needed);
  EXPECT_EQ(needed.measures.kinds[0].parWalledUp, -1);
  ASSERT_EQ(spare.measures.kinds.size(), 1u);
  EXPECT_FALSE(spare.measures.kinds[0].needed);
  EXPECT_EQ(spare.measures.kinds[0].parWalledUp, spare.measures.solution.Par());

  // Met first where it is not needed, the idea is a problem; met later, it is not.
  EXPECT_EQ(PackProblems({spare, needed}),
            std::vector<std::string>{"1 Key Beside The Way: introduces keys and doors but does not need them (par 2, "
                                     "par 2 with them walled up)"});
  EXPECT_EQ(PackProblems({needed, spare}), std::vector<std::string>{});

  // Two ideas met first on one level: a mix before either was met alone.
  LevelReport mix = needed;
  mix.name = "Mix";
  mix.measures.kinds.push_back({'M', 1, -1, true});
  EXPECT_EQ(PackProblems({mix}), std::vector<std::string>{"1 Mix: introduces keys and doors and enemies together"});
  EXPECT_EQ(PackProblems({needed, mix}), std::vector<std::string>{});
}

TEST_F(LevelFixturesTest, RandomSwipingWinsTheOpenRoomEasilyAndTheMazeRarely) {
  const LevelReport easy = Report("random-easy.json"), hard = Report("random-hard.json");
  // Two of the spawn's two swipes lead next to the end, which half the swipes there reach: 1 - 1/8 in six.
  EXPECT_NEAR(easy.measures.randomWin, 0.875, 1e-9);
  EXPECT_GT(hard.measures.solution.traps, 0);
  EXPECT_LT(hard.measures.randomWin, 0.05);
  EXPECT_GT(hard.measures.randomWin, 0.0);
}

// The drafter reads the measures as JSON: one object per level, then what a pack must not have.
TEST_F(LevelToolTest, StatsJsonCarriesEveryMeasure) {
  const std::string levels = std::string(OSTRA_SOURCE_DIR) + "/tests/data/levels/";
  ToolRun r = Tool({"--catalogue", kCatalogue, "stats", "--json", levels + "key-not-needed.json", levels + "random-easy.json"});
  EXPECT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j.at("levels").size(), 2u);
  const nlohmann::json& key = j["levels"][0];
  EXPECT_EQ(key.at("name"), "Key Beside The Way");
  EXPECT_EQ(key.at("par"), 2);
  EXPECT_EQ(key.at("kinds").at("K"), (nlohmann::json{{"cells", 2}, {"parWalledUp", 2}, {"needed", false}}));
  EXPECT_GT(key.at("view").at("placements").get<int>(), 3);
  EXPECT_TRUE(key["view"].at("hidden").is_array());
  EXPECT_DOUBLE_EQ(j["levels"][1].at("randomWin").get<double>(), 0.875);
  EXPECT_NE(j.at("problems").at(0).get<std::string>().find("introduces keys and doors"), std::string::npos);

  // Without the camera the view is left out, and the table says so.
  ToolRun fast = Tool({"--catalogue", kCatalogue, "stats", "--no-view", "--json", levels + "random-easy.json"});
  EXPECT_FALSE(nlohmann::json::parse(fast.out)["levels"][0].contains("view"));
  ToolRun table = Tool({"--catalogue", kCatalogue, "stats", "--no-view", levels + "random-easy.json"});
  EXPECT_NE(table.out.find("  1  Any Way Wins            4x4      2      4      0   0/0   87.5%       ?  -            -\n"),
            std::string::npos)
      << table.out;
}

// Random players in the game itself: the hazard-free fixture is won about as
// often as the static figure says, and an enemy stabbed in place is a swipe
// taken (the player does not set off, yet the swipe did something).
TEST_F(LevelToolTest, RandomPlayersInTheGameAgreeWithTheStaticRulesWithoutHazards) {
  RegisterGameClasses();
  const TemplateCatalogue catalogue = TemplateCatalogue::Load(kCatalogue);
  const LevelLoader loader(catalogue);
  const auto easy = loader.LoadLevel(std::string(OSTRA_SOURCE_DIR) + "/tests/data/levels/random-easy.json");
  const PlayedShare played = PlayRandomGames(*easy, 24, 7);
  EXPECT_EQ(played.games, 24);
  EXPECT_EQ(played.stuck, 0);
  EXPECT_GT(played.Share(), 0.6);  // 0.875 exactly, over 24 games

  const auto stab = loader.LoadLevel(Write("stab.json", R"({"format": 1, "name": "Stab",
    "rows": ["#  #  #  #  #  #", "#  S> M> o  E  #", "#  #  #  #  #  #"]})"));
  const PlayedShare stabbed = PlayRandomGames(*stab, 3, 7);
  EXPECT_EQ(stabbed.won, 3);
  EXPECT_EQ(stabbed.stuck, 0);

  ToolRun r = Tool({"--catalogue", kCatalogue, "random", "--games", "2", (dir_ / "stab.json").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  1  Stab "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("100.0%  100.0%      2      0\n"), std::string::npos) << r.out;
  EXPECT_EQ(Tool({"random", "--games", "0", "a.json"}).status, 2);
}

TEST_F(LevelToolTest, SolveAndStatsPrintThePlanAndTheTable) {
  const std::string f = Write("door.json", R"({"format": 1, "name": "Door",
    "rows": ["o  K  P  #", "S> o* L  E"]})");
  ToolRun r = Tool({"--catalogue", kCatalogue, "solve", f});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Door\n"
            "   1. Up     1,2 -> 1,1  1 cell\n"
            "   2. Right  1,1 -> 3,1  2 cells  crosses P  takes the key\n"
            "   3. Down   3,1 -> 3,2  1 cell  crosses P\n"
            "   4. Right  3,2 -> 4,2  1 cell\n"
            "  4 swipes\n"
            "  every gem (1) lies on a winning route\n");
  // The gem beside the spawn lies on a longer route only: right, then up for the key.
  ToolRun stats = Tool({"--catalogue", kCatalogue, "stats", f});
  EXPECT_EQ(stats.status, 0);
  EXPECT_NE(stats.out.find("  1  Door                    4x2      4      7      0   1/1   71.1%       0  P- K+        P1\n"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("1 level, all solvable with every gem"), std::string::npos);
  // Enemies are counted beside the hazards.
  const std::string guard = Write("guard.json", R"({"format": 1, "name": "Guard", "rows": ["#  #  o   #", "S  o  M^  E"]})");
  ToolRun guarded = Tool({"--catalogue", kCatalogue, "stats", guard});
  EXPECT_NE(guarded.out.find("  1  Guard                   4x2      2"), std::string::npos) << guarded.out;
  EXPECT_NE(guarded.out.find("  M1\n"), std::string::npos) << guarded.out;

  const std::string lost = Write("lost.json", R"({"format": 1, "rows": ["S  o*  o  #", "#  #   #  E"]})");
  ToolRun none = Tool({"--catalogue", kCatalogue, "solve", lost});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("no route from the spawn to the end"), std::string::npos) << none.out;
}

}  // namespace
