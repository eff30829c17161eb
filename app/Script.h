#pragma once
// Input scripts: one timed step per line (see the README's "Input scripts").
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

}  // namespace Ostra::App
