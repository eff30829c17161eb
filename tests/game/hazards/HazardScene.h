#pragma once
// Hazard tests play small boards in the real level scene, in-process: the
// level file is written to a temporary folder and played as the test level;
// swipes go straight to the player; the trace is read back as JSON.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "engine/audio/Audio.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelController.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Scratch.h"

namespace TestSupport {

class HazardScene : public EngineTest {
 protected:
  using Json = nlohmann::json;

  void SetUp() override {
    EngineTest::SetUp();
    dir_ = TestSupport::ScratchPath("ostra-hazard");
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Engine::Prefs::Open((dir_ / "prefs.json").string());
    Engine::Audio::Init(false);
    trace_.clear();
    Engine::Trace::CaptureTo(&trace_);
  }
  void TearDown() override {
    EngineTest::TearDown();
    Engine::Audio::Shutdown();
    std::filesystem::remove_all(dir_);
  }

  // Plays the board as the test level and runs its first frames: the level is
  // Started by the first, and the player takes swipes from 0.1 s on.
  void Play(const std::vector<std::string>& rows, const Json& templates = Json::object(), const Json& legend = Json::object()) {
    Json doc = {{"format", 1}, {"name", "fixture"}, {"rows", rows}};
    if (!templates.empty()) doc["templates"] = templates;
    if (!legend.empty()) doc["legend"] = legend;
    const auto file = dir_ / "level.json";
    std::ofstream(file) << doc.dump(2);
    Ostra::App::Options o;
    o.level = file.string();
    std::string error;
    ASSERT_TRUE(Ostra::App::RegisterGameScenes(o, error)) << error;
    Engine::SceneManager::LoadScene(0);
    Engine::SceneManager::ActivatePending();
    Frames(1);
    ASSERT_NE(Level(), nullptr);
    ASSERT_EQ(Level()->CurrentState(), Halvik::Ostra::LevelState::Started) << trace_;
    Frames(6);
  }

  static Halvik::Ostra::LevelController* Level() { return Halvik::Ostra::LevelController::Instance(); }
  static Halvik::Ostra::PlayerController* Player() { return Halvik::Ostra::PlayerController::Instance(); }
  template <class T>
  static T* BlockAt(int c, int r) {
    return dynamic_cast<T*>(Level()->GetBlockAt(c, r));
  }
  static glm::vec3 CellPos(int c, int r) { return Level()->GetBlockAt(c, r)->GetTransform().Position(); }

  static void Swipe(Halvik::Ostra::Direction d) { Player()->Move(d); }
  // Runs frames until done() holds; false when it did not within the limit.
  static bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  // Lets the player finish its move and its cooldown.
  static void Settle() {
    RunUntil([] { return !Player()->IsMoving(); });
    Frames(8);
  }

  std::vector<Json> Events(const std::string& ev) const {
    std::vector<Json> out;
    std::istringstream in(trace_);
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      Json j = Json::parse(line);
      if (j.value("ev", "") == ev) out.push_back(std::move(j));
    }
    return out;
  }
  size_t Sounds(const std::string& name) const {
    size_t n = 0;
    for (const auto& s : Events("sound")) n += s["name"] == name;
    return n;
  }
  // Expects one player_killed line with these values.
  void ExpectKilled(const glm::vec3& pos, const glm::vec3& dir, int force) const {
    const auto kills = Events("player_killed");
    ASSERT_EQ(kills.size(), 1u) << trace_;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(kills[0]["pos"][i].get<float>(), pos[i], 1e-4) << kills[0].dump();
      EXPECT_NEAR(kills[0]["dir"][i].get<float>(), dir[i], 1e-4) << kills[0].dump();
    }
    EXPECT_EQ(kills[0]["force"], force);
  }

  std::filesystem::path dir_;
  std::string trace_;
};

}  // namespace TestSupport
