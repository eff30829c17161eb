#include <SDL.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/Platform.h"

namespace Engine {

namespace {
std::optional<RuntimePlatform>& Override() {
  static std::optional<RuntimePlatform> o;
  return o;
}
}  // namespace

RuntimePlatform Device::Platform() {
  if (Override()) return *Override();
#if defined(__ANDROID__)
  return RuntimePlatform::Android;
#elif defined(_WIN32)
  return RuntimePlatform::WindowsPlayer;
#elif defined(__APPLE__)
  return RuntimePlatform::OSXPlayer;
#else
  return RuntimePlatform::LinuxPlayer;
#endif
}

void Device::OverridePlatform(std::optional<RuntimePlatform> p) { Override() = p; }

std::string Device::Model() {
  struct utsname u {};
  if (uname(&u) == 0) return std::string(u.machine);
  return "unknown";
}

std::string Device::OperatingSystem() {
  struct utsname u {};
  if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
  return SDL_GetPlatform();
}

std::string Device::UserDataFolder() {
  std::string dir;
  if (char* p = SDL_GetPrefPath("Halvik", "Ostra")) {
    dir = p;
    SDL_free(p);
  } else {
    const char* home = std::getenv("HOME");
    dir = std::string(home ? home : ".") + "/.local/share/Halvik/Ostra/";
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

void Device::Reset() { Override().reset(); }

}  // namespace Engine
