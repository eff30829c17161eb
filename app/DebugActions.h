#pragma once
// Named development actions that a script's `debug NAME[=VALUE]` step can run
// before it falls back to the debug options container (ScriptTargets::debug).
// Each subsystem registers its own aid here, so none replaces another's.
#include <functional>
#include <map>
#include <string>

namespace Ostra::App {

class DebugActions {
 public:
  // Returns false when the value does not suit the action.
  using Action = std::function<bool(const std::string& value, bool hasValue)>;
  static void Register(const std::string& name, Action action) { Map()[name] = std::move(action); }
  static void Unregister(const std::string& name) { Map().erase(name); }
  static bool Has(const std::string& name) { return Map().count(name) > 0; }
  // Runs the action if one is registered under name; false when none is or it refused.
  static bool Run(const std::string& name, const std::string& value, bool hasValue) {
    auto it = Map().find(name);
    return it != Map().end() && it->second && it->second(value, hasValue);
  }

 private:
  static std::map<std::string, Action>& Map() {
    static std::map<std::string, Action> actions;
    return actions;
  }
};

}  // namespace Ostra::App
