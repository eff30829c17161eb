// The shipped hazard scripts (tests/scripts/hazards) played by the game itself,
// headless: each ends the way its comment says, with the kill's trace line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

struct Outcome {
  std::string finalState;  // the last level_state
  nlohmann::json kill;     // the player_killed line, or null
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
    if (j["ev"] == "level_state") o.finalState = j["state"];
    if (j["ev"] == "player_killed") {
      EXPECT_TRUE(o.kill.is_null()) << "one kill line only: " << line;
      o.kill = j;
    }
  }
  return o;
}

struct Case {
  const char* level;
  const char* script;
  const char* finalState;
  std::array<float, 3> pos, dir;  // of the kill, when it fails
  int force;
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const Outcome o = Play(c.level, c.script);
    EXPECT_EQ(o.finalState, c.finalState);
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
