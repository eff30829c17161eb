#pragma once
// A refused data file: one message "FILE:ROW:COL: what is wrong".
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Halvik::Ostra {

class LevelFileError : public std::runtime_error {
 public:
  LevelFileError(const std::string& file, int row, int col, const std::string& what)
      : std::runtime_error(file + ":" + std::to_string(row) + ":" + std::to_string(col) + ": " + what) {}
  explicit LevelFileError(const std::string& message) : std::runtime_error(message) {}
};

// Where each key and value of a JSON text starts (line and column from 1), by
// JSON pointer ("/templates/hammer_slow/m_Interval"), so messages about a
// well-formed file can point into it.
class JsonLocator {
 public:
  struct Pos {
    int line = 1;
    int col = 1;
  };
  JsonLocator() = default;
  explicit JsonLocator(std::string_view text);
  // The value's position; the nearest enclosing value's when it is absent.
  Pos Value(const std::string& pointer) const;
  // The key's position inside its object; the value's when there is none.
  Pos Key(const std::string& pointer) const;
  static std::string Child(const std::string& pointer, std::string_view key);
  static std::string Child(const std::string& pointer, size_t index);

 private:
  std::map<std::string, Pos, std::less<>> values_;
  std::map<std::string, Pos, std::less<>> keys_;
};

// Parses a file's text, turning a syntax error into a LevelFileError with the
// parser's line and column.
nlohmann::json ParseJsonText(std::string_view text, const std::string& file);
// Reads a whole data file (Engine::DataFile: a regular file within its size
// limit); one that cannot be read is refused at 1:1 with the reason.
std::string ReadTextFile(const std::string& path);

// Positions a message inside one parsed file.
class FileContext {
 public:
  FileContext(std::string file, std::string_view text) : file_(std::move(file)), locator_(text) {}
  const std::string& File() const { return file_; }
  [[noreturn]] void FailAt(const std::string& pointer, const std::string& what) const;
  [[noreturn]] void FailAtKey(const std::string& pointer, const std::string& what) const;
  // Grid cells count from 1 in row and column.
  [[noreturn]] void FailAtCell(int row, int col, const std::string& what) const;
  // Every file of the format starts with "format": 1.
  void RequireFormat(const nlohmann::json& doc) const;
  std::string Where(const std::string& pointer) const;
  std::string WhereCell(int row, int col) const;

 private:
  std::string file_;
  JsonLocator locator_;
};

}  // namespace Halvik::Ostra
