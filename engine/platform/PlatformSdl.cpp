/*
 * Runs the engine in an SDL window with an OpenGL ES 3.0 context. Init brings up SDL, the window
 * and the context in that order, and Shutdown takes them down in reverse. PollEvents drains SDL's
 * queue, offers each event to the observer first, and turns what is left into key and pointer
 * feeds for Input. UpdateScreen keeps Screen and the window-to-pixel scale in step with the
 * window, at start and whenever its size changes, and the pointer conversions rely on that scale.
 */
#include <SDL.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PngWriter.h"

namespace Engine {

#ifdef __EMSCRIPTEN__
void BrowserFrameShown();  // Browser.cpp: tells the page
#endif

namespace {

// Scancodes name physical key positions, so W, A, S and D stay in the same place on other keyboard
// layouts. A key outside the table becomes Key::None and is still fed to Input.
Key MapKey(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_W: return Key::W;
    case SDL_SCANCODE_A: return Key::A;
    case SDL_SCANCODE_S: return Key::S;
    case SDL_SCANCODE_D: return Key::D;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_F1: return Key::F1;
    case SDL_SCANCODE_GRAVE: return Key::BackQuote;
    default: return Key::None;
  }
}

// The mouse is pointer 0 and fingers count up from 1, so a finger cannot take over the mouse's id.
constexpr int kMousePointer = 0;
constexpr int kFirstFinger = 1;

class SdlPlatform final : public Platform {
 public:
  // Shutdown resets what it frees, so an explicit call before destruction leaves nothing to do
  // here.
  ~SdlPlatform() override { Shutdown(); }

  // A step that fails returns false and leaves what was already made in the members; Shutdown
  // releases it, at the latest from the destructor.
  bool Init(const PlatformConfig& config, std::string* error) override {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // a finger is a finger, not also a mouse
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // Straight to EGL on X11: otherwise SDL first makes a GLX context only to
    // read its extensions, and Mesa's software driver keeps a second screen
    // (its threads and caches) for it for the rest of the run.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
      if (error) *error = std::string("SDL could not start: ") + SDL_GetError();
      return false;
    }
    sdlUp_ = true;
    // The GL attributes must be set before the window is created, because SDL picks the window's
    // pixel format from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                               config.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      if (error) *error = std::string("could not open a window: ") + SDL_GetError();
      return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      if (error) *error = std::string("could not create an OpenGL ES 3.0 context: ") + SDL_GetError();
      return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // The swap interval applies to the current context, so this has to follow SDL_GL_MakeCurrent.
    SDL_GL_SetSwapInterval(config.vsync ? 1 : 0);
    start_ = SDL_GetPerformanceCounter();
    // Must be set before UpdateScreen, which prefers this density to the display's.
    dpi_ = config.dpi;
    UpdateScreen();
    return true;
  }

  // ev.quit is set here but not cleared, so the caller has to pass it in as false; ev.backgrounded
  // is written afresh by each call.
  void PollEvents(PlatformEvents& ev) override {
    // A page hidden and shown again between two polls (a browser runs no
    // frames while hidden) still counts as a stay in the background, so time
    // resumes without a jump.
    bool wentBackground = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // An observer that returns true consumes the event: neither Input nor the quit, background
      // and resize handling below sees it.
      if (observer_ && observer_(&e)) continue;
      switch (e.type) {
        case SDL_QUIT: ev.quit = true; break;
        case SDL_APP_WILLENTERBACKGROUND:
        // background_ lasts across polls, wentBackground for this one. Hidden then shown within a
        // single poll leaves background_ false and wentBackground true, so the poll still reports
        // a stay in the background.
        case SDL_APP_DIDENTERBACKGROUND: background_ = wentBackground = true; break;
        case SDL_APP_DIDENTERFOREGROUND: background_ = false; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
            background_ = wentBackground = true;
          else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
            background_ = false;
          else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            UpdateScreen();
          break;
        case SDL_KEYDOWN:
#ifndef __EMSCRIPTEN__
          if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) ev.quit = true;  // a page is left, never quit
#endif
          // Auto-repeat is dropped, so a held key feeds one press until it is released.
          if (!e.key.repeat) Input::FeedKey(MapKey(e.key.keysym.scancode), true);
          break;
        case SDL_KEYUP: Input::FeedKey(MapKey(e.key.keysym.scancode), false); break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
            mouseDown_ = true;
            Input::FeedPointerDown(kMousePointer, ToPixels(e.button.x, e.button.y));
          }
          break;
        case SDL_MOUSEMOTION:
          // Movement counts while the left button is held; plain hovering does not reach Input.
          if (e.motion.which != SDL_TOUCH_MOUSEID && mouseDown_)
            Input::FeedPointerMove(kMousePointer, ToPixels(e.motion.x, e.motion.y));
          break;
        case SDL_MOUSEBUTTONUP:
          // A release whose press was not seen here, for instance because the observer took it, is
          // dropped, so ups stay paired with downs.
          if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
            mouseDown_ = false;
            Input::FeedPointerUp(kMousePointer, ToPixels(e.button.x, e.button.y));
          }
          break;
        case SDL_FINGERDOWN: Input::FeedPointerDown(FingerId(e.tfinger.fingerId), FingerPixels(e.tfinger)); break;
        case SDL_FINGERMOTION: Input::FeedPointerMove(FingerId(e.tfinger.fingerId), FingerPixels(e.tfinger)); break;
        case SDL_FINGERUP:
          // The up must be fed before the slot is freed: after ReleaseFinger, FingerId would treat
          // the id as a new finger and occupy a slot again.
          Input::FeedPointerUp(FingerId(e.tfinger.fingerId), FingerPixels(e.tfinger));
          ReleaseFinger(e.tfinger.fingerId);
          break;
        default: break;
      }
    }
    ev.backgrounded = background_ || wentBackground;
  }

  void Present() override {
    SDL_GL_SwapWindow(window_);
#ifdef __EMSCRIPTEN__
    BrowserFrameShown();
#endif
  }

  bool SaveScreenshot(const std::string& path, std::string* error) override {
    // The frame has to be read before Present, since a buffer swap leaves the back buffer's
    // contents undefined.
    const glm::ivec2 size = DrawableSize();
    std::vector<unsigned char> pixels(static_cast<size_t>(size.x) * size.y * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL returns the bottom row first, which is why WritePng is told to flip the rows.
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return WritePng(path, size.x, size.y, pixels, true, error);
  }

  double Now() override {
    // The subtraction is done on integers before the conversion, so a large counter value costs no
    // precision.
    return static_cast<double>(SDL_GetPerformanceCounter() - start_) / static_cast<double>(SDL_GetPerformanceFrequency());
  }
  void Sleep(double seconds) override {
    // Rounded down to whole milliseconds: 0.0167 s waits 16 ms. The test also keeps a negative
    // time from turning into a huge unsigned delay.
    if (seconds > 0) SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
  }
  bool HasWindow() const override { return window_ != nullptr; }
  glm::ivec2 DrawableSize() const override {
    int w = 0, h = 0;
    // Without a window the size stays 0 x 0.
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
  }
  void* NativeWindow() const override { return window_; }
  void* NativeContext() const override { return context_; }
  void SetEventObserver(std::function<bool(const void*)> o) override { observer_ = std::move(o); }

  void Shutdown() override {
    // The context goes before the window it was made for. Clearing the handles and sdlUp_ makes a
    // second call do nothing.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    if (sdlUp_) SDL_Quit();
    sdlUp_ = false;
  }

 private:
  void UpdateScreen() {
    const glm::ivec2 d = DrawableSize();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Drawable pixels per window unit: a window 800 units wide with a 1600 pixel drawable gives 2.
    // A width of zero falls back to 1 instead of dividing by it.
    scale_ = ww > 0 ? static_cast<float>(d.x) / static_cast<float>(ww) : 1.0f;
    // A density given on the command line is in drawable pixels already.
    if (dpi_) {
      Screen::Set(d.x, d.y, *dpi_);
      return;
    }
    float ddpi = 0, hdpi = 0, vdpi = 0;
    const int display = SDL_GetWindowDisplayIndex(window_);
    // 0 means the display does not say; readers choose a fallback.
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) != 0) ddpi = 0.0f;
    // The display's density is taken per window unit, so it grows with the scale: 96 at scale 2
    // becomes 192.
    Screen::Set(d.x, d.y, ddpi * scale_);
  }
  // SDL's y runs down from the top; ours runs up from the bottom.
  glm::vec2 ToPixels(int x, int y) const {
    // Mouse events come in window units. At scale 2 with a drawable 1200 high, y = 100 becomes
    // 1200 - 200 = 1000.
    const glm::ivec2 d = DrawableSize();
    return {static_cast<float>(x) * scale_, static_cast<float>(d.y) - static_cast<float>(y) * scale_};
  }
  glm::vec2 FingerPixels(const SDL_TouchFingerEvent& f) const {
    // SDL gives finger positions as fractions of the window, so they scale by the drawable size
    // and not by scale_: f.y = 0.25 in a drawable 1200 high becomes 900.
    const glm::ivec2 d = DrawableSize();
    return {f.x * static_cast<float>(d.x), (1.0f - f.y) * static_cast<float>(d.y)};
  }
  // Turns SDL's arbitrary finger ids into small pointer numbers that stay fixed while a finger is
  // down. A known id keeps its slot, a new one takes the first free slot, and the list grows when
  // none is free. With fingers 1 and 2 down, lifting the first lets the next new finger be 1 while
  // the other stays 2.
  int FingerId(SDL_FingerID id) {
    for (size_t i = 0; i < fingers_.size(); ++i)
      if (fingers_[i] == id) return kFirstFinger + static_cast<int>(i);
    for (size_t i = 0; i < fingers_.size(); ++i)
      if (fingers_[i] == kNoFinger) {
        fingers_[i] = id;
        return kFirstFinger + static_cast<int>(i);
      }
    fingers_.push_back(id);
    return kFirstFinger + static_cast<int>(fingers_.size() - 1);
  }
  // The slot is marked free and not erased, because erasing would shift the later fingers and
  // change their pointer numbers mid-touch.
  void ReleaseFinger(SDL_FingerID id) {
    for (auto& f : fingers_)
      if (f == id) f = kNoFinger;
  }

  // Marks a free slot in fingers_.
  static constexpr SDL_FingerID kNoFinger = -1;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool sdlUp_ = false;
  bool mouseDown_ = false;
  bool background_ = false;
  float scale_ = 1.0f;
  // Holds a value when the configuration names a density; otherwise UpdateScreen asks the display.
  std::optional<float> dpi_;
  Uint64 start_ = 0;
  // The index of a finger's slot plus kFirstFinger is its pointer number.
  std::vector<SDL_FingerID> fingers_;
  std::function<bool(const void*)> observer_;
};

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform() { return std::make_unique<SdlPlatform>(); }

}  // namespace Engine
