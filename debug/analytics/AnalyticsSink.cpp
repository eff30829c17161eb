#include "debug/analytics/AnalyticsSink.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

namespace Ostra::Debug {

namespace {
std::string UtcNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Whether the file holds a line that was cut short (its last byte is no
// newline), as a write interrupted by a crash or a full disk leaves it.
bool EndsInHalfLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in || in.tellg() <= 0) return false;
  in.seekg(-1, std::ios::end);
  char last = '\n';
  return in.get(last) && last != '\n';
}
}  // namespace

std::string FileAnalyticsSink::DefaultPath() {
  const std::string& store = Engine::Prefs::Path();
  const std::filesystem::path dir = store.empty() ? std::filesystem::path(".") : std::filesystem::path(store).parent_path();
  return (dir / "analytics.ndjson").string();
}

void FileAnalyticsSink::LevelStarted(int levelNumber) {
  level_ = levelNumber;
  Write("level_started");
}
void FileAnalyticsSink::LevelCompleted() { Write("level_completed"); }
void FileAnalyticsSink::LevelFailed() { Write("level_failed"); }

void FileAnalyticsSink::Write(const char* event) {
  std::string line = "{\"time\":\"" + UtcNow() + "\",\"rt\":";
  Engine::Trace::AppendNumber(line, Engine::Time::RealtimeSinceStartup());
  line += ",\"event\":\"";
  line += event;
  line += "\",\"level\":" + std::to_string(level_) + "}\n";
  if (!out_.is_open()) {
    // A half line left behind ends here, so this event starts a line of its own.
    if (EndsInHalfLine(path_)) line.insert(0, 1, '\n');
    out_.clear();
    out_.open(path_, std::ios::app | std::ios::binary);
  }
  if (out_.is_open()) {
    out_ << line;
    out_.flush();
  }
  if (!out_.is_open() || !out_.good()) {
    if (!failing_) Engine::Log::Warning("Analytics: cannot write " + path_ + "; events are not recorded");
    failing_ = true;
    out_.close();  // try to open it again with the next event
    return;
  }
  failing_ = false;
}

}  // namespace Ostra::Debug
