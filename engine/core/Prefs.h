#pragma once
// The persistent store: 32-bit integers by key. A write reaches the disk
// before the call returns (temporary file, flush, rename, flush of the
// folder), so a crash leaves either the old or the new file. While writes are
// held (Runtime::Frame holds them for each frame), changes stay in memory and
// reach the disk together, in one such write, when the hold is released: a
// level's completion stores its progress once, and a crash during the frame
// leaves the store as it was before it.
//
// What the store does with a file that is not as it wrote it:
// - values that are no 32-bit integer (a string, a fraction, null, a number
//   beyond 32 bits, however large), a key given twice (the last value counts)
//   and text after the store's end are left out with a warning, the file is
//   copied aside for inspection and every value that can be read is kept;
// - a file that is no store at all (not JSON, another format) is set aside
//   with a warning and the store starts empty;
// - a file that cannot be read (permissions, not a regular file, a read
//   error), or a damaged one that cannot be set aside, is left exactly as it
//   is: the store starts empty and writes nothing to it for the rest of the run.
// A write that fails (read-only or full disk) keeps the old file, is logged
// once, and is tried again by the next write; Unsaved() tells the game.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Engine {

class Prefs {
 public:
  // Binds the store to a file and loads it. Without a file the store lives in
  // memory only.
  static void Open(const std::string& path);
  static void CloseFile();
  static const std::string& Path();

  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  // The stored value when it lies in min..max; otherwise the default, with one
  // warning per key until the key is written again.
  static int32_t GetIntInRange(const std::string& key, int32_t defaultValue, int32_t min, int32_t max);
  static void SetInt(const std::string& key, int32_t value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static const std::map<std::string, int32_t>& All();

  // True while the values in memory are not all on disk: the last write
  // failed, or the file is left alone (see above). Changes held for the
  // frame in progress do not count. UnsavedReason() says why.
  static bool Unsaved();
  static const std::string& UnsavedReason();
  // Writes the values if the last write did not reach the disk or changes
  // are held.
  static void Flush();

  // Holds the writes until the matching ReleaseWrites, which writes what
  // changed meanwhile once (holds nest: the outermost release writes).
  static void HoldWrites();
  static void ReleaseWrites() noexcept;

  // Parses a store file's text; false when it is no store at all. Values that
  // are no 32-bit integer are left out of `out`, their keys and what they
  // hold listed in `dropped` (when given) as "key: what".
  static bool Parse(const std::string& text, std::map<std::string, int32_t>& out,
                    std::vector<std::string>* dropped = nullptr);
  static std::string Serialize(const std::map<std::string, int32_t>& values);
  static void Reset();

  // Called at each commit, once the file is written, with its path: a
  // platform whose files do not outlast the process by themselves (a
  // browser's, kept in memory) makes the commit durable here. False with a
  // reason when it cannot; the write then counts as failed. The hook is the
  // platform's, so Reset keeps it; none by default.
  using CommitHook = std::function<bool(const std::string& path, std::string& error)>;
  static void SetCommitHook(CommitHook hook);
};

}  // namespace Engine
