/*
 * Stands in for a window where there is none. Init stores the configured size and publishes it
 * through Screen, and DrawableSize reports that size from then on. Events, presenting and sleeping
 * do nothing, so a frame loop passes through without waiting.
 */
#include "engine/platform/Platform.h"

#include "engine/input/Input.h"

namespace Engine {

namespace {

// No window and no clock: the runner advances time itself, 1/60 s a frame.
class HeadlessPlatform final : public Platform {
 public:
  bool Init(const PlatformConfig& config, std::string*) override {
    size_ = {config.width, config.height};
    // With no density configured the screen gets 420 dpi.
    Screen::Set(config.width, config.height, config.dpi.value_or(420.0f));
    return true;
  }
  void PollEvents(PlatformEvents&) override {}
  void Present() override {}
  bool SaveScreenshot(const std::string&, std::string* error) override {
    if (error) *error = "there is no window to take a screenshot of when running headless";
    return false;
  }
  // Two calls always differ by zero, so a frame's length cannot be measured here.
  double Now() override { return 0.0; }
  void Sleep(double) override {}
  bool HasWindow() const override { return false; }
  glm::ivec2 DrawableSize() const override { return size_; }
  void* NativeWindow() const override { return nullptr; }
  void* NativeContext() const override { return nullptr; }
  void SetEventObserver(std::function<bool(const void*)>) override {}
  void Shutdown() override {}

 private:
  glm::ivec2 size_{1080, 1920};
};

}  // namespace

std::unique_ptr<Platform> CreateHeadlessPlatform() { return std::make_unique<HeadlessPlatform>(); }

}  // namespace Engine
