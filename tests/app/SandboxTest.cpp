// Every sandbox, run by the game itself headless for a second: it builds, plays
// its 60 frames and ends cleanly (exit 0, no sanitizer report). The list is the game's own, so a new sandbox is covered by adding it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "app/Sandbox.h"
#include "tests/support/Command.h"
#include "tests/support/Scratch.h"

namespace {

namespace fs = std::filesystem;

using Result = TestSupport::CommandResult;

// Standard output and error of the game with ARGS.
Result RunOstra(const std::string& args) { return TestSupport::RunOstra(args + " 2>&1"); }

TEST(SandboxTest, EverySandboxRunsASecondHeadlessAndEndsCleanly) {
  const auto names = Ostra::App::Sandboxes::Names();
  ASSERT_GE(names.size(), 11u);
  // The binary offers the same list.
  const Result list = RunOstra("--headless --sandbox ?");
  EXPECT_EQ(list.status, 2);
  std::string offered;
  for (const auto& n : names) offered += " " + n;
  EXPECT_NE(list.out.find("there are:" + offered), std::string::npos) << list.out;

  const fs::path dir = TestSupport::ScratchPath("ostra-sandbox-test");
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
