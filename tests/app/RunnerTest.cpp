// Scenario tests: run the real binary headless and read what it prints.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/Command.h"
#include "tests/support/Scratch.h"

namespace fs = std::filesystem;

namespace {

using Result = TestSupport::CommandResult;
using TestSupport::RunOstra;

// Empty output gives an empty vector, so callers check for that before they take the first line. A
// blank line does not parse either.
std::vector<nlohmann::json> Lines(const std::string& ndjson) {
  std::vector<nlohmann::json> v;
  std::istringstream in(ndjson);
  std::string line;
  while (std::getline(in, line)) v.push_back(nlohmann::json::parse(line));  // throws on invalid JSON
  return v;
}

// Gives each test an empty folder for its scripts, levels and store, and deletes it afterwards.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestSupport::ScratchPath("ostra-runner");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Starts with a space so it can be appended to other arguments. A folder below dir_ lets a test
  // wipe the store and keep its scripts.
  std::string Data() const { return " --data-dir " + (dir_ / "data").string(); }
  fs::path dir_;
};

TEST_F(RunnerTest, HeadlessRunPrintsAValidTraceWithASceneLoadedLine) {
  const Result r = RunOstra("--headless --seconds 1 --trace -" + Data());
  ASSERT_EQ(r.status, 0) << r.out;
  const auto lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0]["ev"], "scene_loaded");
  EXPECT_EQ(lines[0]["frame"], 0);
  for (const auto& l : lines) {
    for (const char* k : {"frame", "t", "rt", "ev"}) EXPECT_TRUE(l.contains(k)) << l.dump();
    EXPECT_LT(l["rt"].get<double>(), 1.0);
  }
}

TEST_F(RunnerTest, SameSeedSameTraceAndTheStoreOutlivesTheRun) {
  const std::string script = (dir_ / "keys.txt").string();
  std::ofstream(script) << "0.1 key Space\n0.5 swipe Up\n0.9 end\n";
  const Result a = RunOstra("--headless --sandbox core --seed 5 --trace - --script " + script + Data());
  // The first run left its run count in the store. Without this wipe the second run would start
  // from that count, and the two traces would differ.
  fs::remove_all(dir_ / "data");
  const Result b = RunOstra("--headless --sandbox core --seed 5 --trace - --script " + script + Data());
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out.find("\"ev\":\"time_scale\""), std::string::npos) << "Space toggles slow motion";

  // A second run on the same data folder reads what the first one wrote.
  const Result c = RunOstra("--headless --sandbox core --seconds 0.1 --trace -" + Data());
  // Run b started on a wiped folder and counted 1; this run reads that and sets 2. The count of
  // run a went with the folder.
  EXPECT_NE(c.out.find("\"key\":\"sandbox_core_runs\",\"value\":2"), std::string::npos) << c.out;
}

TEST_F(RunnerTest, ATestLevelLogsTheLoadersWarningsAsAPackOfItDoes) {
  // Two spawn blocks and a gem the game leaves out.
  const std::string level = (dir_ / "warned.json").string();
  std::ofstream(level) << R"({"format": 1, "rows": ["#  #  #  #", "S* S  o  E", "#  #  #  #"]})";
  const std::string pack = (dir_ / "pack.json").string();
  std::ofstream(pack) << R"({"format": 1, "levels": ["warned.json", "warned.json", "warned.json"]})";
  // Positions are row and cell of the board, not text line and column, as the file is a single
  // line. In the middle row, cell 1 is the spawn block with the gem and cell 2 the second spawn
  // block, the one that counts.
  const std::string expected[] = {level + ":2:2: warning: 2 spawn blocks; the one in row 2, cell 2 counts",
                                  level + ":2:1: warning: gem on \"spawn\" (PlayerSpawnBlock)"};
  for (const std::string& args : {"--level " + level, "--pack " + pack}) {
    SCOPED_TRACE(args);
    // The order of the redirections matters: standard error goes to the captured output first,
    // then standard output is dropped, so r.out holds the warnings without the game's normal
    // output.
    const Result r = RunOstra("--headless --seconds 0.1 " + args + Data() + " 2>&1 >/dev/null");
    EXPECT_EQ(r.status, 0) << r.out;
    for (const std::string& w : expected) EXPECT_NE(r.out.find(w), std::string::npos) << r.out;
  }
}

TEST_F(RunnerTest, AScenesTunablesFileThatLeavesSectionsOutPlaysOnTheBuiltInValues) {
  // Every section of scene.json may be left out; the level still plays, one
  // stroke still makes one slide.
  const fs::path assets = dir_ / "assets";
  fs::copy(std::string(OSTRA_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
  std::ofstream(assets / "scene.json", std::ios::trunc) << "{}";
  std::ofstream(dir_ / "stroke.txt") << "0.5 drag 540 1200 540 300 0.3\n";
  // The game inherits this process's environment, so the variable is unset right after the run,
  // before the checks, to keep later tests on the usual assets.
  setenv("OSTRA_ASSETS", assets.c_str(), 1);
  const Result r = RunOstra("--headless --seconds 3 --trace - --script " + (dir_ / "stroke.txt").string() + Data() +
                            " 2>/dev/null");
  unsetenv("OSTRA_ASSETS");
  EXPECT_EQ(r.status, 0) << r.out;
  int swipes = 0, started = 0;
  for (const nlohmann::json& l : Lines(r.out)) {
    swipes += l.value("ev", "") == "swipe";
    started += l.value("ev", "") == "level_state" && l.value("state", "") == "Started";
  }
  EXPECT_EQ(started, 1) << r.out;
  EXPECT_EQ(swipes, 1) << r.out;
}

TEST_F(RunnerTest, ABoardBeyondTheSizeLimitIsRefusedAtOnce) {
  // Generated here rather than kept: 300 x 300 cells, over the 65536 allowed.
  const std::string level = (dir_ / "big.json").string();
  {
    // The inner block closes the stream, so the whole board is on disk before the game opens it.
    std::ofstream out(level);
    out << R"({"format": 1, "rows": [)";
    for (int r = 0; r < 300; ++r) {
      out << (r ? ",\"" : "\"") << (r ? "o o" : "S E");
      for (int c = 2; c < 300; ++c) out << " o";
      out << "\"";
    }
    out << "]}";
  }
  const Result r = RunOstra("--headless --level " + level + Data() + " 2>&1");
  EXPECT_EQ(r.status, 2);
  // The position is the first cell over the limit: 218 full rows hold 65400 cells and 136 more
  // make 65536, so cell 137 of row 219 is one too many.
  EXPECT_NE(r.out.find(level + ":219:137: the board has 300 x 300 = 90000 cells; a board has at most 65536"), std::string::npos)
      << r.out;
}

TEST_F(RunnerTest, BadInputExitsWithStatusTwoAndOneMessage) {
  const std::string script = (dir_ / "bad.txt").string();
  std::ofstream(script) << "0 swipe Up\n1 swipe Diagonal\n";
  struct Case {
    std::string args, expected;
  } cases[] = {
      {"--headless --script " + script, script + ":2: unknown direction"},
      {"--headless --script " + (dir_ / "missing.txt").string(), "missing.txt:0: cannot read the script: No such file or directory"},
      {"--headless --frobnicate", "unknown option"},
      {"--headless --sandbox nope", "unknown sandbox"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunOstra(c.args + Data() + " 2>&1");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
  }
}

// A headless run needs neither a sound device nor a window: the libraries
// behind them (OpenAL, and with SDL built here its X11, Wayland and sound
// back ends) are opened only when one is started.
TEST_F(RunnerTest, AHeadlessRunLoadsNoSoundOrWindowSystemLibrary) {
  // LD_DEBUG=files makes the dynamic loader list the libraries it opens on standard error. The
  // variable must stand before the binary's path, so the command is built here and not by
  // RunOstra.
  const Result r = TestSupport::RunCommand("LD_DEBUG=files " + std::string(OSTRA_BIN_DIR) +
                                           "/ostra --headless --seconds 0.2" + Data() + " 2>&1 >/dev/null");
  ASSERT_EQ(r.status, 0) << r.out;
  // The checks below look for names that are absent, so an empty listing would pass them; this one
  // proves the loader did list its files.
  ASSERT_NE(r.out.find("file=libstdc++"), std::string::npos) << "LD_DEBUG=files listed nothing:\n" << r.out;
  std::vector<std::string> unwanted = {"libopenal", "libasound", "libpulse", "libsndio"};
#ifdef OSTRA_SDL_FROM_SOURCE
  // Added only when SDL is built from source, since a system SDL may itself be linked against
  // these.
  for (const char* l : {"libX11", "libxcb", "libwayland", "libdecor", "libxkbcommon", "libgbm", "libdrm", "libdbus"})
    unwanted.push_back(l);
#endif
  for (const std::string& l : unwanted) EXPECT_EQ(r.out.find("file=" + l), std::string::npos) << l;
}

}  // namespace
