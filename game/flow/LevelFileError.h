#pragma once
// A refused data file: one message "FILE:ROW:COL: what is wrong".
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"

namespace Halvik::Ostra {

// The engine's data file error: "FILE:ROW:COL: what is wrong".
using LevelFileError = Engine::DataError;

// JSON pointers ("/templates/hammer_slow/m_Interval") name the values that
// messages point at.
struct JsonLocator {
  static std::string Child(const std::string& pointer, std::string_view key);
  static std::string Child(const std::string& pointer, size_t index);
};

// Parses a file's text, turning a syntax error into a LevelFileError with the
// parser's line and column.
nlohmann::json ParseJsonText(std::string_view text, const std::string& file);
// Reads a whole data file (Engine::DataFile: a regular file within its size
// limit); one that cannot be read is refused at 1:1 with the reason.
std::string ReadTextFile(const std::string& path);

// One parsed file (Engine::JsonDocument: nesting limited, every value's
// position kept), with messages placed by JSON pointer.
class FileContext {
 public:
  FileContext(std::string file, std::string_view text) : doc_(text, std::move(file)) {}
  const std::string& File() const { return doc_.File(); }
  const nlohmann::json& Json() const { return doc_.Json(); }
  const Engine::JsonDocument& Document() const { return doc_; }
  // At the value the pointer names, or the nearest enclosing one when it is absent.
  [[noreturn]] void FailAt(const std::string& pointer, const std::string& what) const;
  // At the member's key (an unknown field points at its name).
  [[noreturn]] void FailAtKey(const std::string& pointer, const std::string& what) const;
  // Grid cells count from 1 in row and column.
  [[noreturn]] void FailAtCell(int row, int col, const std::string& what) const;
  // Every file of the format starts with "format": 1.
  void RequireFormat(const nlohmann::json& doc) const;
  std::string Where(const std::string& pointer) const;
  std::string WhereCell(int row, int col) const;

 private:
  Engine::JsonDocument doc_;
};

}  // namespace Halvik::Ostra
