#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tools/ostra-levels/LevelTool.h"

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
    // One folder per test: CTest runs the cases of this suite in parallel.
    dir_ = std::filesystem::temp_directory_path() /
           ("ostra_level_tool_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
  ToolRun r = Tool({"check", levels + "pack.json", levels + "001.json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("pack.json: ok, 5 levels"), std::string::npos) << r.out;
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
  EXPECT_EQ(Tool({"solve", "x.json"}).status, 2);
  EXPECT_EQ(Tool({"show", "a.json", "b.json"}).status, 2);
  ToolRun missing = Tool({"--catalogue", kCatalogue, "check", (dir_ / "none.json").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("none.json:1:1: cannot read the file"), std::string::npos);
}

}  // namespace
