#pragma once
// Where the level events go. The default sink appends one JSON object per
// event to analytics.ndjson in the data folder, each line flushed and each
// starting a line of its own, even after a line an earlier write cut short;
// writing failures become a log line, never a crash.
#include <fstream>
#include <memory>
#include <string>

namespace Ostra::Debug {

class IAnalyticsSink {
 public:
  virtual ~IAnalyticsSink() = default;
  virtual void LevelStarted(int levelNumber) = 0;
  virtual void LevelCompleted() = 0;
  virtual void LevelFailed() = 0;
};

// {"time": "2026-12-22T21:53:46Z", "rt": 1.25, "event": "level_started", "level": 3}
// Completed and failed carry the level last reported as started.
class FileAnalyticsSink : public IAnalyticsSink {
 public:
  explicit FileAnalyticsSink(std::string path) : path_(std::move(path)) {}
  // analytics.ndjson beside the persistent store's file (or in the working
  // folder when the store has none).
  static std::string DefaultPath();

  void LevelStarted(int levelNumber) override;
  void LevelCompleted() override;
  void LevelFailed() override;
  const std::string& Path() const { return path_; }

 private:
  void Write(const char* event);
  std::string path_;
  std::ofstream out_;
  int level_ = 0;
  bool failing_ = false;  // one log line per run of failures
};

}  // namespace Ostra::Debug
