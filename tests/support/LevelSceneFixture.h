#pragma once
// The real level scene in-process, for the gems and the screens: a private
// store (in a folder of the test and its process, so suites run from several
// build trees at once keep apart), the trace collected in memory, helpers to
// play and to wait.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "engine/audio/Audio.h"
#include "engine/ui/UI.h"
#include "game/characters/PlayerController.h"
#include "game/flow/LevelController.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/Scratch.h"

namespace TestSupport {

class LevelSceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = ScratchPath("ostra-scene");
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Engine::Screen::Set(1080, 1920, 420.0f);
    Engine::Prefs::Open((dir_ / "prefs.json").string());
    Engine::Audio::Init(false);
    Engine::Trace::CaptureTo(&trace_);
  }
  void TearDown() override {
    EngineTest::TearDown();
    Engine::Audio::Shutdown();
    std::filesystem::remove_all(dir_);
  }

  // A fresh process state in the same test, with the same store file.
  void Fresh() {
    Engine::Statics::ResetAll();
    Engine::Log::SetEcho(false);
    Engine::Screen::Set(1080, 1920, 420.0f);
    Engine::Prefs::Open((dir_ / "prefs.json").string());
    trace_.clear();
    Engine::Trace::CaptureTo(&trace_);
  }

  // Builds the level scene; with rows, that grid is played as the test level.
  void Start(const std::vector<std::string>& rows = {}) {
    Ostra::App::Options o;
    if (!rows.empty()) {
      o.level = (dir_ / "level.json").string();
      std::ofstream(o.level) << nlohmann::json{{"format", 1}, {"rows", rows}}.dump();
    }
    std::string error;
    ASSERT_TRUE(Ostra::App::RegisterGameScenes(o, error)) << error;
    Engine::SceneManager::LoadScene(0);
    Engine::SceneManager::ActivatePending();
    Frames(1);
  }

  static Halvik::Ostra::LevelController* Level() { return Halvik::Ostra::LevelController::Instance(); }
  // A swipe once the player may take one (after its 0.1 s cooldown).
  static void Move(Halvik::Ostra::Direction d) {
    Frames(8);
    Halvik::Ostra::PlayerController::Instance()->Move(d);
  }
  static void Kill() {
    auto* p = Halvik::Ostra::PlayerController::Instance();
    p->PlayerGotKilled(p->GetTransform().Position() + glm::vec3(0, 0.4f, 0.5f), {0, 0, -1}, 100);
  }
  // Runs frames until done() holds; false after limit frames.
  static bool FramesUntil(const std::function<bool()>& done, int limit = 900) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  bool UntilState(Halvik::Ostra::LevelState s) {
    return FramesUntil([s] { return Level() && Level()->CurrentState() == s; });
  }
  // A scripted press, as the headless runner makes it.
  static bool Press(const char* button) { return Engine::EventSystem::ClickButton(button); }
  template <class T>
  static T* Find(const char* objectName) {
    Engine::GameObject* o = Engine::SceneManager::Find(objectName);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // The trace lines of one event, parsed, in order.
  std::vector<nlohmann::json> TraceOf(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    std::istringstream in(trace_);
    for (std::string line; std::getline(in, line);)
      if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  // The real time of the first line of ev whose field key equals value; -1 if none.
  double RtOf(const std::string& ev, const std::string& key, const nlohmann::json& value) const {
    for (const auto& l : TraceOf(ev))
      if (l.contains(key) && l[key] == value) return l["rt"].get<double>();
    return -1;
  }

  std::filesystem::path dir_;
  std::string trace_;
};

}  // namespace TestSupport
