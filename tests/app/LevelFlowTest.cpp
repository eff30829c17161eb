// The level scene run in-process: states, progress, reloads behind the wipe,
// and the one game controller that outlives them.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "engine/audio/Audio.h"
#include "game/characters/PlayerController.h"
#include "game/flow/GameController.h"
#include "game/flow/LevelController.h"
#include "tests/support/LevelSceneFixture.h"

using namespace Engine;
using Halvik::Ostra::GameController;
using Halvik::Ostra::LevelController;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LevelFlowTest : public TestSupport::LevelSceneTest {
 protected:
  // Registers the scenes for the options and activates scene 0 without running a frame; the caller
  // steps the frames. An ASSERT that fails in here ends this helper, not the test that called it.
  void Start(Ostra::App::Options o = {}) {
    std::string error;
    ASSERT_TRUE(Ostra::App::RegisterGameScenes(o, error)) << error;
    SceneManager::LoadScene(0);
    SceneManager::ActivatePending();
  }
  // Matches the trace as text, with the closing quote included so that one event's name does not
  // match a longer one. It counts on the trace having no space after the colon.
  std::vector<std::string> Events(const std::string& ev) const {
    std::vector<std::string> out;
    std::istringstream in(trace_);
    for (std::string line; std::getline(in, line);)
      if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(line);
    return out;
  }
  size_t Pos(const std::string& needle, size_t from = 0) const { return trace_.find(needle, from); }
  std::string WritePack(int levels) {
    std::ofstream p(dir_ / "pack.json");
    p << "{\"format\":1,\"levels\":[";
    // A pack names files inside its own folder: the fixture levels are copied beside it.
    for (int i = 0; i < levels; ++i) {
      // Five fixture files serve a pack of any length: i = 5 gives 001.json again, and
      // skip_existing lets the repeated copy pass where copy_file would fail.
      const std::string name = "00" + std::to_string(i % 5 + 1) + ".json";
      fs::copy_file(fs::path(OSTRA_SOURCE_DIR) / "tests/data/levels" / name, dir_ / name, fs::copy_options::skip_existing);
      p << (i ? "," : "") << "\"" << name << "\"";
    }
    p << "]}";
    return (dir_ / "pack.json").string();
  }
};

TEST_F(LevelFlowTest, TheFirstSceneStartsItsLevelWithinItsFirstFrame) {
  Start();
  Frames(1);
  const auto states = Events("level_state");
  ASSERT_EQ(states.size(), 3u) << trace_;
  for (const char* s : {"NotStarted", "LevelGenerated", "Started"}) EXPECT_NE(Pos(s), std::string::npos) << s;
  // All three states belong to frame 0, so the level is under way before a second frame runs.
  for (const auto& l : states) EXPECT_NE(l.find("\"frame\":0"), std::string::npos) << l;
  ASSERT_NE(LevelController::Instance(), nullptr);
  EXPECT_EQ(LevelController::Instance()->GetLevelNumberFormatted(), "Level 1");
}

TEST_F(LevelFlowTest, AReloadPlaysBehindTheWipeAndStartsOnlyAfterItHasOpened) {
  Start();
  Frames(2);
  // Handles rather than pointers: after the reload they tell whether the object still exists,
  // without touching freed memory.
  Ref<GameController> gc(GameController::Instance());
  Ref<LevelController> first(LevelController::Instance());
  // The first level has traced the same states, so its lines must go before the order of the
  // reload's is searched.
  trace_.clear();
  first->LoadAppropriateLevel();
  // 150 frames of 1/60 s are 2.5 s, time for the wipe to close, the scene to load and the wipe to
  // open again.
  Frames(150);
  EXPECT_FALSE(first) << "the old scene is gone";
  ASSERT_TRUE(LevelController::Instance());
  EXPECT_EQ(GameController::Instance(), gc.Get()) << "the first game controller survives";
  std::vector<GameController*> controllers;
  for (size_t i = 0; i < SceneManager::PersistentScene()->RootCount(); ++i)
    SceneManager::PersistentScene()->Root(i)->GetComponentsInChildren(controllers, true);
  for (size_t i = 0; i < SceneManager::ActiveScene()->RootCount(); ++i)
    SceneManager::ActiveScene()->Root(i)->GetComponentsInChildren(controllers, true);
  EXPECT_EQ(controllers.size(), 1u) << "the reloaded copy removed itself";

  // Order: out_start, out_done, scene_loaded, in_start, in_done, in_completed, Started.
  size_t at = 0;
  for (const char* step : {"\"phase\":\"out_start\"", "\"phase\":\"out_done\"", "\"ev\":\"scene_loaded\"",
                           "\"state\":\"LevelGenerated\"", "\"phase\":\"in_start\"", "\"phase\":\"in_done\"",
                           "\"phase\":\"in_completed\"", "\"state\":\"Started\""}) {
    // Each search starts at the previous match, so a step that occurs too early is not found.
    const size_t p = Pos(step, at);
    ASSERT_NE(p, std::string::npos) << step << " missing or out of order in\n" << trace_;
    at = p;
  }
  // in_completed comes 0.2 s of real time after in_done.
  auto rt = [&](const char* phase) {
    // Takes the 80 characters before the phase and reads the last "rt" number among them; this
    // needs rt to be written ahead of phase on the line, and close to it. The 5 skips the quoted
    // key and its colon.
    const auto l = trace_.substr(Pos(phase) - 80, 80);
    return std::stod(l.substr(l.rfind("\"rt\":") + 5));
  };
  // The wait can end only on a frame, hence a tolerance of one.
  EXPECT_NEAR(rt("\"phase\":\"in_completed\"") - rt("\"phase\":\"in_done\""), 0.2, 1.0 / 60 + 1e-6);
}

TEST_F(LevelFlowTest, SlowMotionStartsAFrameLaterAndEndsOnRealTime) {
  Start();
  Frames(1);
  trace_.clear();
  GameController::SlowTime(0.1f, 0.4f);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f) << "nothing changes in the calling frame";
  Frames(1);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.1f);
  // The physics step shrinks with the scale, 0.02 x 0.1 = 0.002, so the number of steps per real
  // second stays the same, 50.
  EXPECT_NEAR(Time::FixedDeltaTime(), 0.002f, 1e-7);
  Frames(23);  // 0.383 s of real time
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.1f);
  // 25 frames are 0.417 s, past the 0.4 s asked for. Counted in game time at a scale of 0.1 it
  // would take 4 s, so this tells the two clocks apart.
  Frames(2);
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_NEAR(Time::FixedDeltaTime(), 0.02f, 1e-7);
  GameController::UpdateTimeScale(0.5f);
  EXPECT_NEAR(Time::FixedDeltaTime(), 0.01f, 1e-7);
  GameController::UpdateTimeScale(0.5f);  // no change, no line

  // One trace line per change, each with the scale and the step it goes with.
  const auto lines = Events("time_scale");
  // Slowing, the return to full speed and the change to 0.5 give three lines; the repeated 0.5
  // gives none.
  ASSERT_EQ(lines.size(), 3u) << trace_;
  const double expected[][2] = {{0.1, 0.002}, {1, 0.02}, {0.5, 0.01}};
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto j = nlohmann::json::parse(lines[i]);
    EXPECT_NEAR(j["scale"].get<double>(), expected[i][0], 1e-6) << lines[i];
    EXPECT_NEAR(j["fixed_dt"].get<double>(), expected[i][1], 1e-6) << lines[i];
  }
}

TEST_F(LevelFlowTest, AReloadDuringSlowMotionPlaysTheNewLevelAtFullSpeedWithItsStep) {
  // Reloaded while slowed, and reloaded while a slow motion is still to begin.
  for (bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "slow motion pending" : "slow motion running");
    Fresh();
    Start();
    Frames(1);
    Ref<LevelController> first(LevelController::Instance());
    // 30 s of real time outlasts a reload, which the wipe test above sees done within 2.5 s, so
    // the full speed checked below comes from the reload and not from the slow motion running out.
    GameController::SlowTime(0.1f, 30.0f);
    // With no frame in between, the slow motion has not begun when the reload is asked for.
    if (!pending) {
      Frames(1);
      ASSERT_NEAR(Time::FixedDeltaTime(), 0.002f, 1e-7);
    }
    first->LoadAppropriateLevel();
    // The old level is Started as well, so the wait must first see it gone.
    ASSERT_TRUE(FramesUntil([&] { return !first && Level() && Level()->CurrentState() == Halvik::Ostra::LevelState::Started; }));
    Frames(5);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_NEAR(Time::FixedDeltaTime(), 0.02f, 1e-7) << "one physics step per 0.02 s of game time";
    const auto last = nlohmann::json::parse(Events("time_scale").back());
    EXPECT_EQ(last["scale"], 1);
    EXPECT_NEAR(last["fixed_dt"].get<double>(), 0.02, 1e-6);
  }
}

TEST_F(LevelFlowTest, ProgressionRule) {
  Ostra::App::Options o;
  o.pack = WritePack(20);
  Start(o);
  Frames(1);
  LevelController* level = LevelController::Instance();
  // The pack has indices 0 to 19. An index past the end is stored as 2, not 0, and a negative one
  // as 0. A number of -1 is worked out as index + 1 from the index as given: 20 gives 21 although
  // 2 is stored, and -1 gives 0.
  struct Case {
    int index, number, storedIndex, storedNumber;
  } cases[] = {{20, 21, 2, 21}, {3, 22, 3, 22}, {-1, -1, 0, 0}, {20, -1, 2, 21}, {5, 9, 5, 9}, {0, 1, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + "," + std::to_string(c.number));
    level->SetLevelInfo(c.index, c.number);
    EXPECT_EQ(Prefs::GetInt("cli_"), c.storedIndex);
    EXPECT_EQ(Prefs::GetInt("cln_"), c.storedNumber);
    EXPECT_EQ(LevelController::CurrentLevelIndex(), c.storedIndex);
  }
  // Outside the grid the lookup gives null. The first argument is bounded by ColumnLength and the
  // second by RowLength, both exclusive.
  EXPECT_EQ(level->GetBlockAt(-1, 0), nullptr);
  EXPECT_EQ(level->GetBlockAt(level->ColumnLength(), 0), nullptr);
  EXPECT_EQ(level->GetBlockAt(0, level->RowLength()), nullptr);
  EXPECT_NE(level->GetBlockAt(0, 0), nullptr);
}

TEST_F(LevelFlowTest, AStoredIndexOutsideThePackOrAShortPackDoesNotCrash) {
  // The same fallback to index 2 holds, limited to the pack's last level: 5 levels give 2, 2
  // levels give 1 and a single level gives 0.
  struct Case {
    int packSize, storedIndex, expectedIndex;
  } cases[] = {{5, 9, 2}, {5, -4, 0}, {2, 7, 1}, {1, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.packSize) + " levels, stored " + std::to_string(c.storedIndex));
    Statics::ResetAll();
    Log::SetEcho(false);
    Prefs::Open((dir_ / "prefs.json").string());
    Prefs::SetInt("cli_", c.storedIndex);
    Ostra::App::Options o;
    o.pack = WritePack(c.packSize);
    Start(o);
    Frames(1);
    EXPECT_EQ(LevelController::CurrentLevelIndex(), c.expectedIndex);
    ASSERT_NE(LevelController::Instance(), nullptr);
    EXPECT_EQ(LevelController::Instance()->CurrentState(), Halvik::Ostra::LevelState::Started);
    // Completing the last level of a short pack stays inside it.
    LevelController::Instance()->SetLevelInfo(c.packSize, -1);
    EXPECT_LT(Prefs::GetInt("cli_"), c.packSize);
  }
}

// The real binary with a real store: completing a test level leaves the stored
// progress as it was, while its gems may still be banked.
TEST_F(LevelFlowTest, CompletingATestLevelKeepsTheStoredProgress) {
  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  std::ofstream(data / "prefs.json") << Prefs::Serialize({{"cli_", 5}, {"cln_", 6}, {"GemInAccount", 4}});
  std::ofstream(dir_ / "level.json") << R"({"format":1,"rows":["#  #  #","#  E  #","#  o* #","#  S^ #","#  #  #"]})";
  // Up onto the end, then the next button once it is live.
  std::ofstream(dir_ / "moves.txt") << "0.5 swipe Up\n3 press NextButton\n6 end\n";
  const std::string cmd = std::string(OSTRA_BIN_DIR) + "/ostra --headless --data-dir " + data.string() + " --level " +
                          (dir_ / "level.json").string() + " --script " + (dir_ / "moves.txt").string() + " --trace " +
                          (dir_ / "trace.ndjson").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string trace = ReadText(dir_ / "trace.ndjson");
  // Without the win and the banking, the unchanged progress below would prove nothing.
  ASSERT_NE(trace.find("\"state\":\"Completed\""), std::string::npos) << trace;
  ASSERT_NE(trace.find("\"ev\":\"gems_banked\""), std::string::npos) << "the next button was pressed";
  // First and last match differ only when the text occurs at least twice, once for each time the
  // level is loaded.
  EXPECT_NE(trace.find("\"test\":true"), trace.rfind("\"test\":true")) << "the reload plays the test level again";

  const std::string text = ReadText(data / "prefs.json");
  std::map<std::string, int32_t> stored;
  ASSERT_TRUE(Prefs::Parse(text, stored)) << text;
  EXPECT_EQ(stored["cli_"], 5) << text;
  EXPECT_EQ(stored["cln_"], 6) << text;
  EXPECT_EQ(stored["GemInAccount"], 5) << "the gem is banked as in any level";
  // The prefix covers both cli_ and cln_. The stored values alone would not reveal a write of the
  // same number.
  EXPECT_EQ(trace.find("\"key\":\"cl"), std::string::npos) << "no progress key written";
}

// Whatever is done in a test level, the real binary leaves the stored
// progress as it was: restarting, failing and restarting, and the debug
// options' level jumps, which replay the test level.
TEST_F(LevelFlowTest, NothingDoneInATestLevelChangesTheStoredProgress) {
  std::ofstream(dir_ / "level.json") << R"({"format":1,"rows":["#  #  #","#  E  #","#  o  #","#  S^ #","#  #  #"]})";
  // Each script line is a time in seconds and an action; the "6 end" added below leaves room for
  // the reload to be traced.
  const std::pair<const char*, const char*> cases[] = {
      {"restart", "0.5 press RestartButton\n"},
      {"fail, restart", "0.5 debug KillPlayer\n4 press FailedRestartButton\n"},
      {"next level", "0.5 debug NextLevel\n"},
      {"previous level", "0.5 debug PreviousLevel\n"},
      {"load level 3", "0.5 debug LevelNumber=3\n0.6 debug LoadLevel\n"},
      {"win, next level", "0.5 swipe Up\n1 debug NextLevel\n"},
  };
  for (const auto& [name, steps] : cases) {
    SCOPED_TRACE(name);
    const fs::path data = dir_ / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    std::ofstream(data / "prefs.json") << Prefs::Serialize({{"cli_", 5}, {"cln_", 6}});
    std::ofstream(dir_ / "moves.txt") << steps << "6 end\n";
    const std::string cmd = std::string(OSTRA_BIN_DIR) + "/ostra --headless --data-dir " + data.string() + " --level " +
                            (dir_ / "level.json").string() + " --script " + (dir_ / "moves.txt").string() +
                            " --trace " + (dir_ / "trace.ndjson").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string trace = ReadText(dir_ / "trace.ndjson");
    EXPECT_NE(trace.find("\"test\":true"), trace.rfind("\"test\":true")) << "the test level is played again\n" << trace;
    // Catches a reload that falls back to a level of the pack.
    EXPECT_EQ(trace.find("\"test\":false"), std::string::npos);
    EXPECT_EQ(trace.find("\"key\":\"cl"), std::string::npos) << "no progress key written\n" << trace;
    const std::string text = ReadText(data / "prefs.json");
    std::map<std::string, int32_t> stored;
    ASSERT_TRUE(Prefs::Parse(text, stored)) << text;
    EXPECT_EQ(stored["cli_"], 5) << text;
    EXPECT_EQ(stored["cln_"], 6) << text;
  }
}

TEST_F(LevelFlowTest, ATestLevelNeitherReadsNorChangesTheStoredProgressWhenChosen) {
  Prefs::SetInt("cli_", 3);
  // Setting cli_ above may itself be traced as prefs_set, which the loop below would take for a
  // write by the level.
  trace_.clear();
  Ostra::App::Options o;
  o.level = std::string(OSTRA_SOURCE_DIR) + "/tests/data/levels/002.json";
  Start(o);
  Frames(1);
  EXPECT_TRUE(LevelController::IsPlayingTestLevel());
  EXPECT_NE(Pos("\"test\":true"), std::string::npos);
  EXPECT_EQ(Prefs::GetInt("cli_"), 3);
  // The camera stores its follow mode on every scene; the progress keys stay untouched.
  for (const auto& line : Events("prefs_set"))
    EXPECT_EQ(line.find("\"key\":\"cl"), std::string::npos) << line;
}

}  // namespace
