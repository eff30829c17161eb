#pragma once
// Named development actions that a script's `debug NAME[=VALUE]` step can run
// before it falls back to the debug options container (ScriptTargets::debug).
// Each subsystem registers its own aid here, so none replaces another's, with
// the check of the values it takes: a script is checked before it runs.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Ostra::App {

class DebugActions {
 public:
  // Returns false when the value does not suit the action.
  using Action = std::function<bool(const std::string& value, bool hasValue)>;
  // Why the value does not suit the action ("" when it does).
  using Check = std::function<std::string(const std::string& value, bool hasValue)>;
  static void Register(const std::string& name, Action action, Check check = {}) {
    Map()[name] = {std::move(action), std::move(check)};
  }
  static void Unregister(const std::string& name) { Map().erase(name); }
  static bool Has(const std::string& name) { return Map().count(name) > 0; }
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& [name, entry] : Map()) out.push_back(name);
    return out;
  }
  // Why the step does not suit the action registered under name ("" when it
  // does, or when the action checks nothing).
  static std::string Problem(const std::string& name, const std::string& value, bool hasValue) {
    auto it = Map().find(name);
    if (it == Map().end()) return "no debug action " + name;
    return it->second.check ? it->second.check(value, hasValue) : "";
  }
  // Runs the action if one is registered under name; false when none is or it refused.
  static bool Run(const std::string& name, const std::string& value, bool hasValue) {
    auto it = Map().find(name);
    return it != Map().end() && it->second.action && it->second.action(value, hasValue);
  }

 private:
  struct Entry {
    Action action;
    Check check;
  };
  static std::map<std::string, Entry>& Map() {
    static std::map<std::string, Entry> actions;
    return actions;
  }
};

}  // namespace Ostra::App
