// The player's store through the real binary: what a run reads from a store
// it did not write, where the store lives, what autoplay may touch, and a
// data folder the disk refuses to write.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include "tests/support/Command.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Played {
  int status = -1;
  std::vector<json> trace;
  std::string err;

  std::vector<json> Events(const std::string& ev) const {
    std::vector<json> v;
    for (const json& l : trace)
      if (l.value("ev", "") == ev) v.push_back(l);
    return v;
  }
  int ErrLines(const std::string& text) const {
    int n = 0;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    return n;
  }
};

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps apart runs of the suite from several build trees.
    dir_ = fs::temp_directory_path() / ("ostra-store-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the game with `env` before it and the trace on standard output.
  Played Ostra(const std::string& args, const std::string& env = "") const {
    const std::string errFile = (dir_ / "stderr.txt").string();
    const std::string cmd = "cd " + dir_.string() + " && " + env + " " + std::string(OSTRA_BIN_DIR) + "/ostra " + args +
                            " 2>" + errFile;
    Played r;
    const TestSupport::CommandResult run = TestSupport::RunCommand(cmd);
    r.status = run.status;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) r.trace.push_back(json::parse(line));
    r.err = ReadText(errFile);
    return r;
  }
  std::string Data() const { return " --data-dir " + (dir_ / "data").string(); }
  fs::path Store() const { return dir_ / "data" / "prefs.json"; }
  void WriteStore(const std::string& values) const {
    std::ofstream(Store()) << "{\"format\":1,\"values\":" << values << "}";
  }
  static json Stored(const fs::path& p) { return json::parse(ReadText(p))["values"]; }

  fs::path dir_;
};

TEST_F(StoreTest, OneBadValueCostsOnlyThatValue) {
  WriteStore(R"({"cli_":3,"cln_":4,"GemInAccount":"5","fm_":1})");
  const std::string before = ReadText(Store());
  const Played r = Ostra("--headless --seconds 0.5 --trace -" + Data());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto chosen = r.Events("level_chosen");
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]["index"], 3) << "the progress is kept";
  EXPECT_EQ(chosen[0]["number"], 4);
  ASSERT_FALSE(r.Events("follow_mode").empty());
  EXPECT_EQ(r.Events("follow_mode")[0]["mode"], "LightFollow") << "the camera mode is kept";
  EXPECT_EQ(r.ErrLines("\"GemInAccount\": \"5\""), 1) << r.err;
  EXPECT_EQ(ReadText(Store().string() + ".damaged"), before) << "the file as it was is kept for inspection";
  const json kept = Stored(Store());
  EXPECT_EQ(kept["cli_"], 3);
  EXPECT_EQ(kept["cln_"], 4);
  EXPECT_FALSE(kept.contains("GemInAccount"));
}

// Every key the game reads follows a range; a value outside it is replaced,
// with a warning, instead of being played.
TEST_F(StoreTest, StoredValuesOutsideTheirRangeAreReplacedWithAWarning) {
  std::ofstream(dir_ / "win.txt") << "0.3 swipe Up\n";  // the first level's way to its end
  WriteStore(R"({"cli_":-6,"cln_":-6,"GemInAccount":-100,"fm_":99})");
  const Played r = Ostra("--headless --seconds 1 --trace - --script " + (dir_ / "win.txt").string() + Data());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto chosen = r.Events("level_chosen");
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0]["index"], 0);
  EXPECT_EQ(chosen[0]["number"], 1) << "no \"Level -6\"";
  ASSERT_FALSE(r.Events("follow_mode").empty());
  EXPECT_EQ(r.Events("follow_mode")[0]["mode"], "LightFollow2");
  EXPECT_EQ(r.ErrLines("level index -6 is outside"), 1) << r.err;
  EXPECT_EQ(r.ErrLines("\"cln_\" is -6, outside 1 to"), 1) << r.err;
  EXPECT_EQ(r.ErrLines("\"fm_\" is 99, outside 0 to 3"), 1) << r.err;
  EXPECT_EQ(r.ErrLines("\"GemInAccount\" is -100, outside 0 to"), 1) << r.err;
  const auto banked = r.Events("gems_banked");
  ASSERT_EQ(banked.size(), 1u) << "the script wins the first level";
  EXPECT_EQ(banked[0]["account"], banked[0]["collected"]) << "the account starts from none, not -100";
  const json stored = Stored(Store());
  EXPECT_EQ(stored["cli_"], 1);
  EXPECT_EQ(stored["cln_"], 2);

  // The largest number wins a level without running over.
  WriteStore(R"({"cli_":0,"cln_":2147483647,"GemInAccount":2147483647})");
  const Played top = Ostra("--headless --seconds 1 --trace - --script " + (dir_ / "win.txt").string() + Data());
  ASSERT_EQ(top.status, 0) << top.err;
  EXPECT_EQ(Stored(Store())["cln_"], 2147483647);
  EXPECT_EQ(Stored(Store())["GemInAccount"], 2147483647);
}

// The XDG rule: an empty or relative XDG_DATA_HOME is ignored.
TEST_F(StoreTest, TheDataFolderFollowsTheXdgRule) {
  const std::string home = (dir_ / "home").string();
  struct Case {
    std::string env;
    fs::path folder;
  } cases[] = {
      {"env XDG_DATA_HOME=", dir_ / "home/.local/share/Halvik/Ostra"},
      {"env XDG_DATA_HOME=relative/share", dir_ / "home/.local/share/Halvik/Ostra"},
      {"env XDG_DATA_HOME=" + (dir_ / "xdg").string(), dir_ / "xdg/Halvik/Ostra"},
      {"env -u XDG_DATA_HOME", dir_ / "home/.local/share/Halvik/Ostra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    fs::remove_all(dir_ / "home");
    fs::remove_all(dir_ / "xdg");
    const Played r = Ostra("--headless --seconds 0.2", c.env + " HOME=" + home);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(c.folder / "prefs.json"));
    EXPECT_FALSE(fs::exists(dir_ / "relative")) << "nothing is made relative to the working folder";
  }
}

// Autoplay resets the progress it plays, so a run refused for its outputs or
// its pack must not have done so already, and its writes are traced.
TEST_F(StoreTest, AutoplayTouchesTheStoreOnlyOnceItsRunIsValid) {
  WriteStore(R"({"cli_":5,"cln_":6})");
  const std::string before = ReadText(Store());
  std::ofstream(dir_ / "file") << "a file, not a folder";
  std::ofstream(dir_ / "press.txt") << "1 press NoSuchButton\n";
  struct Case {
    std::string args, message;
  } refused[] = {
      {"--headless --autoplay --trace " + (dir_ / "file/trace.ndjson").string(), "cannot write the trace to"},
      {"--autoplay --screenshot " + (dir_ / "file/shot.png").string(), "cannot write the screenshot to"},
      {"--headless --autoplay --pack " + (dir_ / "no-such-pack.json").string(), "no-such-pack.json"},
      {"--headless --autoplay --script " + (dir_ / "press.txt").string(), "press.txt:1: press NoSuchButton"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.args);
    const Played r = Ostra(c.args + Data());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.ErrLines(c.message), 1) << r.err;
    EXPECT_EQ(ReadText(Store()), before) << "the stored progress is as it was";
    EXPECT_FALSE(fs::exists(dir_ / "file/shot.png"));
  }
  const Played played = Ostra("--headless --autoplay --levels 1 --seconds 10 --trace -" + Data());
  ASSERT_EQ(played.status, 0) << played.err;
  std::vector<std::string> early;
  for (const json& l : played.trace) {
    if (l["ev"] == "level_chosen") break;
    if (l["ev"] == "prefs_set") early.push_back(l["key"].get<std::string>() + "=" + std::to_string(l["value"].get<int>()));
  }
  EXPECT_EQ(early, (std::vector<std::string>{"cli_=0", "cln_=1"})) << "the reset is in the trace";
}

// Opening the store sets a damaged file aside, so a run refused for its data
// files must not have opened it: the file stays as it is, and a data folder
// that is not there is not made.
TEST_F(StoreTest, ARunRefusedForItsDataFilesLeavesTheDataFolderAlone) {
  std::ofstream(Store()) << "not a store";
  std::ofstream(dir_ / "empty.json") << R"({"format":1})";
  const std::string bad[] = {"--pack " + (dir_ / "empty.json").string(), "--level " + (dir_ / "empty.json").string(),
                             "--pack " + (dir_ / "no-such-pack.json").string()};
  for (const std::string& args : bad)
    for (const char* mode : {"--headless", "--headless --autoplay"}) {
      SCOPED_TRACE(std::string(mode) + " " + args);
      const Played r = Ostra(std::string(mode) + " " + args + Data());
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_EQ(ReadText(Store()), "not a store");
      EXPECT_FALSE(fs::exists(Store().string() + ".damaged")) << r.err;
      EXPECT_EQ(r.ErrLines("persistent store"), 0) << r.err;
      const Played fresh = Ostra(std::string(mode) + " " + args + " --data-dir " + (dir_ / "new").string());
      EXPECT_EQ(fresh.status, 2) << fresh.err;
      EXPECT_FALSE(fs::exists(dir_ / "new"));
    }
}

TEST_F(StoreTest, AutoplayWithoutADataFolderLeavesThePlayersProgressAlone) {
  const fs::path player = dir_ / "xdg/Halvik/Ostra/prefs.json";
  fs::create_directories(player.parent_path());
  std::ofstream(player) << R"({"format":1,"values":{"cli_":5,"cln_":6,"GemInAccount":40}})";
  const std::string before = ReadText(player);
  fs::create_directories(dir_ / "tmp");
  const Played r = Ostra("--headless --autoplay --levels 2 --seconds 20 --trace -",
                      "env XDG_DATA_HOME=" + (dir_ / "xdg").string() + " TMPDIR=" + (dir_ / "tmp").string());
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(r.Events("autoplay_level").size(), 2u);
  EXPECT_EQ(r.Events("level_chosen")[0]["index"], 0) << "autoplay starts the pack from the top";
  EXPECT_EQ(ReadText(player), before);
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "autoplay's own store is removed at exit";
}

// The disk refuses every write to the data folder. A folder where the
// temporary file must be made does that for root as well (permissions stop
// a user only); a read-only folder is tried too when not running as root.
TEST_F(StoreTest, AnUnwritableDataFolderIsToldOnceAndPlayGoesOn) {
  struct Case {
    const char* name;
    void (*block)(const fs::path& data);
  };
  std::vector<Case> cases = {{"a folder in the temporary file's place",
                              [](const fs::path& data) { fs::create_directories(data / "prefs.json.tmp"); }}};
  if (::geteuid() != 0)
    cases.push_back({"a read-only folder", [](const fs::path& data) {
                       fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
                     }});
  else
    std::cout << "[ NOTE     ] running as root: the read-only folder case is left out (root writes into it)\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::permissions(dir_ / "data", fs::perms::owner_all);
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    WriteStore(R"({"cli_":1,"cln_":2,"GemInAccount":7})");
    const std::string before = ReadText(Store());
    c.block(dir_ / "data");
    const Played r = Ostra("--headless --autoplay --levels 2 --seconds 20 --trace -" + Data());
    fs::permissions(dir_ / "data", fs::perms::owner_all);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.Events("autoplay_level").size(), 2u) << "play goes on";
    EXPECT_EQ(r.ErrLines("Could not write the persistent store"), 1) << r.err;
    EXPECT_EQ(ReadText(Store()), before) << "the old file stays whole";
    // The notice is told once: it comes up with the first refused write and
    // is not brought up again later in the run.
    const auto shown = r.Events("panel");
    std::vector<double> ups;
    for (const json& p : shown)
      if (p["name"] == "SaveNoticeUI" && p["show"] == true) ups.push_back(p["rt"].get<double>());
    ASSERT_FALSE(ups.empty()) << "the player is told";
    EXPECT_LT(ups.front(), 0.1);
    EXPECT_LT(ups.back(), 4.0) << "told once, not at every write";
  }
}

// A store that cannot be read is not damaged: it stays where it is, as it is.
TEST_F(StoreTest, AStoreThatCannotBeReadIsNeitherMovedNorWritten) {
  fs::create_directories(Store() / "kept");
  const Played r = Ostra("--headless --autoplay --levels 1 --seconds 10 --trace -" + Data());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.ErrLines("cannot be read (is a directory)"), 1) << r.err;
  EXPECT_EQ(r.ErrLines("damaged"), 0) << r.err;
  EXPECT_TRUE(fs::is_directory(Store() / "kept"));
  EXPECT_FALSE(fs::exists(Store().string() + ".damaged"));
  bool told = false;
  for (const json& p : r.Events("panel")) told |= p["name"] == "SaveNoticeUI" && p["show"] == true;
  EXPECT_TRUE(told);
}

}  // namespace
