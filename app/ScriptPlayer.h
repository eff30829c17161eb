#pragma once
// Plays an input script into the engine's input, frame by frame.
#include <functional>
#include <string>
#include <vector>

#include "app/Script.h"

namespace Ostra::App {

// What the script's press and debug steps reach; the scene assembly sets them.
struct ScriptTargets {
  std::function<bool(const std::string& button)> press;
  std::function<bool(const std::string& name, const std::string& value, bool hasValue)> debug;
};
ScriptTargets& Targets();

class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptStep> steps) : steps_(std::move(steps)) {}
  // Applies the steps due at real time `now` (before the frame runs).
  void Apply(double now, double frameDt);
  bool EndReached() const { return ended_; }

 private:
  struct ActiveDrag {
    int finger;
    ScriptStep step;
    double started;
  };
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  bool ended_ = false;
  std::vector<int> keysToRelease_;
  std::vector<int> fingersToLift_;
  std::vector<ActiveDrag> drags_;
  int nextFinger_ = 100;
};

}  // namespace Ostra::App
