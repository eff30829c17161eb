#include "tests/engine/render/GlWindow.h"

#include <GLES3/gl3.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define OSTRA_LSAN_OFF() __lsan_disable()

#define OSTRA_LSAN_ON() __lsan_enable()
#else
#define OSTRA_LSAN_OFF()
#define OSTRA_LSAN_ON()
#endif

#include "engine/input/Input.h"
#include "engine/render/Renderer.h"

namespace TestSupport {

namespace {

pid_t g_xvfb = 0;

void StopXvfb() {
  if (g_xvfb > 0) {
    kill(g_xvfb, SIGTERM);
    waitpid(g_xvfb, nullptr, 0);
    g_xvfb = 0;
  }
}

// Starts Xvfb on a free display it picks itself and points DISPLAY at it.
bool EnsureDisplay(std::string* why) {
  const char* d = std::getenv("DISPLAY");
  if (d && *d) return true;
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "no pipe for Xvfb";
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // a crashed test takes its server along
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    *why = "cannot fork for Xvfb";
    return false;
  }
  char buf[32] = {};
  size_t n = 0;
  while (n < sizeof buf - 1) {
    const ssize_t r = read(fds[0], buf + n, sizeof buf - 1 - n);
    if (r <= 0) break;
    n += static_cast<size_t>(r);
    if (std::memchr(buf, '\n', n)) break;
  }
  close(fds[0]);
  const int display = n ? std::atoi(buf) : -1;
  if (display < 0 || n == 0) {
    waitpid(pid, nullptr, 0);
    *why = "Xvfb could not be started";
    return false;
  }
  g_xvfb = pid;
  std::atexit(StopXvfb);
  setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
  return true;
}

}  // namespace

GlWindow::~GlWindow() {
  if (platform_) {
    Engine::Renderer::ReleaseGraphics();
    platform_->Shutdown();
    OSTRA_LSAN_ON();
  }
}

bool GlWindow::Open(int width, int height, std::string* why) {
  if (!EnsureDisplay(why)) return false;
  platform_ = Engine::CreateSdlPlatform();
  Engine::PlatformConfig cfg;
  cfg.width = width;
  cfg.height = height;
  cfg.vsync = false;
  cfg.dpi = 160.0f;  // whatever the display says, so that distances in inches are the same everywhere
  // The GL driver, its shader JIT and the X libraries keep allocations for
  // the life of the process (and unload before the leak report could name
  // them), so nothing allocated while the window is open counts as a leak.
  // The same code paths run headless in the other tests, with leak checks.
  OSTRA_LSAN_OFF();
  if (!platform_->Init(cfg, why)) {
    OSTRA_LSAN_ON();
    platform_.reset();
    return false;
  }
  const glm::ivec2 size = platform_->DrawableSize();
  width_ = size.x;
  height_ = size.y;
  return true;
}

void GlWindow::Grab() {
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
}

glm::ivec4 GlWindow::Pixel(int x, int y) const {
  const unsigned char* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

std::string Str(const glm::ivec4& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
}

bool Near(const glm::ivec4& a, const glm::ivec4& b, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

}  // namespace TestSupport
