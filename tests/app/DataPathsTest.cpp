// The real binary given data paths that are no data files (FIFOs, links that
// lead out of a pack's folder, files beyond the size limit, asset files
// replaced by folders or FIFOs): each ends at once with one message and status
// 2. The cases need files git cannot hold, so they are made here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include "tests/support/Command.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int status = -1;
  std::string err;
};

// Standard error of one run; `timeout` turns a run that blocks into a failure
// instead of a hung test.
Result RunOstra(const std::string& env, const std::string& args, const fs::path& data) {
  const std::string cmd = env + " timeout -k 2 30 " + std::string(OSTRA_BIN_DIR) + "/ostra " + args + " --data-dir " +
                          data.string() + " 2>&1 >/dev/null";
  const TestSupport::CommandResult run = TestSupport::RunCommand(cmd);
  return Result{run.status, run.out};
}

class DataPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ostra-data-paths-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "pack");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Fifo(const fs::path& p) {
    EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0) << p;
    return p.string();
  }
  std::string Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir_;
};

TEST_F(DataPathsTest, FifosLinksOutOfThePackAndOversizedFilesAreRefusedAtOnce) {
  const std::string fifo = Fifo(dir_ / "fifo.json");
  const fs::path pack = dir_ / "pack";
  Fifo(pack / "fifo-level.json");
  fs::create_symlink("/etc/passwd", pack / "passwd.json");
  Write(pack / "fifo-pack.json", R"({"format": 1, "levels": ["fifo-level.json"]})");
  Write(pack / "link-pack.json", R"({"format": 1, "levels": ["passwd.json"]})");
  // A level made large by padding: beyond the limit whatever it holds.
  const std::string big =
      Write(dir_ / "big.json", R"({"format": 1, "rows": ["S E"]})" + std::string((2u << 20), ' '));
  struct Case {
    std::string args, expected;
  } cases[] = {
      {"--headless --level " + fifo, fifo + ":1:1: cannot read the file: is not a regular file"},
      {"--headless --pack " + fifo, fifo + ":1:1: cannot read the file: is not a regular file"},
      {"--headless --script " + fifo, fifo + ":0: cannot read the script: is not a regular file"},
      {"--headless --pack " + (pack / "fifo-pack.json").string(),
       "fifo-pack.json:1:26: level \"fifo-level.json\" does not load: " + (pack / "fifo-level.json").string() +
           ":1:1: cannot read the file: is not a regular file"},
      {"--headless --pack " + (pack / "link-pack.json").string(),
       "link-pack.json:1:26: level \"passwd.json\" leads out of the folder through a symbolic link"},
      {"--headless --level " + big, big + ":1:1: cannot read the file: it is larger than 2 MiB, the limit for a data file"},
      {"--headless --script - < " + big, "<stdin>:0: cannot read the script: it is larger than 2 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunOstra("", c.args, dir_ / "data");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    // Nothing of the file named is quoted back.
    EXPECT_EQ(r.err.find("root:"), std::string::npos) << r.err;
  }
}

// Every asset file the game reads at start goes through the same reader.
TEST_F(DataPathsTest, AssetFilesThatAreNoRegularFilesAreRefusedWithTheReason) {
  struct Case {
    std::string file;
    bool fifo;  // else a folder
    std::string expected;
  } cases[] = {
      {"sounds.json", true, "sounds.json:1:1: cannot read the sound file: is not a regular file"},
      {"themes.json", false, "themes.json:1:1: cannot read the file: is a directory"},
      {"templates.json", true, "templates.json:1:1: cannot read the file: is not a regular file"},
      {"scene.json", false, "scene.json:1:1: cannot read the file: is a directory"},
      {"levels/pack.json", true, "pack.json:1:1: cannot read the file: is not a regular file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path assets = dir_ / ("assets" + std::to_string(n++));
    fs::copy(std::string(OSTRA_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
    fs::remove(assets / c.file);
    if (c.fifo) Fifo(assets / c.file);
    else fs::create_directory(assets / c.file);
    const Result r = RunOstra("OSTRA_ASSETS=" + assets.string(), "--headless --seconds 1", dir_ / "data");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
  }
}

}  // namespace
