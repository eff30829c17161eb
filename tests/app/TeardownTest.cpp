// A run that ends in an exception tears down like any other: its scene (and
// the physics bodies, sounds and textures its objects hold) goes while the
// worlds they live in still exist, before the process exits with status 1 and
// the exception's message. Each case runs in a child process that exits the
// way main does, so the static destructors run after the run as in the game,
// and a sanitizer report there fails the case.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/Options.h"
#include "app/Runner.h"
#include "app/Sandbox.h"
#include "engine/core/Core.h"
#include "tests/support/Scratch.h"

namespace {

namespace fs = std::filesystem;
using Ostra::App::Options;
using Ostra::App::SceneRegistration;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// The physics sandbox (crates, a jointed chain, a trigger pad), then a throw.
bool BodiesThenThrowInTheBuild(const Options&, std::string&) {
  Engine::SceneManager::Register(0, "Throws while built", [](Engine::Scene& scene) {
    Ostra::App::Sandboxes::Find("physics")->build(scene);
    throw std::runtime_error("the scene cannot be built");
  });
  return true;
}

// The game's own level scene, playing, until a frame throws half a second in.
bool LevelSceneThenThrowInAFrame(const Options& o, std::string& error) {
  if (!Ostra::App::RegisterGameScenes(o, error)) return false;
  Engine::Runtime::AddHook(Engine::Phase::Tweens, [frames = 0]() mutable {
    if (++frames == 30) throw std::runtime_error("a frame failed");
  });
  return true;
}

struct Case {
  const char* name;
  SceneRegistration scenes;
  const char* message;
};

TEST(TeardownTest, AnExceptionEndsTheRunWithStatusOneAndNoSanitizerReport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Case cases[] = {
      {"in a scene's build", BodiesThenThrowInTheBuild, "ostra: the scene cannot be built"},
      {"in a frame of the level scene", LevelSceneThenThrowInAFrame, "ostra: a frame failed"},
  };
  const fs::path dir = TestSupport::ScratchPath("ostra-teardown-test");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    Options o;
    o.headless = true;
    o.seconds = 5.0;
    o.dataDir = (dir / "data").string();
    EXPECT_EXIT(std::exit(Ostra::App::Run(o, c.scenes)), ::testing::ExitedWithCode(1),
                AllOf(HasSubstr(c.message), Not(HasSubstr("Sanitizer")), Not(HasSubstr("runtime error"))));
  }
  fs::remove_all(dir);
}

}  // namespace
