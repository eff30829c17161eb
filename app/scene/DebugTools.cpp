// Level scene part: the debug options and their panel. The options register
// once per run; the panel needs a window. The script's debug steps reach the
// same options, and whatever debug handler was set before stays reachable.
#include "app/LevelScene.h"
#include "app/Runner.h"
#include "app/ScriptPlayer.h"
#include "debug/options/DebugOptions.h"
#include "debug/options/OptionRegistry.h"
#include "debug/panel/DebugPanel.h"

namespace Ostra::App {

namespace {

// Options first, then the handler that was there before.
struct DebugStepRouter {
  std::function<bool(const std::string&, const std::string&, bool)> previous;
  bool operator()(const std::string& name, const std::string& value, bool hasValue) const {
    if (Ostra::Debug::OptionRegistry::Apply(name, value, hasValue)) return true;
    return previous && previous(name, value, hasValue);
  }
};

}  // namespace

void BuildDebugTools(LevelSceneContext&) {
  DebugOptions::OnStartup();
  if (Engine::Platform* p = RunningPlatform()) Ostra::Debug::DebugPanel::Install(p);
  auto& debug = Targets().debug;
  if (!debug || !debug.target<DebugStepRouter>()) debug = DebugStepRouter{std::move(debug)};
}

}  // namespace Ostra::App
