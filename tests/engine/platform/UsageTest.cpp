// The module's documented example (the Usage block atop
// engine/platform/Platform.h), word for word, and what it must do.
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class PlatformUsageTest : public TestSupport::EngineTest {};

TEST_F(PlatformUsageTest, DocumentedExample) {
  std::unique_ptr<Platform> platform = CreateHeadlessPlatform();
  std::string error;
  PlatformConfig config;
  config.width = 540;
  config.height = 960;
  bool opened = platform->Init(config, &error);  // sets the Screen
  PlatformEvents events;
  platform->PollEvents(events);                  // feeds Input, reports quit
  Runtime::Frame(1.0 / 60.0);
  platform->Present();
  platform->Shutdown();
  EXPECT_TRUE(opened) << error;
  EXPECT_EQ(Screen::Width(), 540);
  EXPECT_EQ(Screen::Height(), 960);
  EXPECT_EQ(Screen::Dpi(), 420.0f) << "headless, with no density given";
  EXPECT_FALSE(events.quit);
  EXPECT_FALSE(platform->HasWindow());
  EXPECT_EQ(platform->DrawableSize(), glm::ivec2(540, 960));
}

}  // namespace
