#pragma once
// Where a test keeps its files: a path under the system's temporary folder
// named by the test and the process, so that the suites of several build
// trees running at once, or one suite run twice side by side, never share a
// folder. The caller creates (or deliberately leaves missing) what it needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace TestSupport {

inline std::filesystem::path ScratchPath(const std::string& prefix) {
  std::string name = prefix;
  if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
    name += std::string("-") + info->test_suite_name() + "-" + info->name();
  name += "-" + std::to_string(::getpid());
  for (char& c : name)
    if (c == '/') c = '_';  // parameterised tests are named Suite/Name/N
  return std::filesystem::temp_directory_path() / name;
}

}  // namespace TestSupport
