// Autoplay: the built game plays the first levels of the shipped pack by
// itself, headless, and wins each of them in order; and the saw blade's run
// ahead that its waits rely on.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "tests/support/Command.h"

namespace fs = std::filesystem;

namespace {

struct PlayedRun {
  int status = -1;
  std::vector<nlohmann::json> levels;  // the autoplay_level lines, in order
};

PlayedRun PlayHeadless(const std::string& args) {
  PlayedRun r;
  const TestSupport::CommandResult run = TestSupport::RunOstra(args);
  r.status = run.status;
  std::istringstream in(run.out);
  std::string line;
  while (std::getline(in, line)) {
    const nlohmann::json j = nlohmann::json::parse(line);  // throws on a line that is not JSON
    if (j.value("ev", "") == "autoplay_level") r.levels.push_back(j);
  }
  return r;
}

TEST(AutoplayTest, WinsTheFirstTenLevelsInOrderFromAFreshStart) {
  const fs::path dir = fs::temp_directory_path() / "ostra-autoplay-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Game time: the headless runner steps 1/60 s a frame whatever the machine.
  // The ten levels take about 45 s when every first try wins.
  constexpr double kLimit = 240;
  const PlayedRun r = PlayHeadless("--headless --autoplay --levels 10 --seconds " + std::to_string(kLimit) +
                             " --data-dir " + (dir / "data").string() + " --trace -");
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 0);

  // Each line is an attempt's end: failures may come before a level's win,
  // never after it, and the levels come one after the other from the first.
  int next = 0;
  double lastT = -1;
  for (const nlohmann::json& l : r.levels) {
    ASSERT_EQ(l.at("index").get<int>(), next) << l.dump();
    EXPECT_GT(l.at("t").get<double>(), lastT);
    lastT = l.at("t").get<double>();
    if (l.at("result") == "Completed") ++next;
    else EXPECT_EQ(l.at("result"), "Failed") << l.dump();
  }
  EXPECT_EQ(next, 10) << "levels won within " << kLimit << " s of game time";
  ASSERT_FALSE(r.levels.empty());
  EXPECT_LT(r.levels.back().at("t").get<double>(), kLimit);
}

// A track of four cells: 1.5 s end to end, a 0.35 s rest at each end.
TEST(AutoplayTest, BladeAheadRunsEndToEndAndRestsBeforeTurning) {
  struct Case {
    float at;
    int dir;
    float pauseLeft;
    float ahead, expect;
  } cases[] = {
      {0, 1, 0, 0, 0},        // now
      {0, 1, 0, 0.25f, 0.5f},  // half a cell after leaving its cell
      {0, 1, 0, 1.5f, 3},      // at the far end
      {0, 1, 0, 1.7f, 3},      // resting there
      {0, 1, 0, 2.35f, 2},     // 0.5 s after the rest, one cell back
      {0, 1, 0, 3.5f, 0},      // home again, resting
      {0, 1, 0, 3.95f, 0.5f},  // and off once more
      {0, 1, 0, 3.7f * 5 + 0.25f, 0.5f},  // whole round trips later, the same
      {2, -1, 0, 0.5f, 1},     // heading back
      {3, -1, 0.3f, 0.2f, 3},  // still in the rest it is in
      {3, -1, 0.3f, 0.8f, 2},  // rest over, then a cell
      {1, 1, 0, 1.0f, 3},      // reaches the end exactly
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Ostra::App::Autoplay::BladeAhead(c.at, c.dir, c.pauseLeft, 4, c.ahead), c.expect, 1e-3f)
        << "from " << c.at << " heading " << c.dir << ", " << c.ahead << " s ahead";
  // A lone cell never moves.
  EXPECT_EQ(Ostra::App::Autoplay::BladeAhead(0, 1, 0, 1, 2.0f), 0.0f);
}

}  // namespace
