/*
 * Builds the JSON pointers and located errors with which level and pack files are refused. Callers
 * extend a pointer with Child as they descend, and FileContext resolves it to a place in the
 * parsed document; grid cells give row and column directly.
 */
#include "game/flow/LevelFileError.h"

#include "engine/core/DataFile.h"

namespace Halvik::Ostra {

std::string JsonLocator::Child(const std::string& pointer, std::string_view key) {
  std::string out = pointer + "/";
  // Escaping one character at a time keeps an added '~' from being escaped again: "a/b~c" becomes
  // "a~1b~0c".
  for (char ch : key) {
    if (ch == '~') out += "~0";
    else if (ch == '/') out += "~1";
    else out += ch;
  }
  return out;
}

std::string JsonLocator::Child(const std::string& pointer, size_t index) {
  return pointer + "/" + std::to_string(index);
}

nlohmann::json ParseJsonText(std::string_view text, const std::string& file) {
  return Engine::JsonDocument(text, file).Json();
}

std::string ReadTextFile(const std::string& path) {
  Engine::DataFile::Result r = Engine::DataFile::Read(path);
  if (!r) throw LevelFileError(path, 1, 1, "cannot read the file: " + r.error);
  // A member is not moved implicitly on return, so without std::move the text would be copied.
  return std::move(r.text);
}

std::string FileContext::Where(const std::string& pointer) const { return doc_.Where(doc_.Nearest(pointer)); }

std::string FileContext::WhereCell(int row, int col) const {
  return File() + ":" + std::to_string(row) + ":" + std::to_string(col);
}

void FileContext::RequireFormat(const nlohmann::json& doc) const {
  auto fmt = doc.find("format");
  if (fmt == doc.end()) FailAt("", "missing \"format\" (it must be 1)");
  // FailAt never returns, so fmt is valid here. 1.0 is refused too, being a float.
  if (!fmt->is_number_integer() || fmt->get<long long>() != 1)
    FailAt("/format", "\"format\" must be the integer 1, not " + Engine::Brief(*fmt));
}

void FileContext::FailAt(const std::string& pointer, const std::string& what) const {
  doc_.Fail(doc_.Nearest(pointer), what);
}

void FileContext::FailAtKey(const std::string& pointer, const std::string& what) const {
  const nlohmann::json& v = doc_.Nearest(pointer);
  // Only a present member has a key to point at; otherwise v is an enclosing value.
  if (doc_.Has(pointer)) doc_.FailKey(v, what);
  doc_.Fail(v, what);
}

void FileContext::FailAtCell(int row, int col, const std::string& what) const {
  throw LevelFileError(File(), row, col, what);
}

}  // namespace Halvik::Ostra
