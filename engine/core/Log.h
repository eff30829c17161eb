#pragma once
// The engine log: plain text lines to standard error and to the trace.
#include <functional>
#include <string_view>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);
  // Lines at or above this level are echoed to standard error (default Info).
  static void SetEchoLevel(LogLevel level);
  static void SetEcho(bool on);
  // Observers (tests, the debug panel) see every line.
  using Observer = std::function<void(LogLevel, std::string_view)>;
  static int AddObserver(Observer o);
  static void RemoveObserver(int id);
  static void Reset();
};

}  // namespace Engine
