// The module's documented example (the Usage block atop engine/audio/Audio.h),
// word for word, and what it must do. The example names the sound file as
// the game does, from the project's root.
#include <filesystem>

#include "engine/audio/Audio.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class AudioUsageTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(OSTRA_SOURCE_DIR);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    EngineTest::TearDown();
  }
  std::filesystem::path previous_;
};

TEST_F(AudioUsageTest, DocumentedExample) {
  bool headless = true;
  Engine::Audio::Init(!headless);                  // headless opens no device
  Engine::Audio::LoadGroups("assets/sounds.json");  // throws AudioDataError
  Engine::Audio::Play("GemCollect", 1.0f, 1.25f);
  EXPECT_FALSE(Audio::DeviceOpen());
  EXPECT_TRUE(Audio::HasGroup("GemCollect"));
  const Audio::Stats s = Audio::GetStats();
  EXPECT_EQ(s.played, 1u);
  EXPECT_EQ(s.unknown, 0u);
  EXPECT_EQ(s.started, 0u) << "no device, no clip";
  EXPECT_THROW(Audio::LoadGroups("assets/no-such-sounds.json"), AudioDataError);
}

}  // namespace
