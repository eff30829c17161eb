// The loader against every error of the level format, one table row each.
#include <filesystem>
#include <fstream>

#include "tests/game/GameFixture.h"
#include "tests/support/Scratch.h"

using namespace Halvik::Ostra;

namespace {

// Feeds level, catalogue and pack texts to the parsers and checks the exact wording and position
// of what comes back. Error cases sit in tables: a loop parses each row's text, catches
// LevelFileError and compares the message with an expected place and phrase, so a new case is
// usually one new row. Boards that load are checked through their warnings and grid cells. Single
// levels and catalogues are parsed from strings under the file name test.json, while packs need
// real files, so a derived fixture keeps a scratch folder for them. The base fixture's set-up has
// to run first, as both fixtures build on it.
class LoaderTest : public TestSupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The shipped catalogue without the enemy: a board that uses the enemy's
    // default code meets a kind this catalogue does not define.
    nlohmann::json shipped = nlohmann::json::parse(std::ifstream(TestSupport::AssetPath("templates.json")));
    shipped["templates"].erase("enemy");
    // Parse throws on an unknown base, so a shipped template derived from "enemy" would make this
    // line throw and fail the tests of this fixture and of PackTest, which runs the same set-up.
    partial_ = std::make_unique<TemplateCatalogue>(TemplateCatalogue::Parse(shipped.dump(), "templates.json"));
  }

  // Turns the outcome into one string that the tables can compare. The level itself is dropped.
  // Only LevelFileError is caught, so an exception of another type escapes and fails the test
  // instead of passing as a message.
  std::string ErrorOf(const std::string& text, const TemplateCatalogue& cat) {
    try {
      LevelLoader(cat).ParseLevel(text, "test.json");
    } catch (const LevelFileError& e) {
      return e.what();
    }
    // Cannot be mistaken for an error, since the expected errors start with "test.json:". A bad
    // board that loads therefore fails the position check and prints "(loaded)".
    return "(loaded)";
  }

  // Used only by table rows that set partialCatalogue; the others parse against the full
  // Catalogue(). It is a pointer because it can be filled only in SetUp, once the JSON has been
  // read.
  std::unique_ptr<TemplateCatalogue> partial_;
};

// A board of C x R path cells with the spawn and the end in its first row.
std::string BigBoard(int columns, int rows) {
  nlohmann::json doc = {{"format", 1}, {"rows", nlohmann::json::array()}};
  for (int r = 0; r < rows; ++r) {
    std::string row;
    // The separator goes before each cell but the first, so a row has no trailing space:
    // BigBoard(3, 2) gives "S E o" and "o o o". At least two columns are needed, or the board has
    // no end block.
    for (int c = 0; c < columns; ++c) row += (c ? " " : "") + std::string(r == 0 && c == 0 ? "S" : r == 0 && c == 1 ? "E" : "o");
    doc["rows"].push_back(row);
  }
  return doc.dump();
}

// "@text" means: the column where text first occurs on line 1 of the file.
std::string Where(const std::string& text, const std::string& at) {
  // A plain "ROW:COL" is copied as it stands. For an error in the grid, COL counts cells and not
  // characters: the bad cell in "S E o^^" is 1:3, though it starts at the fifth character.
  if (at[0] != '@') return "test.json:" + at + ": ";
  // find counts from 0 and the messages from 1, hence the + 1. In {"format": 2, ...} the text "2,"
  // is found at index 11, which gives "test.json:1:12: ". If the text does not occur, npos + 1
  // wraps to 0, so a column of 0 in a failure points to a mistyped "@text".
  return "test.json:1:" + std::to_string(text.find(at.substr(1)) + 1) + ": ";
}

TEST_F(LoaderTest, EveryErrorNamesFileRowAndColumn) {
  // text, at and says are std::string because some rows build theirs at run time, such as the
  // oversized boards. The field what only labels a failure.
  struct Row {
    const char* what;
    std::string text;
    std::string at;  // "ROW:COL" in the grid, or "@text" for a JSON position
    std::string says;
    // The default lets a row leave out the fifth value and use the full catalogue.
    bool partialCatalogue = false;  // one that lacks the enemy
  };
  // An "@text" must be long enough to match first at the intended spot: "@1}}" is used because a
  // bare 1 would find the value of "format". Errors about the grid as a whole, such as a missing
  // spawn, point at the rows array. In the 300 x 300 board, 218 rows hold 65400 cells and 136 more
  // reach the limit of 65536, so the first cell too many is 219:137. The overlong row has the 3
  // characters of "S E" plus 4096 spaces, which makes 4099.
  const Row rows[] = {
      {"malformed JSON", R"({"format": 1, "rows": ["S E",]})", "@]}", "malformed JSON"},
      {"malformed JSON, second line", "{\"format\": 1,\n  \"rows\": [\"S E\"] ", "2:19", "malformed JSON"},
      {"missing format", R"({"rows": ["S E"]})", "1:1", "missing \"format\""},
      {"wrong format", R"({"format": 2, "rows": ["S E"]})", "@2,", "must be the integer 1"},
      {"format as a string", R"({"format": "1", "rows": ["S E"]})", "@\"1\"", "must be the integer 1"},
      {"rows of unequal length", R"({"format": 1, "rows": ["S o E", "o o"]})", "2:3", "unequal length"},
      {"too many cells", R"({"format": 1, "rows": ["S E", "o o o"]})", "2:3", "row 2 has 3 cells, row 1 has 2"},
      {"empty grid", R"({"format": 1, "rows": []})", "@[]", "the grid is empty"},
      {"grid of blank rows", R"({"format": 1, "rows": ["", "   "]})", "@[\"\"", "the grid is empty"},
      {"missing rows", R"({"format": 1})", "1:1", "missing \"rows\" or \"levels\""},
      {"a pack read as a level", R"({"format": 1, "levels": ["a.json"]})", "1:1", "so it is a pack, not a level"},
      {"a row that is no string", R"({"format": 1, "rows": ["S E", 7]})", "@7]", "row 2 must be a string"},
      {"unknown code", R"({"format": 1, "rows": ["S o", "o X", "E o"]})", "2:2", "unknown code 'X'"},
      {"bad facing", R"({"format": 1, "rows": ["S E o^^"]})", "1:3", "bad suffix \"^^\""},
      {"gem before facing", R"({"format": 1, "rows": ["S E o*^"]})", "1:3", "bad suffix \"*^\""},
      {"unknown suffix", R"({"format": 1, "rows": ["S? E"]})", "1:1", "bad suffix \"?\""},
      {"empty cell with a gem", R"({"format": 1, "rows": ["S .* E"]})", "1:2", "takes no facing or gem"},
      {"legend names an undefined template", R"({"format": 1, "legend": {"x": "nothing"}, "rows": ["S E"]})",
       "@\"nothing\"", "names template \"nothing\", which neither the catalogue nor this file defines"},
      {"legend code of two characters", R"({"format": 1, "legend": {"xy": "path"}, "rows": ["S E"]})", "@\"xy\"",
       "must be one printable character"},
      {"local template with an unknown base",
       R"({"format": 1, "templates": {"t": {"base": "nope"}}, "rows": ["S E"]})", "@\"nope\"", "unknown base \"nope\""},
      {"local template without a base", R"({"format": 1, "templates": {"t": {"m_X": 1}}, "rows": ["S E"]})", "@{\"m_X\"",
       "needs a \"base\""},
      {"local template field its class lacks",
       R"({"format": 1, "templates": {"t": {"base": "path", "m_Speed": 1}}, "rows": ["S E"]})", "@\"m_Speed\"",
       "class PathBlock has no field m_Speed"},
      {"local template value of the wrong type",
       R"({"format": 1, "templates": {"t": {"base": "path", "m_IsAffectedByColour": 1}}, "rows": ["S E"]})", "@1}}",
       "field m_IsAffectedByColour needs a bool, not 1"},
      {"local template vector of the wrong size",
       R"({"format": 1, "templates": {"t": {"base": "path", "m_GemPositionOffset": [0, 1]}}, "rows": ["S E"]})",
       "@[0, 1]", "needs a 3-vector"},
      {"local template number given as text",
       R"({"format": 1, "templates": {"t": {"base": "hammer", "m_Interval": "slow"}}, "rows": ["S E"]})",
       "@\"slow\"", "field m_Interval needs a number"},
      {"local template number beyond a float",
       R"({"format": 1, "templates": {"t": {"base": "hammer", "m_Interval": 1e39}}, "rows": ["S E"]})", "@1e39",
       "field m_Interval needs a number from -3.4e38 to 3.4e38, not 1e+39"},
      {"local template vector beyond a float",
       R"({"format": 1, "templates": {"t": {"base": "saw_blade", "m_BladeRotation": [0, -1e300, 0]}}, "rows": ["S E"]})",
       "@[0, -1e300", "field m_BladeRotation needs a 3-vector"},
      {"local template naming no ease",
       R"({"format": 1, "templates": {"t": {"base": "timed_spike", "m_EaseTypeActive": "NoSuchEase"}}, "rows": ["S E"]})",
       "@\"NoSuchEase\"", "template \"t\": field m_EaseTypeActive: \"NoSuchEase\" is no ease (Linear, "},
      {"local template naming an enemy that is none",
       R"({"format": 1, "templates": {"t": {"base": "enemy", "m_EnemyTemplate": "hammer"}}, "rows": ["S E"]})",
       "@\"hammer\"", "template \"t\": field m_EnemyTemplate names template \"hammer\", a HammerBlock, which is no EnemyBase"},
      {"local template naming its class", R"({"format": 1, "templates": {"t": {"base": "path", "class": "EndBlock"}}, "rows": ["S E"]})",
       "@\"class\"", "takes its class from its base"},
      {"no spawn block", R"({"format": 1, "rows": ["o E"]})", "@[\"o", "no spawn block"},
      {"no end block", R"({"format": 1, "rows": ["S o"]})", "@[\"S", "no end block"},
      {"a template that is no block", R"({"format": 1, "legend": {"g": "gem"}, "rows": ["S g E"]})", "1:2",
       "is a Gem, which is no block"},
      {"hammer without a facing", R"({"format": 1, "rows": ["S o", "H E"]})", "2:1", "HammerBlock needs a facing"},
      {"saw track without a facing", R"({"format": 1, "rows": ["S - E"]})", "1:2", "SawBladePathBlock needs a facing"},
      {"enemy without a facing", R"({"format": 1, "rows": ["S M E"]})", "1:2", "EnemySpawnBlock needs a facing"},
      {"enemy guarding a cell off the board", R"({"format": 1, "rows": ["S o", "E M>"]})", "2:2",
       "the cell it guards lies outside"},
      {"key without a locked door", R"({"format": 1, "rows": ["S K E"]})", "1:2", "a key on a board without a locked door"},
      {"a gem on a wall", R"({"format": 1, "rows": ["S #* E"]})", "1:2", "gem on \"wall\" (ObstacleBlock): it could never be taken"},
      {"a gem on a pillar", R"({"format": 1, "rows": ["S W* E"]})", "1:2", "gem on \"pillar\" (ObstacleBlock): it could never"},
      {"a gem on a hammer", R"({"format": 1, "rows": ["S H>* E"]})", "1:2", "gem on \"hammer\" (HammerBlock): it could never"},
      {"too many rows", BigBoard(2, LevelLoader::kMaxRows + 1), "513:1", "the grid has 513 rows; a board has at most 512"},
      {"too many columns", BigBoard(LevelLoader::kMaxColumns + 1, 1), "1:513", "row 1 has 513 cells; a board has at most 512 columns"},
      {"too many cells", BigBoard(300, 300), "219:137", "the board has 300 x 300 = 90000 cells; a board has at most 65536"},
      {"a row too long", R"({"format": 1, "rows": ["S E)" + std::string(LevelLoader::kMaxRowLength, ' ') + R"("]})", "1:1",
       "row 1 is 4099 characters long; a row has at most 4096"},
      {"a kind that is not available yet", R"({"format": 1, "rows": ["S M> E"]})", "1:2",
       "template \"enemy\" (EnemySpawnBlock), which is not available yet", true},
  };
  for (const Row& row : rows) {
    const std::string got = ErrorOf(row.text, row.partialCatalogue ? *partial_ : Catalogue());
    const std::string where = Where(row.text, row.at);
    // Compares only the front of the message. The expected place ends in ": ", so column 3 cannot
    // pass for column 30. EXPECT keeps the loop going, so one run reports all the rows that fail.
    EXPECT_EQ(got.substr(0, where.size()), where) << row.what << ": " << got;
    EXPECT_NE(got.find(row.says), std::string::npos) << row.what << ": " << got;
  }
}

// The accepting side of the error table: a hammer and an enemy with a facing, a key together with
// a door, and boards exactly at a limit. A check that is off by one at a limit, or too strict,
// shows up here.
TEST_F(LoaderTest, ValidBoardsOfEveryRuleLoad) {
  // 256 x 256 is exactly 65536 cells, and so is 512 columns by 65536 / 512 = 128 rows. The last
  // text pads "S E" with 4096 - 3 spaces to a row of exactly 4096 characters, so spaces count
  // towards the length although they are free between cells.
  const std::string texts[] = {
      R"({"format": 1, "rows": ["S H> o E"]})",
      R"({"format": 1, "rows": ["S M> o E"]})",
      R"({"format": 1, "rows": ["S K L E"]})",
      R"({"format": 1, "name": "x", "rows": ["  S   E  ", "o    o"]})",  // spaces are free
      // The largest boards within the limits, the benchmarks' among them.
      BigBoard(200, 200),
      BigBoard(256, 256),
      BigBoard(LevelLoader::kMaxColumns, LevelLoader::kMaxCells / LevelLoader::kMaxColumns),
      BigBoard(2, LevelLoader::kMaxRows),
      R"({"format": 1, "rows": ["S E)" + std::string(LevelLoader::kMaxRowLength - 3, ' ') + R"("]})",
  };
  // The label is cut to 80 characters because the large boards would flood the output.
  for (const std::string& t : texts) EXPECT_EQ(ErrorOf(t, Catalogue()), "(loaded)") << t.substr(0, 80);
}

TEST_F(LoaderTest, AGemWhereTheGameLeavesItOutIsAWarning) {
  // Floor, spikes and saw tracks carry gems; the other walkable kinds do not.
  for (const char* ok : {"o*", "P*", "T*", "-^*", "B^*"}) {
    auto level = LevelLoader(Catalogue()).ParseLevel(std::string(R"({"format": 1, "rows": ["S )") + ok + R"( E"]})", "test.json");
    // Reading front() of an empty list is not allowed, but the streamed message is evaluated only
    // when the check fails, and then there is at least one warning.
    EXPECT_TRUE(level->Warnings.empty()) << ok << ": " << level->Warnings.front();
  }
  struct Row {
    const char* rows;
    // Counted from 1 as in the messages, so the grid lookup below subtracts 1.
    int column;
    const char* says;
  } rows[] = {
      {R"(["S* o E"])", 1, "test.json:1:1: warning: gem on \"spawn\" (PlayerSpawnBlock): this kind of block carries no gem, the game leaves it out"},
      {R"(["S o E*"])", 3, "test.json:1:3: warning: gem on \"end\" (EndBlock)"},
      {R"(["S D* E"])", 2, "test.json:1:2: warning: gem on \"diamond\" (DiamondBlock)"},
      {R"(["S K* L E"])", 2, "test.json:1:2: warning: gem on \"key\" (ItemBlock)"},
      {R"(["S L* E"])", 2, "test.json:1:2: warning: gem on \"door\" (LockedDoorBlock)"},
      {R"(["S M>* o E"])", 2, "test.json:1:2: warning: gem on \"enemy\" (EnemySpawnBlock)"},
  };
  for (const Row& row : rows) {
    auto level = LevelLoader(Catalogue()).ParseLevel(std::string(R"({"format": 1, "rows": )") + row.rows + "}", "test.json");
    // Must be ASSERT: the next line reads Warnings[0], and a plain EXPECT would go on to index an
    // empty list. Exactly one warning also shows that nothing else on the board draws one, for
    // instance the door without a key in "S L* E".
    ASSERT_EQ(level->Warnings.size(), 1u) << row.rows;
    // rfind with start 0 returns 0 only if the warning begins with says, so a row may give just
    // the start of the message. The first row spells out the reason as well.
    EXPECT_EQ(level->Warnings[0].rfind(row.says, 0), 0u) << level->Warnings[0];
    // The cell keeps its block; the builder leaves the gem out.
    EXPECT_TRUE(level->BlockContainers().At(row.column - 1, 0)->HasGem);
  }
}

// Follows one small board from text to grid. At takes the column first and then the row, both from
// 0: "S^ o* ." fills row 0 and "h< E  #" row 1, where the double space is one separator and so "#"
// lands at 2,1.
TEST_F(LoaderTest, CellsCarryTemplateFacingAndGem) {
  auto level = LevelLoader(Catalogue()).ParseLevel(R"({
    "format": 1,
    "legend": {"o": "wide_gem", "h": "hammer_slow"},
    "templates": {"wide_gem": {"base": "path", "m_GemPositionOffset": [0, 0.2, 0]},
                  "hammer_slow": {"base": "hammer", "m_Interval": 1.6}},
    "rows": ["S^ o* .", "h< E  #"]
  })", "test.json");
  const BlockGrid& g = level->BlockContainers();
  // The size is asserted before any cell is read, since the lookups below rely on a 3 x 2 grid.
  ASSERT_EQ(g.Columns(), 3);
  ASSERT_EQ(g.Rows(), 2);
  EXPECT_EQ(g.At(0, 0)->FacingDirection(), Direction::Up);
  EXPECT_FALSE(g.At(2, 0).has_value()) << "'.' is an empty cell";
  // Refers into the grid that level owns, so level has to outlive it. The star takes the value out
  // of an optional, which is empty for a "." cell.
  const auto& redefined = *g.At(1, 0);
  EXPECT_TRUE(redefined.HasGem);
  EXPECT_EQ(redefined.Block()->name, "wide_gem") << "a legend entry may redefine a default code";
  // name is the local template's own and templateName that of its base in the catalogue. The
  // fields the level file sets are found in overrides.
  EXPECT_EQ(redefined.Block()->templateName, "path");
  EXPECT_EQ(redefined.Block()->overrides["m_GemPositionOffset"][1], 0.2);
  const auto& hammer = *g.At(0, 1);
  EXPECT_EQ(hammer.Block()->className, "HammerBlock");
  EXPECT_EQ(hammer.FacingDirection(), Direction::Left);
  EXPECT_EQ(g.At(2, 1)->Block()->className, "ObstacleBlock");
}

TEST_F(LoaderTest, SeveralSpawnOrEndBlocksWarnAndNameTheOneThatCounts) {
  auto level = LevelLoader(Catalogue()).ParseLevel(R"({"format": 1, "rows": ["o S S", "E o o", "S E o"]})", "test.json");
  ASSERT_EQ(level->Warnings.size(), 2u);
  // The three spawns are at row 1 cells 2 and 3 and at row 3 cell 1. Row 1 beats row 3, and within
  // row 1 the later cell wins, so cell 3 counts. The warning's position, 1:3, is that of the
  // winner and not of a surplus block.
  EXPECT_EQ(level->Warnings[0], "test.json:1:3: warning: 3 spawn blocks; the one in row 1, cell 3 counts");
  EXPECT_EQ(level->Warnings[1], "test.json:2:1: warning: 2 end blocks; the one in row 2, cell 1 counts")
      << "the builder visits the last row first, so the end in the smaller row wins";
}

// The same kind of table for the catalogue parser. All positions here are JSON positions, because
// a catalogue has no grid.
TEST_F(LoaderTest, CatalogueErrors) {
  struct Row {
    const char* what;
    std::string templates;  // the "templates" object
    std::string at;
    std::string says;
  };
  // In the base cycle both templates are at fault, and the error points at the first one, "a". The
  // brace in "@\"p\"}" skips the earlier key "p" and finds the value of m_Item.
  const Row rows[] = {
      {"unknown class", R"({"a": {"class": "Nope"}})", "@\"Nope\"", "unknown class \"Nope\""},
      {"abstract class", R"({"a": {"class": "Block"}})", "@\"Block\"", "cannot be placed on its own"},
      {"no class", R"({"a": {"m_X": 1}})", "@{\"m_X\"", "names no \"class\" and no \"base\""},
      {"unknown base", R"({"a": {"base": "b"}})", "@\"b\"", "unknown base template \"b\""},
      {"base cycle", R"({"a": {"base": "b"}, "b": {"base": "a"}})", "@{\"base\": \"b\"", "derives from itself"},
      {"class unlike its base's", R"({"p": {"class": "PathBlock"}, "a": {"base": "p", "class": "ObstacleBlock"}})",
       "@\"ObstacleBlock\"", "no kind of its base's class"},
      {"unknown field", R"({"a": {"class": "PathBlock", "m_Nope": 1}})", "@\"m_Nope\"", "has no field m_Nope"},
      {"wrong type", R"({"a": {"class": "ObstacleBlock", "m_TurnOffForCertainTheme": "yes"}})", "@\"yes\"",
       "needs a bool"},
      {"unknown look", R"({"a": {"class": "PathBlock", "look": "shiny"}})", "@\"shiny\"", "unknown look \"shiny\""},
      {"look of another class", R"({"a": {"class": "PathBlock", "look": "wall"}})", "@{\"class\"",
       "look \"wall\" does not suit class PathBlock"},
      {"nested template not defined", R"({"a": {"class": "ItemBlock", "m_Item": "ghost"}})", "@\"ghost\"",
       "names template \"ghost\", which the catalogue does not define"},
      {"nested template of the wrong kind", R"({"p": {"class": "PathBlock"}, "a": {"class": "ItemBlock", "m_Item": "p"}})",
       "@\"p\"}", "field m_Item names template \"p\", a PathBlock, which is no ItemBase"},
      {"no such ease", R"({"a": {"class": "TimedSpikeBlock", "m_EaseTypeHide": "Sideways"}})", "@\"Sideways\"",
       "field m_EaseTypeHide: \"Sideways\" is no ease"},
  };
  for (const Row& row : rows) {
    // The wrapper puts 27 characters before the row's object, so "Nope" in the first row is at
    // column 27 + 17 = 44. Where searches this full text, so the rows need not count the wrapper
    // themselves.
    const std::string text = R"({"format": 1, "templates": )" + row.templates + "}";
    // Set anew for each row; it stays only if Parse throws nothing, and then both checks below
    // fail.
    std::string got = "(loaded)";
    try {
      TemplateCatalogue::Parse(text, "test.json");
    } catch (const LevelFileError& e) {
      got = e.what();
    }
    const std::string where = Where(text, row.at);
    EXPECT_EQ(got.substr(0, where.size()), where) << row.what << ": " << got;
    EXPECT_NE(got.find(row.says), std::string::npos) << row.what << ": " << got;
  }
}

TEST_F(LoaderTest, CatalogueTemplatesInheritFromTheirBase) {
  const CatalogueTemplate* spawn = Catalogue().Find("spawn");
  // ASSERT ends the test here on null, before the pointer is read.
  ASSERT_NE(spawn, nullptr);
  EXPECT_EQ(spawn->className, "PlayerSpawnBlock");
  // Compared with the value of "path" rather than with a literal, so the shipped offset can change
  // without touching this test. The next check covers the opposite case, a field that "spawn" sets
  // itself.
  EXPECT_EQ(spawn->fields["m_GemPositionOffset"], Catalogue().Find("path")->fields["m_GemPositionOffset"]);
  EXPECT_EQ(spawn->fields["m_IsAffectedByColour"], false) << "its own value overrides the base's";
}

// Adds a scratch folder, because LoadPack takes a path and reads the level files it lists relative
// to the pack's own folder.
class PackTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    dir_ = TestSupport::ScratchPath("ostra_pack");
    // Clears what an aborted run may have left behind. A stale gone.json, for example, would make
    // the entry for a missing file load.
    std::filesystem::remove_all(dir_);
    // The subfolder has to exist beforehand, since writing a file does not create its folder.
    std::filesystem::create_directories(dir_ / "sub");
  }
  void TearDown() override {
    // The folder goes before the base fixture is torn down, the reverse of the order in SetUp.
    std::filesystem::remove_all(dir_);
    LoaderTest::TearDown();
  }
  std::string Write(const std::string& rel, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is returned. An existing file is replaced, which lets tests write pack.json
    // again for each case.
    std::ofstream(dir_ / rel) << text;
    return (dir_ / rel).string();
  }
  std::filesystem::path dir_;
};

TEST_F(PackTest, AnEntryThatDoesNotLoadNamesThePackTheEntryAndTheLevelsError) {
  Write("sub/a.json", R"({"format": 1, "rows": ["S E"]})");
  Write("sub/b.json", R"({"format": 1, "rows": ["S Q E"]})");
  const std::string pack = Write("pack.json", R"({"format": 1, "levels": ["sub/a.json", "sub/b.json"]})");
  try {
    LevelLoader(Catalogue()).LoadPack(pack);
    // Reached only if LoadPack throws nothing; without it the test would pass on a pack that
    // loads.
    FAIL() << "the pack loaded";
  } catch (const LevelFileError& e) {
    const std::string levelFile = (dir_ / "sub/b.json").string();
    // The message holds two positions. 1:40 is the opening quote of "sub/b.json" in the pack: the
    // array opens at column 25, the first entry takes 26 to 37, then come a comma and a space. 1:2
    // is the cell in the level's grid.
    EXPECT_EQ(std::string(e.what()), pack + ":1:40: level \"sub/b.json\" does not load: " + levelFile +
                                         ":1:2: unknown code 'Q'");
  }
}

TEST_F(PackTest, PackErrorsAndWarnings) {
  Write("a.json", R"({"format": 1, "rows": ["S E"]})");
  struct Row {
    std::string text;
    // Begins at the position or later, because the path before it depends on the scratch folder.
    // An empty list is reported at its bracket, column 25, and a bad entry at the entry itself,
    // column 26.
    std::string says;
  } rows[] = {
      {R"({"levels": ["a.json"]})", ":1:1: missing \"format\""},
      {R"({"format": 1})", ":1:1: missing \"rows\" or \"levels\""},
      {R"({"format": 1, "rows": ["S E"]})", ":1:1: missing \"levels\": this file holds \"rows\", so it is a level, not a pack"},
      {R"({"format": 1, "levels": []})", ":1:25: the pack holds no levels"},
      {R"({"format": 1, "levels": [3]})", ":1:26: level entry 1 must be a file path"},
      {R"({"format": 1, "levels": ["gone.json"]})", "does not load: " + (dir_ / "gone.json").string() + ":1:1: cannot read"},
  };
  for (auto& row : rows) {
    const std::string pack = Write("pack.json", row.text);
    std::string got = "(loaded)";
    try {
      LevelLoader(Catalogue()).LoadPack(pack);
    } catch (const LevelFileError& e) {
      got = e.what();
    }
    EXPECT_NE(got.find(row.says), std::string::npos) << row.text << ": " << got;
  }
  const std::string pack = Write("pack.json", R"({"format": 1, "levels": ["a.json", "a.json"]})");
  LevelCollection c = LevelLoader(Catalogue()).LoadPack(pack);
  // Listing a file twice is allowed and gives two levels.
  EXPECT_EQ(c.LevelList.size(), 2u);
  ASSERT_EQ(c.Warnings.size(), 1u);
  EXPECT_NE(c.Warnings[0].find("the pack has 2 levels; after its last level the game plays that level again"),
            std::string::npos);
  // A misspelt key is named, as a level's is.
  c = LevelLoader(Catalogue()).LoadPack(Write("pack.json", R"({"format": 1, "levles": [], "levels": ["a.json"]})"));
  // The unknown key comes first, then the note on what follows the last level. Column 25 is where
  // the value of "levles" starts, not the key, which is at column 15.
  ASSERT_EQ(c.Warnings.size(), 2u);
  EXPECT_NE(c.Warnings[0].find(":1:25: warning: unknown key \"levles\" is ignored"), std::string::npos) << c.Warnings[0];
  EXPECT_NE(c.Warnings[1].find("the pack has 1 level; after"), std::string::npos) << c.Warnings[1];
}

// The pack's error is the one of the first entry that fails, in pack order,
// by its refusal or its level's error, whatever fails after it; the warnings
// come in pack order.
TEST_F(PackTest, TheFirstEntryThatFailsInPackOrderIsThePacksError) {
  std::vector<std::string> good;
  for (int i = 0; i < 12; ++i) {
    good.push_back("g" + std::to_string(i) + ".json");
    // Each good level carries an unknown key with its own number, such as "odd3", so its warning
    // shows which level it came from.
    Write(good.back(), R"({"format": 1, "odd)" + std::to_string(i) + R"(": 0, "rows": ["S E"]})");
  }
  Write("q.json", R"({"format": 1, "rows": ["S Q E"]})");
  Write("nospawn.json", R"({"format": 1, "rows": ["o E"]})");
  auto pack = [&](std::vector<std::string> entries) {
    std::string list;
    // The entry "3" is written without quotes and becomes a JSON number, which makes it the entry
    // that is no file path. The others are written as strings.
    for (const std::string& e : entries) list += (list.empty() ? "" : ", ") + (e == "3" ? e : "\"" + e + "\"");
    return Write("pack.json", R"({"format": 1, "levels": [)" + list + "]}");
  };
  auto with = [&](std::initializer_list<std::pair<size_t, std::string>> at) {
    std::vector<std::string> entries = good;
    // Each insertion shifts what follows it, so the pairs must be in ascending order for each
    // index to be the entry's final place: {5, ...} and {11, ...} end up at 5 and 11 of 14
    // entries.
    for (auto& [i, e] : at) entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(i), e);
    return entries;
  };
  // Mixes entries refused by their own text (an absolute path, a number) with entries whose file
  // must be read first. In the first case a loader that checked all the paths before reading any
  // level would blame "/abs.json" at 11 instead of "q.json" at 5. The number at index 1 is
  // reported as entry 2, since messages count from 1.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {with({{5, "q.json"}, {11, "/abs.json"}}), "level \"q.json\" does not load: " + (dir_ / "q.json").string() +
                                                     ":1:2: unknown code 'Q'"},
      {with({{5, "/abs.json"}, {8, "q.json"}}), "level \"/abs.json\" is an absolute path"},
      {with({{3, "q.json"}, {9, "nospawn.json"}}), "level \"q.json\" does not load"},
      {with({{3, "nospawn.json"}, {9, "q.json"}}), "level \"nospawn.json\" does not load"},
      {with({{1, "3"}, {2, "q.json"}}), "level entry 2 must be a file path"},
      {with({{10, "gone.json"}, {11, "q.json"}}), "level \"gone.json\" does not load"},
  };
  for (const auto& [entries, says] : cases) {
    std::string got = "(loaded)";
    try {
      LevelLoader(Catalogue()).LoadPack(pack(entries));
    } catch (const LevelFileError& e) {
      got = e.what();
    }
    EXPECT_NE(got.find(says), std::string::npos) << got;
  }
  const LevelCollection c = LevelLoader(Catalogue()).LoadPack(pack(good));
  ASSERT_EQ(c.LevelList.size(), good.size());
  // One warning for each level and no more: twelve levels draw no note about the last level being
  // played again, unlike the packs of one and two levels above.
  ASSERT_EQ(c.Warnings.size(), good.size());
  for (size_t i = 0; i < good.size(); ++i) {
    // File is the full path, with the entry joined to the pack's folder. Matching both lists by
    // index is what proves the pack order.
    EXPECT_EQ(c.LevelList[i]->File, (dir_ / good[i]).string());
    EXPECT_NE(c.Warnings[i].find("unknown key \"odd" + std::to_string(i) + "\""), std::string::npos) << c.Warnings[i];
  }
}

TEST_F(PackTest, TheShippedPackLoadsCleanly) {
  LevelCollection c = LevelLoader(Catalogue()).LoadPack(TestSupport::AssetPath("levels/pack.json"));
  EXPECT_GE(c.LevelList.size(), 5u);
  // A warning about any shipped level fails this test as well, since LoadPack collects the levels'
  // warnings with its own. front() is read only on failure, when the list is not empty.
  EXPECT_TRUE(c.Warnings.empty()) << c.Warnings.front();
  // A shipped level must have a name, though the format does not demand one: the boards above load
  // without it.
  for (auto& level : c.LevelList) EXPECT_FALSE(level->Name.empty()) << level->File;
}

}  // namespace
