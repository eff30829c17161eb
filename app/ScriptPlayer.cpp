/*
 * Plays parsed steps as key and finger events, and passes press and debug steps to callbacks or
 * debug actions. Each call of Apply first lets go of the keys and taps of the call before, then
 * moves the drags in progress, then starts the steps that have come due. Because releases come
 * first, a key or tap started in one call stays down until the next. Steps run in list order, each
 * once, tracked by a single index.
 */
#include "app/ScriptPlayer.h"

#include <algorithm>

#include "app/DebugActions.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"

namespace Ostra::App {

// One shared instance, made on first use. Either function may still be unset, so Apply tests it
// before calling.
ScriptTargets& Targets() {
  static ScriptTargets t;
  return t;
}

namespace {
Engine::Key SwipeKey(const std::string& dir) {
  if (dir == "Up") return Engine::Key::W;
  if (dir == "Right") return Engine::Key::D;
  if (dir == "Down") return Engine::Key::S;
  // The parser lets four directions through, so what remains here is Left.
  return Engine::Key::A;
}
}  // namespace

void ScriptPlayer::Apply(double now, double) {
  using Engine::Input;
  // Keys and taps from the previous frame go up now: each lasted one frame.
  for (int k : keysToRelease_) Input::FeedKey(static_cast<Engine::Key>(k), false);
  keysToRelease_.clear();
  for (int f : fingersToLift_) {
    const auto& touches = Input::Touches();
    auto it = std::find_if(touches.begin(), touches.end(), [f](const Engine::Touch& t) { return t.fingerId == f; });
    // Lifting needs a position, so the finger's current one is looked up in the engine's touches;
    // the origin stands in if it is not among them.
    Input::FeedPointerUp(f, it != touches.end() ? it->position : glm::vec2(0.0f));
  }
  fingersToLift_.clear();

  // Drags in progress move along their line; the last sample lifts the finger.
  for (size_t i = 0; i < drags_.size();) {
    ActiveDrag& d = drags_[i];
    const double span = d.step.duration;
    // The share of the drag done: a 2 s drag started at 1.0 stands at 0.25 when now is 1.5. A zero
    // duration counts as done, which also avoids dividing by zero.
    const double u = span <= 0 ? 1.0 : std::min(1.0, (now - d.started) / span);
    const glm::vec2 p = d.step.from + (d.step.to - d.step.from) * static_cast<float>(u);
    if (u >= 1.0 - 1e-9) {
      Input::FeedPointerMove(d.finger, p);
      Input::FeedPointerUp(d.finger, d.step.to);
      // Erasing moves the next drag into slot i, so i must not advance here, and d no longer
      // refers to this drag.
      drags_.erase(drags_.begin() + static_cast<long>(i));
    } else {
      Input::FeedPointerMove(d.finger, p);
      ++i;
    }
  }

  // The small margin lets a step run on its frame when rounding leaves now a hair short. A step
  // whose time lies before that of the step ahead of it runs straight after it.
  while (next_ < steps_.size() && steps_[next_].time <= now + 1e-9) {
    const ScriptStep& s = steps_[next_++];
    switch (s.kind) {
      case ScriptStep::Kind::Swipe:
      case ScriptStep::Kind::Key: {
        const Engine::Key k = s.kind == ScriptStep::Kind::Swipe ? SwipeKey(s.name) : Engine::KeyFromName(s.name.c_str());
        Input::FeedKey(k, true);
        keysToRelease_.push_back(static_cast<int>(k));
        break;
      }
      case ScriptStep::Kind::Tap: {
        // Each tap or drag takes a fresh number, so overlapping ones never share a finger.
        const int f = nextFinger_++;
        Input::FeedPointerDown(f, s.from);
        fingersToLift_.push_back(f);
        break;
      }
      case ScriptStep::Kind::Drag: {
        const int f = nextFinger_++;
        Input::FeedPointerDown(f, s.from);
        // Timed from now rather than from the step's own time, so a drag that starts on a late
        // frame still begins at its first point and takes its full duration.
        drags_.push_back({f, s, now});
        break;
      }
      case ScriptStep::Kind::Press:
        // A press is a finger at the button's centre: it reaches only what a
        // player could press there and then.
        if (!Targets().press || !Targets().press(s.name)) {
          const std::string at = "script line " + std::to_string(s.line) + ": ";
          if (Engine::SceneManager::Find(s.name))
            Engine::Log::Warning(at + "button " + s.name + " cannot be pressed now (hidden, not interactable, or covered)");
          else
            Engine::Log::Warning(at + "no button named " + s.name + " to press");
        }
        break;
      case ScriptStep::Kind::Debug:
        if (DebugActions::Has(s.name)) {
          if (!DebugActions::Run(s.name, s.value, s.hasValue))
            Engine::Log::Warning("script line " + std::to_string(s.line) + ": debug action " + s.name + " refused " + s.value);
        } else if (!Targets().debug || !Targets().debug(s.name, s.value, s.hasValue))
          Engine::Log::Warning("script line " + std::to_string(s.line) + ": no debug option " + s.name);
        break;
      // Leaves at once, so steps listed after this one are not started in this call even if they
      // are due.
      case ScriptStep::Kind::End: ended_ = true; return;
    }
  }
}

}  // namespace Ostra::App
