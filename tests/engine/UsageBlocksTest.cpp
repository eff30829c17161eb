// Each engine module's documented example is its first test: the `Usage:`
// block atop the module's header (engine/<module>/<Module>.h) must appear,
// line by line and in order, in the first test of the first source its test
// folder builds (tests/engine/<module>/CMakeLists.txt). Lines are compared
// without their indentation; the test may add assertions between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The example lines of the header's leading comment: those after `// Usage:`
// up to the first empty comment line or the end of the comment.
std::vector<std::string> UsageBlock(const std::string& header) {
  std::vector<std::string> block;
  bool inBlock = false;
  for (const std::string& raw : Lines(header)) {
    const std::string line = Trim(raw);
    if (line.rfind("#pragma", 0) == 0) continue;
    if (line.rfind("//", 0) != 0) break;
    const std::string text = Trim(line.substr(2));
    if (inBlock) {
      if (text.empty()) break;
      block.push_back(text);
    } else if (text == "Usage:") {
      inBlock = true;
    }
  }
  return block;
}

// The lines of the first TEST or TEST_F in a source, up to the next one or
// the end of the file.
std::vector<std::string> FirstTestBody(const std::string& source) {
  std::vector<std::string> body;
  bool inTest = false;
  for (const std::string& raw : Lines(source)) {
    const std::string line = Trim(raw);
    const bool opens = line.rfind("TEST(", 0) == 0 || line.rfind("TEST_F(", 0) == 0;
    if (opens && inTest) break;
    if (opens) inTest = true;
    else if (inTest) body.push_back(line);
  }
  return body;
}

// The index of the first block line that does not follow the previous ones
// in the body, if any.
std::optional<size_t> FirstMissing(const std::vector<std::string>& block, const std::vector<std::string>& body) {
  auto at = body.begin();
  for (size_t i = 0; i < block.size(); ++i) {
    at = std::find(at, body.end(), block[i]);
    if (at == body.end()) return i;
    ++at;
  }
  return std::nullopt;
}

// The first file named after SOURCES in a test folder's CMakeLists.txt.
std::string FirstSource(const std::string& cmake) {
  std::istringstream in(cmake);
  for (std::string word; in >> word;)
    if (word == "SOURCES" && in >> word) return word;
  return {};
}

TEST(UsageBlocks, TheMatchCatchesARenamedLineAndAReorderedOne) {
  const std::string header =
      "#pragma once\n// A module.\n//\n// Usage:\n//   Make(a);\n//   Use(a);  // now\n//\n// More.\n#include <x>\n";
  const std::vector<std::string> block = UsageBlock(header);
  ASSERT_EQ(block, (std::vector<std::string>{"Make(a);", "Use(a);  // now"}));
  const struct {
    const char* what;
    const char* source;
    std::optional<size_t> missing;
  } cases[] = {
      {"verbatim, with assertions between", "TEST(A, B) {\n  Make(a);\n  EXPECT_X();\n  Use(a);  // now\n}\n", {}},
      {"a renamed call", "TEST(A, B) {\n  Make(a);\n  use(a);  // now\n}\n", 1},
      {"the lines swapped", "TEST(A, B) {\n  Use(a);  // now\n  Make(a);\n}\n", 1},
      {"only in the second test", "TEST(A, B) {\n}\nTEST(A, C) {\n  Make(a);\n  Use(a);  // now\n}\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FirstMissing(block, FirstTestBody(c.source)), c.missing);
  }
  EXPECT_EQ(FirstSource("ostra_test(x\n  SOURCES First.cpp Second.cpp\n  LIBS y)"), "First.cpp");
}

TEST(UsageBlocks, EveryEngineModulesExampleIsItsFirstTest) {
  const fs::path root = OSTRA_SOURCE_DIR;
  std::vector<fs::path> modules;
  for (const auto& e : fs::directory_iterator(root / "engine"))
    if (e.is_directory()) modules.push_back(e.path());
  std::sort(modules.begin(), modules.end());
  ASSERT_GE(modules.size(), 12u);

  for (const fs::path& dir : modules) {
    const std::string module = dir.filename().string();
    SCOPED_TRACE(module);
    // The public header is the one named after its folder (ui: UI.h).
    fs::path header;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string stem = e.path().stem().string(), lower = stem;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
      if (e.path().extension() == ".h" && lower == module) header = e.path();
    }
    ASSERT_FALSE(header.empty()) << "no engine/" << module << "/<Module>.h";
    const std::vector<std::string> block = UsageBlock(ReadFile(header));
    ASSERT_FALSE(block.empty()) << header << " has no Usage: block in its leading comment";

    const fs::path tests = root / "tests" / "engine" / module;
    const std::string first = FirstSource(ReadFile(tests / "CMakeLists.txt"));
    ASSERT_FALSE(first.empty()) << "no test binary in " << tests;
    const std::vector<std::string> body = FirstTestBody(ReadFile(tests / first));
    ASSERT_FALSE(body.empty()) << "no TEST in " << (tests / first);
    if (const auto missing = FirstMissing(block, body))
      ADD_FAILURE() << "the first test in " << (tests / first) << " does not have line " << *missing + 1
                    << " of the Usage block of " << header << " (after the lines before it):\n  "
                    << block[*missing];
  }
}

}  // namespace
