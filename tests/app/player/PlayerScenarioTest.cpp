// Whole runs of the game, headless: a script of swipes across a level, and the
// kill aid, checked from the trace the run writes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/Scratch.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class PlayerScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestSupport::ScratchPath("ostra-player");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the game on a level of these rows with a script; returns the trace lines.
  std::vector<json> Run(const std::vector<std::string>& rows, const std::string& script) {
    {
      std::ofstream(dir_ / "script.txt") << script;
      std::ofstream(dir_ / "level.json") << json{{"format", 1}, {"name", "Scenario"}, {"rows", rows}}.dump();
    }
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + std::string(OSTRA_BIN_DIR) + "/ostra --headless --level " +
                            (dir_ / "level.json").string() + " --data-dir " +
                            (dir_ / "data").string() + " --script " + (dir_ / "script.txt").string() + " --trace " +
                            (dir_ / "trace.ndjson").string() + " > " + (dir_ / "out.txt").string() + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(dir_ / "out.txt").rdbuf();
    std::vector<json> lines;
    std::ifstream in(dir_ / "trace.ndjson");
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) lines.push_back(json::parse(l));
    return lines;
  }
  static std::vector<json> Of(const std::vector<json>& lines, const std::string& ev) {
    std::vector<json> out;
    for (auto& l : lines)
      if (l["ev"] == ev) out.push_back(l);
    return out;
  }
  static json Cell(const json& l) { return json::array({l["c"], l["r"]}); }
  // A hall of turns: five swipes from S to E, the third into a wall.
  const std::vector<std::string> hall_ = {
      "#  #  #  #  #  #",
      "#  o  o* o  E  #",
      "#  o  #  #  #  #",
      "#  D  o  o* o  #",
      "#  #  #  #  o  #",
      "#  S> o* o  o  #",
      "#  #  #  #  #  #",
  };
  fs::path dir_;
};

// Six swipes across the hall to its end block, one of them into a wall. Every
// accepted move is followed by its blocks' notifications in the order a slide
// promises: will-pass on the whole path (indices from 0, stop on the last),
// passing in path order, reached on the destination, collided on the blocker;
// a move that cannot go only tells its own block and the blocker.
TEST_F(PlayerScenarioTest, ASwipedLevelEndsCompletedWithEachSlidesNotificationsInOrder) {
  const auto lines = Run(hall_, "0.3 swipe Right\n+0.4 swipe Up\n+0.4 swipe Right\n+0.4 swipe Left\n+0.4 swipe Up\n"
                                "+0.4 swipe Right\n+1.0 end\n");
  const auto moves = Of(lines, "move");
  ASSERT_EQ(moves.size(), 6u);
  EXPECT_EQ(moves[2]["path"].size(), 1u) << "the third swipe runs into a wall";
  EXPECT_EQ(moves.back()["to"], json::array({4, 1}));
  EXPECT_TRUE(Of(lines, "move_refused").empty());

  size_t i = 0;
  for (const json& move : moves) {
    SCOPED_TRACE(move.dump());
    while (lines[i] != move) ++i;
    std::vector<json> calls;
    for (size_t k = i + 1; k < lines.size() && lines[k]["ev"] != "move"; ++k)
      if (lines[k]["ev"].get<std::string>().rfind("block_", 0) == 0) calls.push_back(lines[k]);
    const json& path = move["path"];
    const size_t n = path.size();
    if (move["to"] == move["from"]) {
      ASSERT_EQ(calls.size(), 2u);
      EXPECT_EQ(calls[0]["ev"], "block_will_pass");
      EXPECT_EQ(Cell(calls[0]), move["from"]);
      EXPECT_TRUE(calls[0]["stop"].get<bool>());
      EXPECT_EQ(calls[1]["ev"], "block_collided");
      EXPECT_EQ(Cell(calls[1]), move["collided"]);
      continue;
    }
    ASSERT_EQ(calls.size(), 2 * n + 1 + (move["collided"].is_null() ? 0 : 1));
    for (size_t p = 0; p < n; ++p) {
      EXPECT_EQ(calls[p]["ev"], "block_will_pass");
      EXPECT_EQ(Cell(calls[p]), path[p]);
      EXPECT_EQ(calls[p]["i"], p);
      EXPECT_EQ(calls[p]["stop"], p + 1 == n);
      EXPECT_EQ(calls[n + p]["ev"], "block_passing");
      EXPECT_EQ(Cell(calls[n + p]), path[p]);
    }
    EXPECT_EQ(calls[2 * n]["ev"], "block_reached");
    EXPECT_EQ(Cell(calls[2 * n]), move["to"]);
    if (!move["collided"].is_null()) {
      EXPECT_EQ(calls[2 * n + 1]["ev"], "block_collided");
      EXPECT_EQ(Cell(calls[2 * n + 1]), move["collided"]);
    }
  }
  const auto states = Of(lines, "level_state");
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back()["state"], "Completed");
  EXPECT_TRUE(Of(lines, "player_killed").empty());
}

// The kill aid throws the player under slow motion and fails the level; a
// swipe after it is refused, and a second kill is not reported.
TEST_F(PlayerScenarioTest, TheKillAidFailsTheLevelUnderSlowMotion) {
  const auto lines = Run(hall_, "0.3 swipe Right\n0.5 debug KillPlayer=0,0.3,1,150\n0.6 debug KillPlayer\n"
                                     "0.8 swipe Up\n2.0 end\n");
  const auto kills = Of(lines, "player_killed");
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_EQ(kills[0]["force"], 150);
  EXPECT_EQ(kills[0]["dir"], json::array({0, 0.3, 1}));
  const auto scales = Of(lines, "time_scale");
  ASSERT_GE(scales.size(), 2u);
  EXPECT_EQ(scales[0]["scale"], 0.1);
  EXPECT_EQ(scales.back()["scale"], 1);
  EXPECT_EQ(Of(lines, "level_state").back()["state"], "Failed");
  const auto refused = Of(lines, "move_refused");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]["reason"], "state") << "the slide had ended; the level has failed";
  bool heavy = false;
  for (auto& h : Of(lines, "haptic")) heavy |= h["kind"] == "HeavyImpact";
  EXPECT_TRUE(heavy);
}

// One straight stroke is one slide, however long and however fast it is
// drawn: on a key-and-door board a second move would take the player through
// the opened door to the end.
TEST_F(PlayerScenarioTest, OneStraightStrokeOfAnyLengthOrSpeedIsOneMove) {
  const std::vector<std::string> keyAndDoor = {
      "#  #  #  #  #  #  #  #  #",
      "#  S> o  K  o  L  o  E  #",
      "#  #  #  #  #  #  #  #  #",
  };
  const struct {
    int length;      // pixels at 420 dpi
    double seconds;  // how long the stroke takes
  } strokes[] = {{120, 0.05}, {900, 0.25}, {1000, 1.5}, {400, 3.0}};
  for (const auto& st : strokes) {
    SCOPED_TRACE(testing::Message() << st.length << " px over " << st.seconds << " s");
    const auto lines = Run(keyAndDoor, "0.5 drag 40 900 " + std::to_string(40 + st.length) + " 930 " +
                                           std::to_string(st.seconds) + "\n+" + std::to_string(st.seconds + 2.0) +
                                           " end\n");
    const auto moves = Of(lines, "move");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]["to"], json::array({4, 1}));
    EXPECT_EQ(Of(lines, "swipe").size(), 1u);
  }
}

// A scripted press is a finger at the button's centre: the restart button
// is not pressed while its panel is still popping in (not interactable), nor
// under the wipe that the first press started.
TEST_F(PlayerScenarioTest, AScriptedPressReachesOnlyWhatAFingerCould) {
  const auto lines = Run(hall_, "0.05 press RestartButton\n1 press RestartButton\n1.2 press RestartButton\n3 end\n");
  int clicks = 0, restarts = 0;
  for (const auto& l : Of(lines, "sound")) clicks += l["name"] == "ButtonClick";
  for (const auto& l : Of(lines, "transition")) restarts += l["phase"] == "out_start";
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(restarts, 1);
  std::vector<std::string> refused;
  for (const auto& l : Of(lines, "log"))
    if (l["level"] == "warning") refused.push_back(l["text"]);
  EXPECT_EQ(refused, (std::vector<std::string>{
                         "script line 1: button RestartButton cannot be pressed now (hidden, not interactable, or covered)",
                         "script line 3: button RestartButton cannot be pressed now (hidden, not interactable, or covered)"}));
}

}  // namespace
