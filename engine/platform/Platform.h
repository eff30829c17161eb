#pragma once
// Everything a platform must provide, in one place. Two backends implement it:
// PlatformSdl.cpp (a window with an OpenGL ES 3.0 context, SDL2 input; desktop,
// the browser's canvas, Android next) and PlatformHeadless.cpp (no window, no
// clock of its own). What only a browser has (its frame loop, its storage, its
// vibrator) is in Browser.cpp; FrameLoop.cpp is the rest of the world's.
//
// Usage:
//   std::unique_ptr<Platform> platform = CreateHeadlessPlatform();
//   std::string error;
//   PlatformConfig config;
//   config.width = 540;
//   config.height = 960;
//   bool opened = platform->Init(config, &error);  // sets the Screen
//   PlatformEvents events;
//   platform->PollEvents(events);                  // feeds Input, reports quit
//   Runtime::Frame(1.0 / 60.0);
//   platform->Present();
//   platform->Shutdown();
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace Engine {

struct PlatformConfig {
  std::string title = "Ostra";
  int width = 540;   // window size in pixels
  int height = 960;
  // The density to report instead of the display's own; headless, where
  // there is no display, 420 when not given.
  std::optional<float> dpi;
  bool vsync = true;
};

struct PlatformEvents {
  bool quit = false;          // window closed or Escape (a page is never quit by a key)
  bool backgrounded = false;  // minimised or sent to the background, now or at any point since the last poll
};

class Platform {
 public:
  virtual ~Platform() = default;
  // Opens the window and its drawing context; false with a reason on failure.
  virtual bool Init(const PlatformConfig& config, std::string* error) = 0;
  // Feeds pending window and input events into Input and Screen.
  virtual void PollEvents(PlatformEvents& events) = 0;
  // Shows the frame just drawn.
  virtual void Present() = 0;
  // Saves the frame just drawn (before Present) as a PNG.
  virtual bool SaveScreenshot(const std::string& path, std::string* error) = 0;
  // Monotonic seconds.
  virtual double Now() = 0;
  virtual void Sleep(double seconds) = 0;
  virtual bool HasWindow() const = 0;
  virtual glm::ivec2 DrawableSize() const = 0;
  // The native window and context (SDL_Window*, SDL_GLContext) for modules
  // that talk to the window system themselves, such as the debug panel.
  virtual void* NativeWindow() const = 0;
  virtual void* NativeContext() const = 0;
  // Raw native events (SDL_Event*) go to this observer first; returning true
  // consumes the event.
  virtual void SetEventObserver(std::function<bool(const void*)> observer) = 0;
  virtual void Shutdown() = 0;
};

std::unique_ptr<Platform> CreateSdlPlatform();
std::unique_ptr<Platform> CreateHeadlessPlatform();

// Drives the frames of a run in a window. `frame` runs one frame and returns
// how long to wait before the next (seconds), or nothing once the run is
// over; `done` runs once after the last frame. On a desktop both run here, the
// waits are slept, and RunFrames returns after `done`. In a browser nothing
// may block the page: `frame` is called from the browser's animation-frame
// callback, which paces the frames itself, so RunFrames returns at once and
// `done` runs later. Whatever the two share must outlive the call.
void RunFrames(Platform& platform, std::function<std::optional<double>()> frame, std::function<void()> done);

// The device's own vibrator, where the platform reaches one without the Java
// bridge (a browser's Vibration API). The pattern is Android's: off and on
// durations in milliseconds, starting with an off one. False when there is
// no such vibrator.
bool VibrateDevice(const std::vector<int64_t>& pattern);

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer, WebGLPlayer };

// Facts about the device the game runs on.
class Device {
 public:
  static RuntimePlatform Platform();
  // Tests run the phone paths on a desktop by overriding the answer.
  static void OverridePlatform(std::optional<RuntimePlatform> p);
  static std::string Model();
  static std::string OperatingSystem();
  // The per-user folder for the store and logs (created if missing); empty
  // when the platform names none (no home folder).
  static std::string UserDataFolder();
  static void Reset();
};

}  // namespace Engine
