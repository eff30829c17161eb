// Every malformed level, pack, catalogue, script and command line of
// tests/data/broken/cases.txt ends with its one clear message and status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/Scratch.h"

namespace fs = std::filesystem;

namespace {

// Strips spaces alone, not tabs. "  a b " gives a = 2 and b = 4, so three characters from 2 are
// kept; a field of nothing but spaces has no first character and becomes empty.
std::string Trim(std::string s) {
  const auto a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The search resumes after the inserted text, so a replacement that itself holds the pattern is
// not replaced again. The pattern must not be empty: it would match at each position and the loop
// would not end.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

// A table line is "arguments | message", run with no asset override, or "catalogue FILE |
// arguments | message" or "asset NAME FILE | arguments | message", run with a changed copy of the
// assets. The message need only occur somewhere in standard error.
TEST(BadInputTest, EveryBrokenInputEndsWithItsMessageAndStatusTwo) {
  const std::string dir = std::string(OSTRA_SOURCE_DIR) + "/tests/data/broken";
  const fs::path tmp = TestSupport::ScratchPath("ostra-bad-input");
  fs::remove_all(tmp);
  std::ifstream cases(dir + "/cases.txt");
  ASSERT_TRUE(cases) << "no case table";
  int count = 0;
  for (std::string line; std::getline(cases, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::string env, args, expected;
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string f; std::getline(in, f, '|');) fields.push_back(Trim(Replace(f, "{dir}", dir)));
    const bool asset = fields[0].rfind("asset ", 0) == 0;
    if (fields.size() == 3 && (fields[0].rfind("catalogue ", 0) == 0 || asset)) {
      // A copy of the assets with one file replaced: "catalogue FILE" is the
      // template catalogue, "asset NAME FILE" the assets file NAME.
      std::string name = "templates.json", file = fields[0].substr(10);
      if (asset) std::istringstream(fields[0].substr(6)) >> name >> file;
      // Numbered by case, because the recursive copy fails on files that are already there.
      const fs::path assets = tmp / ("assets" + std::to_string(count));
      fs::copy(std::string(OSTRA_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
      fs::copy_file(file, assets / name, fs::copy_options::overwrite_existing);
      env = "OSTRA_ASSETS=" + assets.string() + " ";
      args = fields[1];
      expected = fields[2];
    } else {
      ASSERT_EQ(fields.size(), 2u) << line;
      args = fields[0];
      expected = fields[1];
    }
    SCOPED_TRACE(line);
    // The order of the redirections matters: standard error is pointed at the pipe first, and then
    // standard output alone is thrown away.
    const std::string cmd = env + std::string(OSTRA_BIN_DIR) + "/ostra " + args + " --data-dir " + (tmp / "data").string() +
                            " 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string err;
    std::array<char, 4096> buf{};
    // Read to the end before pclose, so the game is not stopped by a closed or full pipe and the
    // message is complete.
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) err.append(buf.data(), n);
    const int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st)) << "ended by a signal: " << err;
    EXPECT_EQ(WEXITSTATUS(st), 2) << err;
    EXPECT_NE(err.find(expected), std::string::npos) << err;
    ++count;
  }
  // A table with no cases left in it would otherwise pass.
  EXPECT_GT(count, 0);
  fs::remove_all(tmp);
}

struct Ran {
  int status = -1;
  std::string err;
};

Ran RunForStderr(const std::string& cmd) {
  Ran r;
  FILE* p = popen((cmd + " 2>&1 >/dev/null").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) r.err.append(buf.data(), n);
  const int st = pclose(p);
  // A death by signal becomes 128 plus its number, as a shell reports it: signal 11 gives 139,
  // which cannot pass for the expected 2.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

// The stream is a temporary and closes at the end of the statement, so the file is complete before
// a command reads it.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Inputs too large to keep in the case table, made here: each reader ends in
// one short message and status 2, in the game and in the level tool.
TEST(BadInputTest, HostileDataEndsInOneShortMessageAndStatusTwo) {
  // Of this process alone: other build trees may run the same test at once.
  const fs::path tmp = fs::temp_directory_path() / ("ostra-hostile-input-" + std::to_string(getpid()));
  fs::remove_all(tmp);
  fs::create_directories(tmp);
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  Write(tmp / "deep-level.json", "{\"format\": 1, \"rows\": " + deep + "}");
  Write(tmp / "deep-pack.json", "{\"format\": 1, \"levels\": " + deep + "}");
  std::string chain = "{\"format\": 1, \"templates\": {\"t0\": {\"class\": \"PathBlock\"}";
  for (int i = 1; i < 20000; ++i) chain += ", \"t" + std::to_string(i) + "\": {\"base\": \"t" + std::to_string(i - 1) + "\"}";
  Write(tmp / "chain.json", chain + "}}");
  // Long tokens, one of them binary, just under the file size limit.
  Write(tmp / "long-key.json", "{\"format\": 1, \"rows\": [\"S E\"], \"legend\": {\"" + std::string(1500000, 'x') + "\": \"path\"}}");
  // Byte 0x7f may stand unescaped in a JSON string, so the file parses and it is the cell's suffix
  // that is refused.
  Write(tmp / "long-cell.json", "{\"format\": 1, \"rows\": [\"S E " + std::string(4000, '\x7f') + "\"]}");
  Write(tmp / "long-literal.json", "{\"format\": 1, \"rows\": [" + std::string(1500000, 't') + "]}");
  const fs::path assets = tmp / "chain-assets";
  fs::copy(std::string(OSTRA_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
  fs::copy_file(tmp / "chain.json", assets / "templates.json", fs::copy_options::overwrite_existing);

  const std::string game = std::string(OSTRA_BIN_DIR) + "/ostra --headless --data-dir " + (tmp / "data").string();
  const std::string tool = std::string(OSTRA_BIN_DIR) + "/ostra-levels";
  const std::string t = tmp.string();
  // The column in the nesting message is where the limit is passed. The rows value starts at
  // column 23 and the outer object is level 1, so the 32nd bracket, at 23 + 31 = 54, opens level
  // 33; "levels" is two letters longer, hence 56.
  const std::pair<std::string, std::string> cases[] = {
      {game + " --level " + t + "/deep-level.json", t + "/deep-level.json:1:54: malformed JSON: nesting deeper than 32 levels"},
      {game + " --pack " + t + "/deep-pack.json", t + "/deep-pack.json:1:56: malformed JSON: nesting deeper than 32 levels"},
      {tool + " check " + t + "/deep-level.json", t + "/deep-level.json:1:54: malformed JSON: nesting deeper than 32 levels"},
      {"OSTRA_ASSETS=" + assets.string() + " " + game, "has a chain of bases longer than 64 templates"},
      {tool + " --catalogue " + t + "/chain.json check " + OSTRA_SOURCE_DIR + "/assets/levels/pack.json",
       "has a chain of bases longer than 64 templates"},
      {game + " --level " + t + "/long-key.json", "legend code \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
      {game + " --level " + t + "/long-cell.json", "bad suffix \"\\x7f\\x7f"},
      {tool + " check " + t + "/long-literal.json", "malformed JSON: syntax error while parsing value - invalid literal"},
  };
  for (const auto& [cmd, expected] : cases) {
    SCOPED_TRACE(cmd.substr(0, 200));
    const Ran r = RunForStderr(cmd);
    EXPECT_EQ(r.status, 2) << r.err.substr(0, 500);
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err.substr(0, 500);
    // The shortest of the oversized tokens is 4000 bytes, so quoting any of them whole breaks this
    // bound.
    EXPECT_LT(r.err.size(), 1000u) << "one short message, not the input: " << r.err.substr(0, 500);
  }
  fs::remove_all(tmp);
}

}  // namespace
