// Scenario tests: run the real binary headless and read what it prints.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Result {
  int status = -1;
  std::string out;
};

Result RunOstra(const std::string& args) {
  const std::string cmd = std::string(OSTRA_BIN_DIR) + "/ostra " + args;
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

std::vector<nlohmann::json> Lines(const std::string& ndjson) {
  std::vector<nlohmann::json> v;
  std::istringstream in(ndjson);
  std::string line;
  while (std::getline(in, line)) v.push_back(nlohmann::json::parse(line));  // throws on invalid JSON
  return v;
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ostra-runner-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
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
  fs::remove_all(dir_ / "data");
  const Result b = RunOstra("--headless --sandbox core --seed 5 --trace - --script " + script + Data());
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out.find("\"ev\":\"time_scale\""), std::string::npos) << "Space toggles slow motion";

  // A second run on the same data folder reads what the first one wrote.
  const Result c = RunOstra("--headless --sandbox core --seconds 0.1 --trace -" + Data());
  EXPECT_NE(c.out.find("\"key\":\"sandbox_core_runs\",\"value\":2"), std::string::npos) << c.out;
}

TEST_F(RunnerTest, BadInputExitsWithStatusTwoAndOneMessage) {
  const std::string script = (dir_ / "bad.txt").string();
  std::ofstream(script) << "0 swipe Up\n1 swipe Diagonal\n";
  struct Case {
    std::string args, expected;
  } cases[] = {
      {"--headless --script " + script, script + ":2: unknown direction"},
      {"--headless --script " + (dir_ / "missing.txt").string(), "missing.txt:0: cannot open the script"},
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

}  // namespace
