// Every sandbox, run by the game itself headless for a second: it builds, plays
// its 60 frames and ends cleanly (exit 0, no sanitizer report). The list is the game's own, so a new sandbox is covered by adding it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "app/Sandbox.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;  // standard output and error
};

Result RunOstra(const std::string& args) {
  const std::string cmd = std::string(OSTRA_BIN_DIR) + "/ostra " + args + " 2>&1";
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

TEST(SandboxTest, EverySandboxRunsASecondHeadlessAndEndsCleanly) {
  const auto names = Ostra::App::Sandboxes::Names();
  ASSERT_GE(names.size(), 11u);
  // The binary offers the same list.
  const Result list = RunOstra("--headless --sandbox ?");
  EXPECT_EQ(list.status, 2);
  std::string offered;
  for (const auto& n : names) offered += " " + n;
  EXPECT_NE(list.out.find("there are:" + offered), std::string::npos) << list.out;

  const fs::path dir = fs::temp_directory_path() / "ostra-sandbox-test";
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    fs::remove_all(dir);
    const Result r = RunOstra("--headless --seconds 1 --stats --trace - --sandbox " + name + " --data-dir " + dir.string());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("{\"frame\":0,\"t\":0,\"rt\":0,\"ev\":\"scene_loaded\",\"index\":0,\"name\":\"Sandbox " + name + "\"}"),
              std::string::npos)
        << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("stats frames=(\\d+)"))) << r.out;
    EXPECT_EQ(m[1], "60") << "one second of 1/60 s frames";
    EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("runtime error"), std::string::npos) << r.out;
  }
  fs::remove_all(dir);
}

}  // namespace
