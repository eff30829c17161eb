// Every malformed level, pack, catalogue, script and command line of
// tests/data/broken/cases.txt ends with its one clear message and status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Trim(std::string s) {
  const auto a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

TEST(BadInputTest, EveryBrokenInputEndsWithItsMessageAndStatusTwo) {
  const std::string dir = std::string(OSTRA_SOURCE_DIR) + "/tests/data/broken";
  const fs::path tmp = fs::temp_directory_path() / "ostra-bad-input";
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
    if (fields.size() == 3 && fields[0].rfind("catalogue ", 0) == 0) {
      // A copy of the assets with this catalogue in place of the shipped one.
      const fs::path assets = tmp / ("assets" + std::to_string(count));
      fs::copy(std::string(OSTRA_SOURCE_DIR) + "/assets", assets, fs::copy_options::recursive);
      fs::copy_file(fields[0].substr(10), assets / "templates.json", fs::copy_options::overwrite_existing);
      env = "OSTRA_ASSETS=" + assets.string() + " ";
      args = fields[1];
      expected = fields[2];
    } else {
      ASSERT_EQ(fields.size(), 2u) << line;
      args = fields[0];
      expected = fields[1];
    }
    SCOPED_TRACE(line);
    const std::string cmd = env + std::string(OSTRA_BIN_DIR) + "/ostra " + args + " --data-dir " + (tmp / "data").string() +
                            " 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string err;
    std::array<char, 4096> buf{};
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) err.append(buf.data(), n);
    const int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st)) << "ended by a signal: " << err;
    EXPECT_EQ(WEXITSTATUS(st), 2) << err;
    EXPECT_NE(err.find(expected), std::string::npos) << err;
    ++count;
  }
  EXPECT_GT(count, 0);
  fs::remove_all(tmp);
}

}  // namespace
