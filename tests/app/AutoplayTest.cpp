// Autoplay: the built game plays the shipped pack by itself, headless, and
// wins each of its levels in order; and the saw blade's run ahead that its
// waits rely on.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "tests/support/Command.h"
#include "tests/support/Scratch.h"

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

// The shipped pack's level files, in order.
std::vector<std::string> ShippedLevels() {
  std::ifstream in(std::string(OSTRA_SOURCE_DIR) + "/assets/levels/pack.json");
  const nlohmann::json pack = nlohmann::json::parse(in);
  std::vector<std::string> out;
  for (const auto& name : pack.at("levels")) out.push_back(name.get<std::string>());
  return out;
}

constexpr int kWorld = 12;
constexpr int kWorlds = 10;  // the worlds played below, one test each so that they run side by side

TEST(AutoplayTest, EveryShippedLevelIsInAWorldPlayedBelow) {
  EXPECT_LE(ShippedLevels().size(), static_cast<size_t>(kWorld * kWorlds));
}

// The solver's plans, played through the game's own input with the hazards
// running, win every level: the levels are made to be won by real play. Each
// world is played as a pack of its own (copies of its levels), from a fresh
// start, so the worlds run side by side.
class AutoplayWorldTest : public ::testing::TestWithParam<int> {};

TEST_P(AutoplayWorldTest, WinsEveryLevelOfTheWorldInOrderFromAFreshStart) {
  const std::vector<std::string> shipped = ShippedLevels();
  const size_t first = static_cast<size_t>(GetParam() * kWorld);
  if (first >= shipped.size()) GTEST_SKIP() << "the pack has no world " << GetParam() + 1;
  const fs::path dir = TestSupport::ScratchPath("ostra-autoplay-test");
  fs::remove_all(dir);
  fs::create_directories(dir / "levels");
  nlohmann::json pack{{"format", 1}, {"levels", nlohmann::json::array()}};
  for (size_t i = first; i < std::min(shipped.size(), first + kWorld); ++i) {
    fs::copy_file(std::string(OSTRA_SOURCE_DIR) + "/assets/levels/" + shipped[i], dir / "levels" / shipped[i]);
    pack["levels"].push_back(shipped[i]);
  }
  std::ofstream(dir / "levels" / "pack.json") << pack.dump();
  const int levels = static_cast<int>(pack["levels"].size());
  // Game time: the headless runner steps 1/60 s a frame whatever the machine.
  // A level takes about 10 s when every first try wins; a level of hazards
  // may take a few tries.
  const double limit = 60.0 * levels;
  const PlayedRun r = PlayHeadless("--headless --autoplay --pack " + (dir / "levels" / "pack.json").string() +
                                   " --levels " + std::to_string(levels) + " --seconds " + std::to_string(limit) +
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
  EXPECT_EQ(next, levels) << "levels of world " << GetParam() + 1 << " won within " << limit << " s of game time";
  ASSERT_FALSE(r.levels.empty());
  EXPECT_LT(r.levels.back().at("t").get<double>(), limit);
}

INSTANTIATE_TEST_SUITE_P(World, AutoplayWorldTest, ::testing::Range(0, kWorlds),
                         [](const ::testing::TestParamInfo<int>& p) { return std::to_string(p.param + 1); });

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
