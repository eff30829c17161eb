// The game in a real window under its own Xvfb: it opens, draws and writes a screenshot.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/Windowed.h"

namespace {

TEST(WindowedTest, ScreenshotOfTheWindowIsNotBlank) {
  if (!TestSupport::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
  const auto dir = std::filesystem::temp_directory_path() / "ostra-windowed-test";
  std::filesystem::create_directories(dir);
  TestSupport::Shot shot =
      TestSupport::RunWindowed("--seconds 1.5 --data-dir " + (dir / "data").string(), (dir / "shot.png").string());
  ASSERT_TRUE(shot.ok) << shot.log;
  EXPECT_EQ(shot.width, 540);
  EXPECT_EQ(shot.height, 960);
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
    colours.insert(uint32_t(shot.rgba[i]) << 16 | uint32_t(shot.rgba[i + 1]) << 8 | shot.rgba[i + 2]);
  EXPECT_GE(colours.size(), 3u) << "a blank frame has one colour";
  std::filesystem::remove_all(dir);
}

}  // namespace
