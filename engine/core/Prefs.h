#pragma once
// The persistent store: 32-bit integers by key. Every write reaches the disk
// before the call returns (temporary file, flush, rename, flush of the
// folder), so a crash leaves either the old or the new file. A damaged file is
// set aside with a warning and the store starts empty.
#include <cstdint>
#include <map>
#include <string>

namespace Engine {

class Prefs {
 public:
  // Binds the store to a file and loads it. Without a file the store lives in
  // memory only.
  static void Open(const std::string& path);
  static void CloseFile();
  static const std::string& Path();

  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
  static void SetInt(const std::string& key, int32_t value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static const std::map<std::string, int32_t>& All();

  // Parses a store file's text; false when it is damaged.
  static bool Parse(const std::string& text, std::map<std::string, int32_t>& out);
  static std::string Serialize(const std::map<std::string, int32_t>& values);
  static void Reset();
};

}  // namespace Engine
