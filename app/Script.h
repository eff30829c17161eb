#pragma once
// Input scripts: one timed step per line (see the README's "Input scripts").
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace Ostra::App {

struct ScriptStep {
  enum class Kind { Swipe, Key, Drag, Tap, Press, Debug, End };
  Kind kind = Kind::End;
  double time = 0.0;  // real seconds from the start of the run
  std::string name;   // direction, key, button or debug option
  std::string value;  // debug NAME=VALUE
  bool hasValue = false;
  glm::vec2 from{0.0f}, to{0.0f};
  double duration = 0.0;
  int line = 0;
};

struct ScriptError {
  std::string message;  // FILE:LINE: message
};

// Parses a script's text; throws ScriptError naming file and line.
std::vector<ScriptStep> ParseScript(const std::string& text, const std::string& fileName);
// Reads FILE ("-" is standard input) and parses it.
std::vector<ScriptStep> LoadScript(const std::string& path);

// What the scene being run offers a script by name. Each check says why a
// step cannot be carried out, or "" when it can; a check that is not set
// lets every name pass.
struct ScriptNames {
  std::function<std::string(const std::string& button)> press;
  std::function<std::string(const std::string& name, const std::string& value, bool hasValue)> debug;
};
// Checks every press and debug step against names; throws ScriptError naming
// the file (as LoadScript had it from path) and the first line that fails.
void CheckScript(const std::vector<ScriptStep>& steps, const std::string& path, const ScriptNames& names);
// The names of the scene just built: the level scene's buttons (a sandbox's
// presses are not checked), and the debug actions and options registered.
ScriptNames SceneScriptNames(bool levelScene);

}  // namespace Ostra::App
