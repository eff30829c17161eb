// The engine's public functions are PascalCase, getters included: a member
// function declared in an engine header with a lower-case name is a slip
// (`position()` beside `Rotation()`). The names of the coroutine protocol and
// of a range that range-for walks are the language's, not ours.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The lower-case function names a header's line declares or defines.
std::vector<std::string> LowerCaseFunctions(const std::string& line) {
  // A return type (at least one word), then the name and its parameters.
  static const std::regex decl(
      R"(^\s+([^/#(]*[^\s/#(])[ *&]+([a-z][A-Za-z0-9_]*)\([^)]*\)\s*(const)?\s*(noexcept)?\s*(override)?\s*(\{|;|=))");
  static const std::set<std::string> language = {"get_return_object", "return_void",   "return_value",
                                                 "unhandled_exception", "initial_suspend", "final_suspend",
                                                 "await_ready",       "await_suspend", "await_resume",
                                                 "yield_value",       "begin",         "end"};
  static const std::set<std::string> keywords = {"if", "for", "while", "switch", "return", "sizeof", "decltype", "typeid"};
  std::smatch m;
  if (!std::regex_search(line, m, decl)) return {};
  const std::string type = m[1], name = m[2];
  // A member initialiser (`value_(v) {`) is no function, a conversion or an
  // allocation function is an operator, a statement has no return type.
  if (name.back() == '_' || language.count(name) || keywords.count(name)) return {};
  if (type.size() >= 8 && type.compare(type.size() - 8, 8, "operator") == 0) return {};
  if (type == "return" || type == "else" || type == "delete" || type == "co_return") return {};
  return {name};
}

TEST(HeaderNames, TheCheckTellsALowerCaseGetterFromTheRest) {
  EXPECT_EQ(LowerCaseFunctions("  glm::vec3 position() const;"), std::vector<std::string>{"position"});
  EXPECT_EQ(LowerCaseFunctions("  const glm::vec2& anchorMin() const { return anchorMin_; }"),
            std::vector<std::string>{"anchorMin"});
  EXPECT_EQ(LowerCaseFunctions("  static glm::vec3 gravity();"), std::vector<std::string>{"gravity"});
  for (const char* fine : {"  glm::quat Rotation() const;", "  Task get_return_object() {", "      : value_(v) {",
                           "//   Make(a);  // usage", "    return position();", "    if (ok()) {",
                           "  explicit operator bool() const { return ok_; }", "      c();"}) {
    SCOPED_TRACE(fine);
    EXPECT_TRUE(LowerCaseFunctions(fine).empty());
  }
}

TEST(HeaderNames, EveryEngineFunctionIsPascalCase) {
  const fs::path engine = fs::path(OSTRA_SOURCE_DIR) / "engine";
  size_t headers = 0;
  for (const auto& e : fs::recursive_directory_iterator(engine)) {
    if (e.path().extension() != ".h") continue;
    ++headers;
    std::ifstream in(e.path());
    int row = 0;
    for (std::string line; std::getline(in, line);) {
      ++row;
      for (const std::string& name : LowerCaseFunctions(line))
        ADD_FAILURE() << e.path().lexically_relative(OSTRA_SOURCE_DIR).string() << ":" << row << ": " << name
                      << "() is not PascalCase";
    }
  }
  EXPECT_GT(headers, 50u) << "the engine's headers were found";
}

}  // namespace
