/*
 * Turns the text of an input script into a list of timed steps, and checks those steps against
 * what a scene offers. Loading reads the whole text and passes it to the parser, which splits each
 * line into words, settles the step's time and then reads its command. The parser checks just the
 * shape of button and option names, because which ones exist depends on the scene. CheckScript
 * looks them up later through the callbacks from SceneScriptNames, so the scene's options have to
 * be registered by then. Both stages stop at the first problem by throwing a ScriptError.
 */
#include "app/Script.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/DebugActions.h"
#include "app/LevelButtons.h"
#include "debug/options/OptionRegistry.h"
#include "engine/core/DataFile.h"
#include "engine/input/Input.h"

namespace Ostra::App {

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> w;
  std::istringstream in(line);
  std::string s;
  while (in >> s) w.push_back(s);
  return w;
}

// The whole word has to be a number: "1.5" passes, while "1.5s" leaves strtod standing on the s
// and fails. out may be overwritten even when the result is false.
bool Number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // strtod also reads words such as "nan" and "inf". NaN is the one value unequal to itself, so
  // out == out drops it, and the range drops infinities and huge values.
  return *end == '\0' && out == out && out > -1e12 && out < 1e12;
}

// A token as a message shows it: at most a short excerpt, with quotes,
// backslashes and bytes that are no printable ASCII escaped.
std::string Excerpt(std::string_view token) {
  // The limit counts bytes of the token, not of the result: a byte escaped as \x.. takes four
  // characters, so 40 of them give 160 before the dots.
  constexpr size_t kMost = 40;
  std::string out;
  for (size_t i = 0; i < token.size() && i < kMost; ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and give a bad index into kHex
    // below.
    const auto c = static_cast<unsigned char>(token[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      // High half first, then low: byte 0x1b comes out as \x1b.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (token.size() > kMost) out += "...";
  return out;
}

std::string Quote(std::string_view token) { return "\"" + Excerpt(token) + "\""; }

// A button or option name: letters, digits and underscores, not too long to
// be one.
bool Name(const std::string& s) {
  return !s.empty() && s.size() <= 64 &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The name messages give the script read from path.
std::string FileLabel(const std::string& path) { return path == "-" ? "<stdin>" : path; }

}  // namespace

std::vector<ScriptStep> ParseScript(const std::string& text, const std::string& file) {
  std::vector<ScriptStep> steps;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // The time of the step before, which a "+" time adds to. Absolute times are not compared with
  // it, and the list keeps the order of the lines.
  double previous = 0.0;
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so messages give the line as an editor
    // shows it.
    ++lineNo;
    // Throws and so never returns; the code after each check relies on that.
    auto fail = [&](const std::string& msg) { throw ScriptError{file + ":" + std::to_string(lineNo) + ": " + msg}; };
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    auto w = Words(raw);
    if (w.empty()) continue;
    if (w.size() < 2) fail("a step needs a time and a command");

    ScriptStep st;
    st.line = lineNo;
    double t = 0;
    // Words never yields an empty word, so the first character exists. After a step at 2, "+0.5"
    // gives 2.5 and a second "+0.5" gives 3. A lone "+" leaves an empty string, which Number
    // refuses.
    const bool relative = w[0][0] == '+';
    if (!Number(relative ? w[0].substr(1) : w[0], t) || t < 0) fail(Quote(w[0]) + " is not a time in seconds");
    st.time = relative ? previous + t : t;
    previous = st.time;

    const std::string& cmd = w[1];
    // Cannot wrap below zero, because lines with fewer than two words have failed already.
    const size_t args = w.size() - 2;
    auto need = [&](size_t n, const char* shape) {
      if (args != n) fail(cmd + " takes " + shape);
    };
    if (cmd == "swipe") {
      need(1, "one direction: Up, Right, Down or Left");
      if (w[2] != "Up" && w[2] != "Right" && w[2] != "Down" && w[2] != "Left")
        fail("unknown direction " + Quote(w[2]) + " (Up, Right, Down or Left)");
      st.kind = ScriptStep::Kind::Swipe;
      st.name = w[2];
    } else if (cmd == "key") {
      need(1, "one key name");
      const Engine::Key k = Engine::KeyFromName(w[2].c_str());
      // Escape is a real key but is refused here with the same message as an unknown one.
      if (k == Engine::Key::None || k == Engine::Key::Escape) fail("unknown key " + Quote(w[2]));
      st.kind = ScriptStep::Kind::Key;
      st.name = w[2];
    } else if (cmd == "drag") {
      need(5, "X0 Y0 X1 Y1 SECONDS");
      double v[5] = {};
      for (int i = 0; i < 5; ++i)
        if (!Number(w[static_cast<size_t>(2 + i)], v[i])) fail(Quote(w[static_cast<size_t>(2 + i)]) + " is not a number");
      // Zero is allowed: the player then finishes the drag on the call after the one that put the
      // finger down.
      if (v[4] < 0) fail("a drag cannot take negative time");
      st.kind = ScriptStep::Kind::Drag;
      st.from = {static_cast<float>(v[0]), static_cast<float>(v[1])};
      st.to = {static_cast<float>(v[2]), static_cast<float>(v[3])};
      st.duration = v[4];
    } else if (cmd == "tap") {
      need(2, "X Y");
      double x = 0, y = 0;
      if (!Number(w[2], x) || !Number(w[3], y)) fail("tap needs two numbers");
      st.kind = ScriptStep::Kind::Tap;
      st.from = st.to = {static_cast<float>(x), static_cast<float>(y)};
    } else if (cmd == "press") {
      need(1, "one button name");
      if (!Name(w[2])) fail("press needs a button name, not " + Quote(w[2]));
      st.kind = ScriptStep::Kind::Press;
      st.name = w[2];
    } else if (cmd == "debug") {
      need(1, "NAME or NAME=VALUE");
      st.kind = ScriptStep::Kind::Debug;
      // Splits at the first "=", so "A=b=c" is option A with value "b=c".
      const auto eq = w[2].find('=');
      if (eq != std::string::npos) {
        st.name = w[2].substr(0, eq);
        st.value = w[2].substr(eq + 1);
        // Tells a bare "A" from "A=", which both have an empty value; the second is refused below.
        st.hasValue = true;
      } else {
        st.name = w[2];
      }
      if (st.name.empty()) fail("debug needs an option name");
      if (!Name(st.name)) fail("debug needs an option name, not " + Quote(st.name));
      if (st.hasValue && st.value.empty()) fail("debug " + st.name + "= needs a value");
    } else if (cmd == "end") {
      need(0, "nothing");
      st.kind = ScriptStep::Kind::End;
    } else {
      fail("unknown command " + Quote(cmd));
    }
    steps.push_back(std::move(st));
  }
  return steps;
}

std::vector<ScriptStep> LoadScript(const std::string& path) {
  const bool standardInput = path == "-";
  const Engine::DataFile::Result file =
      standardInput ? Engine::DataFile::ReadStream(std::cin) : Engine::DataFile::Read(path);
  const std::string name = FileLabel(path);
  if (!file) throw ScriptError{name + ":0: cannot read the script: " + file.error};
  return ParseScript(file.text, name);
}

void CheckScript(const std::vector<ScriptStep>& steps, const std::string& path, const ScriptNames& names) {
  for (const ScriptStep& st : steps) {
    // Stays empty for the other kinds of step and for a check that is not set, and an empty
    // problem lets the step pass.
    std::string problem;
    if (st.kind == ScriptStep::Kind::Press && names.press)
      problem = names.press(st.name);
    else if (st.kind == ScriptStep::Kind::Debug && names.debug)
      problem = names.debug(st.name, st.value, st.hasValue);
    if (problem.empty()) continue;
    // The names go in unescaped because the parser let through just letters, digits and
    // underscores; the value had no such check, so it is excerpted.
    const std::string step = st.kind == ScriptStep::Kind::Press ? "press " + st.name
                                                                 : "debug " + st.name + (st.hasValue ? "=" + Excerpt(st.value) : "");
    throw ScriptError{FileLabel(path) + ":" + std::to_string(st.line) + ": " + step + ": " + problem};
  }
}

ScriptNames SceneScriptNames(bool levelScene) {
  using Ostra::Debug::OptionRegistry;
  // press stays unset for a sandbox, which CheckScript takes as no check. The debug check reads
  // the registries each time it is called, so it sees what is registered at that moment, not what
  // was there when it was made.
  ScriptNames names;
  if (levelScene) {
    names.press = [](const std::string& button) -> std::string {
      if (LevelButtons::Known(button)) return "";
      std::vector<std::string> all(LevelButtons::kAll.begin(), LevelButtons::kAll.end());
      all.push_back("Level<N>");
      return "the level scene has no such button (" + OptionRegistry::Alternatives(all) + ")";
    };
  }
  // As the steps run: a debug action first, then the debug options.
  names.debug = [](const std::string& name, const std::string& value, bool hasValue) -> std::string {
    // An action hides an option of the same name. ScriptPlayer::Apply asks in the same order; if
    // the two differed, a step could be checked as one thing and run as the other.
    if (DebugActions::Has(name)) return DebugActions::Problem(name, value, hasValue);
    if (const Ostra::Debug::OptionInfo* o = OptionRegistry::Find(name)) return OptionRegistry::Check(*o, value, hasValue);
    std::vector<std::string> known;
    for (const auto& c : OptionRegistry::Containers())
      for (const auto& o : c.options) known.push_back(o.name);
    for (const std::string& action : DebugActions::Names()) known.push_back(action);
    if (known.empty()) return "this scene has no debug options";
    return "no such debug option (" + OptionRegistry::Alternatives(known) + ")";
  };
  return names;
}

}  // namespace Ostra::App
