// The shipped hazard scripts (tests/scripts/hazards) played by the game itself,
// headless: each ends the way its comment says, with the kill's trace line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

struct Outcome {
  std::string finalState;  // the last level_state
  nlohmann::json kill;     // the player_killed line, or null
  std::vector<nlohmann::json> lines;

  std::vector<nlohmann::json> Events(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (const auto& j : lines)
      if (j["ev"] == ev) out.push_back(j);
    return out;
  }
};

Outcome Play(const std::string& level, const std::string& script) {
  const std::string dir = std::string(OSTRA_SOURCE_DIR) + "/tests/scripts/hazards/";
  const std::string cmd = std::string(OSTRA_BIN_DIR) + "/ostra --headless --level " + dir + level + ".json --script " +
                          dir + script + ".txt --trace - 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  std::string out;
  std::array<char, 4096> buf{};
  while (pipe && fgets(buf.data(), buf.size(), pipe.get())) out += buf.data();
  Outcome o;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '{') continue;
    auto j = nlohmann::json::parse(line);
    o.lines.push_back(j);
    if (j["ev"] == "level_state") o.finalState = j["state"];
    if (j["ev"] == "player_killed") {
      EXPECT_TRUE(o.kill.is_null()) << "one kill line only: " << line;
      o.kill = j;
    }
  }
  return o;
}

// A line the run must write once, on the given cell, before the level ends
// (and before the kill, when there is one), and a line it must not write.
struct Expected {
  const char* ev = nullptr;
  int c = 0, r = 0;
  const char* never = nullptr;
};

struct Case {
  const char* level;
  const char* script;
  const char* finalState;
  std::array<float, 3> pos, dir;  // of the kill, when it fails
  int force;
  Expected line = {};
};

TEST(HazardScripts, EachHazardHasARunThatDiesAndOneThatSurvives) {
  const Case cases[] = {
      {"hammer", "hammer_survives", "Completed", {}, {}, 0},
      {"hammer", "hammer_dies", "Failed", {-0.35f, 1.0f, 2.45f}, {0, -1, 0}, 100},
      {"proximity_spike", "proximity_spike_survives", "Completed", {}, {}, 0},
      {"proximity_spike", "proximity_spike_dies", "Failed", {0.0f, 0.5f, 1.75f}, {0, 1, 0}, 150},
      {"timed_spike", "timed_spike_survives", "Completed", {}, {}, 0},
      {"timed_spike", "timed_spike_dies", "Failed", {0.0f, 0.5f, 1.75f}, {0, 1, 0}, 150},
      {"saw_blade", "saw_blade_survives", "Completed", {}, {}, 0},
      {"saw_blade", "saw_blade_dies", "Failed", {0, 0, 0}, {0, 0, 0}, 0},
      {"key_door", "key_door_waits", "Completed", {}, {}, 0},
      {"key_door", "key_door_hurries", "Completed", {}, {}, 0},
      // Face to face: the enemy at (3, 1), facing Left, swings at the guarded cell.
      {"enemy", "enemy_dies", "Failed", {0.7f, 0.5f, 2.45f}, {-1, 0, 0}, 100, {"enemy_attack", 3, 1, "enemy_killed"}},
      {"enemy", "enemy_survives", "Completed", {}, {}, 0, {"enemy_killed", 3, 1, "enemy_attack"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome o = Play(c.level, c.script);
    EXPECT_EQ(o.finalState, c.finalState);
    if (c.line.ev) {
      const auto seen = o.Events(c.line.ev);
      ASSERT_EQ(seen.size(), 1u) << c.line.ev;
      EXPECT_EQ(seen[0]["c"], c.line.c);
      EXPECT_EQ(seen[0]["r"], c.line.r);
      const auto ends = o.Events("level_state");
      ASSERT_FALSE(ends.empty());
      EXPECT_LT(seen[0]["frame"].get<int>(), ends.back()["frame"].get<int>()) << "before the level ends";
      if (!o.kill.is_null()) {
        EXPECT_LE(seen[0]["frame"].get<int>(), o.kill["frame"].get<int>()) << "before the kill";
      }
      EXPECT_TRUE(o.Events(c.line.never).empty()) << c.line.never;
    }
    if (std::string(c.finalState) != "Failed") {
      EXPECT_TRUE(o.kill.is_null()) << o.kill.dump();
      continue;
    }
    ASSERT_FALSE(o.kill.is_null());
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(o.kill["pos"][i].get<float>(), c.pos[i], 1e-4) << o.kill.dump();
      EXPECT_NEAR(o.kill["dir"][i].get<float>(), c.dir[i], 1e-4) << o.kill.dump();
    }
    EXPECT_EQ(o.kill["force"], c.force);
  }
}

}  // namespace
