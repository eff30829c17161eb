#include <SDL.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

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
#elif defined(__EMSCRIPTEN__)
  return RuntimePlatform::WebGLPlayer;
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

#if defined(__linux__) && !defined(__ANDROID__)
namespace {
bool Absolute(const char* p) { return p && p[0] == '/'; }
}  // namespace

// The XDG base directory rule: $XDG_DATA_HOME when it is an absolute path,
// $HOME/.local/share otherwise (an empty or relative value is ignored, as
// the rule says). Folders made on the way are private to the user.
std::string Device::UserDataFolder() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); Absolute(xdg)) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!Absolute(home)) {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    if (!Absolute(home)) return "";
    base = std::string(home) + "/.local/share";
  }
  const std::filesystem::path dir = std::filesystem::path(base) / "Halvik" / "Ostra";
  std::filesystem::path made;
  for (const auto& part : dir) {
    made /= part;
    ::mkdir(made.c_str(), 0700);  // fails harmlessly for folders that exist
  }
  return dir.string() + "/";
}
#else
std::string Device::UserDataFolder() {
  std::string dir;
  if (char* p = SDL_GetPrefPath("Halvik", "Ostra")) {
    dir = p;
    SDL_free(p);
  }
  return dir;
}
#endif

void Device::Reset() { Override().reset(); }

}  // namespace Engine
