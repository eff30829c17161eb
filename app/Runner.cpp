#include "app/Runner.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/Autoplay.h"
#include "app/Sandbox.h"
#include "app/ScriptPlayer.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"

namespace Ostra::App {

namespace {

constexpr double kHeadlessStep = 1.0 / 60.0;
Engine::Platform* running_ = nullptr;

// --stats: the frame figures the benchmark script reads from standard error.
// "stats first_frame" is written (and flushed) as soon as the first frame has
// been drawn, so a reader can time start-up; the summary follows at exit.
struct FrameStats {
  bool on = false;
  bool firstShown = false;
  long frames = 0;
  long drawCallsTotal = 0, shadowTotal = 0, overlayTotal = 0;
  int drawCallsMax = 0;
  // Windowed: how long each frame's work took (update, draw and present,
  // not the wait for the next), in tenths of a millisecond up to 250 ms.
  std::array<long, 2501> frameTenths{};
  long timedFrames = 0;
  double frameSecondsTotal = 0;

  void FrameTook(double seconds) {
    if (!on) return;
    ++frameTenths[static_cast<size_t>(std::clamp(seconds * 1e4, 0.0, 2500.0))];
    ++timedFrames;
    frameSecondsTotal += seconds;
  }
  double MedianFrameMs() const {
    long seen = 0;
    for (size_t i = 0; i < frameTenths.size(); ++i)
      if ((seen += frameTenths[i]) * 2 >= timedFrames && timedFrames > 0) return (static_cast<double>(i) + 0.5) / 10.0;
    return 0.0;
  }

  void FrameDone() {
    if (!on) return;
    const Engine::RenderStats& last = Engine::Renderer::LastFrame();
    const int calls = last.drawCalls;
    ++frames;
    drawCallsTotal += calls;
    shadowTotal += last.shadowDrawCalls;
    overlayTotal += last.overlayDrawCalls;
    drawCallsMax = std::max(drawCallsMax, calls);
    if (!firstShown) {
      firstShown = true;
      std::fprintf(stderr, "stats first_frame draw_calls=%d\n", calls);
      std::fflush(stderr);
    }
  }
  void Summary() const {
    if (!on) return;
    const auto mean = [this](long total) { return frames ? static_cast<double>(total) / static_cast<double>(frames) : 0.0; };
    std::fprintf(stderr,
                 "stats frames=%ld draw_calls_max=%d draw_calls_mean=%.2f shadow_mean=%.2f overlay_mean=%.2f "
                 "frame_ms_median=%.2f frame_ms_mean=%.2f\n",
                 frames, drawCallsMax, mean(drawCallsTotal), mean(shadowTotal), mean(overlayTotal), MedianFrameMs(),
                 timedFrames ? frameSecondsTotal * 1e3 / static_cast<double>(timedFrames) : 0.0);
    std::fflush(stderr);
  }
};

// The shadow map's side: about one texel per pixel of the screen's longer
// side, as a power of two from 1024 to 2048. The light's box holds the board,
// which fills most of the screen, so more texels than pixels sharpen nothing;
// and a software renderer (Mesa's llvmpipe) keeps the map in the process's
// memory and fills every texel of it each frame: 16 MB at 2048, 4 MB at 1024.
int ShadowMapSizeFor(glm::ivec2 drawable) {
  const int side = std::max(drawable.x, drawable.y);
  return std::clamp(static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(side, 1)))), 1024, 2048);
}

int Fail(int status, const std::string& message) {
  std::cerr << "ostra: " << message << "\n";
  return status;
}

// Why a file cannot be written at `path`, tried before the run changes
// anything (the store among it): the file is opened for writing, and removed
// again when it did not exist, so a missing folder or a read-only disk shows
// now and not after the run. Empty when it can.
std::string CannotWrite(const std::string& path) {
  const bool existed = ::access(path.c_str(), F_OK) == 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  if (!existed) ::unlink(path.c_str());
  return {};
}

// Autoplay without --data-dir plays on a store of its own, removed at exit, so
// it never changes the player's progress.
struct ScratchFolder {
  std::string path;
  bool Make() {
    std::string name = (std::filesystem::temp_directory_path() / "ostra-autoplay-XXXXXX").string();
    if (!::mkdtemp(name.data())) return false;
    path = name;
    return true;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

bool RegisterScenes(const Options& o, std::string& error) {
  if (o.sandbox.empty()) return RegisterGameScenes(o, error);
  const SandboxInfo* sb = Sandboxes::Find(o.sandbox);
  if (!sb) {
    error = "unknown sandbox \"" + o.sandbox + "\"; there are:";
    for (auto& n : Sandboxes::Names()) error += " " + n;
    return false;
  }
  Engine::SceneManager::Register(0, "Sandbox " + sb->name, sb->build);
  return true;
}

// What a run has started, ended in one order on every way out of it (a normal
// end, a refused run, an exception): the scenes and every registered static
// first, while the physics world, the audio device and the window their
// objects use still exist, then audio, the platform and the trace. Nothing of
// the run is left for the static destructors after main.
class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() { End(); }

  // The platform is the session's from its successful Init on.
  void Own(std::unique_ptr<Engine::Platform> platform) {
    platform_ = std::move(platform);
    running_ = platform_.get();
  }
  Engine::Platform& Platform() { return *platform_; }

  void End() {
    if (ended_) return;
    ended_ = true;
    Engine::Statics::ResetAll();
    Engine::Audio::Shutdown();
    running_ = nullptr;
    if (platform_) platform_->Shutdown();
    platform_.reset();
    Engine::Trace::Close();
  }

 private:
  std::unique_ptr<Engine::Platform> platform_;
  bool ended_ = false;
};

// What both frame loops drive besides the engine.
struct Drive {
  ScriptPlayer& script;
  Autoplay* autoplay;  // null without --autoplay
  double limit;        // seconds of real time; below 0, none
  FrameStats& stats;
};

// Headless: every frame advances exactly kHeadlessStep of real time, as fast
// as the machine allows, until the limit, the script's end or a quit.
void RunHeadless(Drive& d) {
  using namespace Engine;
  for (long frame = 0;; ++frame) {
    const double now = static_cast<double>(frame) * kHeadlessStep;
    if (d.limit >= 0 && now >= d.limit - 1e-9) break;
    d.script.Apply(now, kHeadlessStep);
    if (d.script.EndReached()) break;
    if (d.autoplay) d.autoplay->Apply(now);
    Runtime::Frame(frame == 0 ? 0.0 : kHeadlessStep);
    d.stats.FrameDone();
    if (Runtime::QuitRequested()) break;
  }
}

// In a window: frames follow the clock (at most 0.25 s a frame; time stands
// still in the background) at the target frame rate, until the window
// closes, the limit, the script's end or a quit. One Step is one frame; it
// says how long to wait before the next, or nothing once the run is over.
class WindowedLoop {
 public:
  WindowedLoop(Engine::Platform& platform, Drive& drive) : platform_(platform), d_(drive) {}

  std::optional<double> Step() {
    using namespace Engine;
    if (resync_) {
      // Back from the background: the time away does not count.
      last_ = platform_.Now();
      resync_ = false;
    }
    PlatformEvents ev;
    platform_.PollEvents(ev);
    if (ev.quit) return std::nullopt;
    if (ev.backgrounded) {
      // Time stands still in the background and resumes without a jump.
      resync_ = true;
      return 0.05;
    }
    const double now = platform_.Now();
    double dt = first_ ? 0.0 : std::min(now - last_, 0.25);
    last_ = now;
    first_ = false;
    const double rt = Time::RealtimeSinceStartup() + dt;
    if (d_.limit >= 0 && rt >= d_.limit) return std::nullopt;
    d_.script.Apply(rt, dt);
    if (d_.script.EndReached()) return std::nullopt;
    if (d_.autoplay) d_.autoplay->Apply(rt);
    Runtime::Frame(dt);
    if (Runtime::QuitRequested()) return std::nullopt;
    platform_.Present();
    d_.stats.FrameTook(platform_.Now() - now);
    d_.stats.FrameDone();
    const int fps = Time::TargetFrameRate();
    if (fps > 0) {
      const double spare = 1.0 / fps - (platform_.Now() - now);
      if (spare > 0.002) return spare - 0.001;
    }
    return 0.0;
  }

 private:
  Engine::Platform& platform_;
  Drive& d_;
  double last_ = 0.0;
  bool first_ = true;
  bool resync_ = true;  // the clock is read afresh before the first frame
};

}  // namespace

Engine::Platform* RunningPlatform() { return running_; }

namespace {

// What a run holds from its start to its end. On a desktop that is the span
// of Run; in a browser the frames run after Run has returned, so this lives
// as long as the frame loop holds on to it.
struct RunState {
  struct Parts {
    ScratchFolder scratch;
    std::unique_ptr<Autoplay> autoplay;
    std::optional<ScriptPlayer> script;
    FrameStats stats;
    std::optional<Drive> drive;
    std::optional<WindowedLoop> loop;
  };
  Options options;
  Session session;  // ended after the parts, which use what it started
  std::unique_ptr<Parts> parts = std::make_unique<Parts>();

  void Close() {
    parts.reset();
    session.End();
  }
  ~RunState() { Close(); }
};

constexpr int kStillRunning = -1;

// Runs one stage of the run; an exception ends the run like any other way out
// of it, and its message is printed.
template <class Stage>
int Guarded(RunState& run, Stage&& stage) {
  try {
    return stage();
  } catch (const std::exception& e) {
    run.Close();
    return Fail(1, e.what());
  } catch (...) {
    run.Close();
    return Fail(1, "an unknown exception");
  }
}

// The run from its options to its first frame: kStillRunning when the frames
// can start, otherwise the exit status.
int Prepare(const SceneRegistration& registerScenes, RunState& run) {
  using namespace Engine;
  const Options& o = run.options;
  RunState::Parts& parts = *run.parts;
  Session& session = run.session;
  Random::InitState(o.seed ? *o.seed : (o.headless ? 0ull : static_cast<unsigned long long>(
                                                                   std::chrono::steady_clock::now().time_since_epoch().count())));

  std::vector<ScriptStep> steps;
  if (!o.script.empty()) {
    try {
      steps = LoadScript(o.script);
    } catch (const ScriptError& e) {
      return Fail(2, e.message);
    }
  }

  // Every output is checked before the store is opened, so a run refused for
  // its outputs leaves the stored progress as it was, and whatever the run
  // writes to the store is traced. The store opens once the data files are
  // read, below.
  if (!o.screenshot.empty())
    if (const std::string why = CannotWrite(o.screenshot); !why.empty())
      return Fail(2, "cannot write the screenshot to " + o.screenshot + ": " + why);
  if (!o.trace.empty() && !Trace::OpenFile(o.trace)) return Fail(2, "cannot write the trace to " + o.trace);

  if (o.autoplay) parts.autoplay = std::make_unique<Autoplay>(o.autoplayLevels, o.autoplayRandom, o.seed.value_or(0));

  std::unique_ptr<Platform> platform = o.headless ? CreateHeadlessPlatform() : CreateSdlPlatform();
  PlatformConfig cfg;
  cfg.dpi = o.dpi;
  if (o.headless) {
    cfg.width = o.screenWidth;
    cfg.height = o.screenHeight;
  } else if (o.screenGiven) {
    cfg.width = o.screenWidth;
    cfg.height = o.screenHeight;
  }
  std::string error;
  if (!platform->Init(cfg, &error)) return Fail(1, error);
  session.Own(std::move(platform));
  Renderer::SetShadowMapSize(ShadowMapSizeFor(session.Platform().DrawableSize()));
  // Headless runs open no audio device; sounds are still traced.
  if (!Audio::Init(!o.headless) && !o.headless) Log::Warning("No audio device: the game runs without sound");

  if (!registerScenes(o, error)) return Fail(2, error);
  // The data files are read and checked: only now is the store opened (opening
  // sets a damaged file aside), so a run refused for its pack, level or scene
  // data leaves the data folder as it was.
  std::string dataDir = o.dataDir;
  if (dataDir.empty() && o.autoplay) {
    if (!parts.scratch.Make())
      return Fail(1, std::string("cannot make a folder for autoplay's store: ") + std::strerror(errno));
    dataDir = parts.scratch.path;
  }
  if (dataDir.empty()) dataDir = Device::UserDataFolder();
  if (dataDir.empty()) return Fail(2, "there is no per-user data folder (no home folder); name one with --data-dir");
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (!std::filesystem::is_directory(dataDir)) return Fail(2, "cannot use the data folder " + dataDir);
  Prefs::Open((std::filesystem::path(dataDir) / "prefs.json").string());

  // The first scene is in place before the first frame.
  SceneManager::LoadScene(0);
  SceneManager::ActivatePending();
  // The script's presses and debug steps name what the scene just built
  // offers; a step it cannot carry out stops the run before its first frame.
  try {
    CheckScript(steps, o.script, SceneScriptNames(o.sandbox.empty()));
  } catch (const ScriptError& e) {
    return Fail(2, e.message);
  }
  parts.script.emplace(std::move(steps));
  // The run is valid: only now is the progress reset for autoplay, before the
  // first frame, where the level controller reads it.
  if (parts.autoplay) parts.autoplay->ResetProgress();

  const double limit = o.seconds ? *o.seconds : (o.headless ? 60.0 : -1.0);
  parts.stats.on = o.stats;
  parts.drive.emplace(Drive{*parts.script, parts.autoplay.get(), limit, parts.stats});
  if (!o.headless) parts.loop.emplace(session.Platform(), *parts.drive);
  return kStillRunning;
}

// The run after its last frame.
int Finish(RunState& run) {
  const Options& o = run.options;
  if (!o.headless && !o.screenshot.empty()) {
    // The last frame was shown already; draw it once more to read it back.
    Engine::Runtime::RenderOnly();
    std::string error;
    if (!run.session.Platform().SaveScreenshot(o.screenshot, &error)) return Fail(1, error);
  }
  run.parts->stats.Summary();
  Engine::Prefs::Flush();  // a last try for progress the disk refused during the run
  return 0;
}

}  // namespace

int Run(const Options& o) { return Run(o, RegisterScenes); }

int Run(const Options& o, const SceneRegistration& registerScenes) {
  auto run = std::make_shared<RunState>();
  run->options = o;
  int status = Guarded(*run, [&] {
    const int ready = Prepare(registerScenes, *run);
    if (ready != kStillRunning || !o.headless) return ready;
    RunHeadless(*run->parts->drive);
    return Finish(*run);
  });
  if (status != kStillRunning) {
    run->Close();
    return status;
  }
  // The windowed frames; in a browser they run on after this returns, and the
  // exit status is the one of a run that has started.
  auto ended = std::make_shared<int>(0);
  Engine::RunFrames(
      run->session.Platform(),
      [run, ended]() -> std::optional<double> {
        std::optional<double> wait;
        const int s = Guarded(*run, [&] {
          wait = run->parts->loop->Step();
          return kStillRunning;
        });
        if (s == kStillRunning) return wait;
        *ended = s;
        return std::nullopt;
      },
      [run, ended] {
        if (run->parts) *ended = Guarded(*run, [&] { return Finish(*run); });
        run->Close();
      });
  return *ended;
}

}  // namespace Ostra::App
