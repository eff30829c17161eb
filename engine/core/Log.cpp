/*
 * Sends each log line to standard error if echo is on and the level is high enough, then to the
 * trace if that is on, then to the observers in the order they were added, all from one shared
 * state built on first use.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Trace.h"

namespace Engine {

namespace {
struct LogState {
  bool echo = true;
  LogLevel echoLevel = LogLevel::Info;
  std::vector<std::pair<int, Log::Observer>> observers;
  int nextId = 0;
};
LogState& S() {
  static LogState s;
  return s;
}
const char* Name(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = S();
  if (s.echo && level >= s.echoLevel) {
    // The view need not end in a zero byte, so its size goes in as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", Name(level), static_cast<int>(text.size()), text.data());
  }
  if (Trace::On()) Trace::Begin("log").Str("level", Name(level)).Str("text", text);
  for (size_t i = 0; i < s.observers.size(); ++i) s.observers[i].second(level, text);
}

void Log::SetEchoLevel(LogLevel level) { S().echoLevel = level; }
void Log::SetEcho(bool on) { S().echo = on; }

int Log::AddObserver(Observer o) {
  S().observers.emplace_back(++S().nextId, std::move(o));
  return S().nextId;
}

void Log::RemoveObserver(int id) {
  std::erase_if(S().observers, [id](const auto& p) { return p.first == id; });
}

// The echo settings and nextId stay, so ids are not reused after a reset.
void Log::Reset() {
  S().observers.clear();
}

}  // namespace Engine
