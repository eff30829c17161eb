#include "game/flow/LevelFileError.h"

#include <fstream>
#include <sstream>

#include "engine/core/DataFile.h"

namespace Halvik::Ostra {

namespace {

// Counts characters, not UTF-8 continuation bytes.
bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// A scanner for text the JSON parser has already accepted.
class Scanner {
 public:
  Scanner(std::string_view t, std::map<std::string, JsonLocator::Pos, std::less<>>& values,
          std::map<std::string, JsonLocator::Pos, std::less<>>& keys)
      : t_(t), values_(values), keys_(keys) {}

  void Run() {
    Skip();
    Value("");
  }

 private:
  void Advance() {
    if (t_[i_] == '\n') {
      ++line_;
      col_ = 1;
    } else if (StartsCharacter(t_[i_])) {
      ++col_;
    }
    ++i_;
  }
  bool More() const { return i_ < t_.size(); }
  void Skip() {
    while (More() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) Advance();
  }
  std::string String() {
    const size_t start = i_;
    Advance();  // opening quote
    while (More() && t_[i_] != '"') {
      if (t_[i_] == '\\') Advance();
      Advance();
    }
    Advance();  // closing quote
    return nlohmann::json::parse(t_.substr(start, i_ - start)).get<std::string>();
  }
  void Value(const std::string& ptr) {
    if (!More()) return;
    values_[ptr] = {line_, col_};
    const char c = t_[i_];
    if (c == '{') {
      Advance();
      Skip();
      while (More() && t_[i_] != '}') {
        JsonLocator::Pos keyPos{line_, col_};
        std::string child = JsonLocator::Child(ptr, String());
        keys_[child] = keyPos;
        Skip();
        Advance();  // colon
        Skip();
        Value(child);
        Skip();
        if (More() && t_[i_] == ',') {
          Advance();
          Skip();
        }
      }
      Advance();
    } else if (c == '[') {
      Advance();
      Skip();
      for (size_t n = 0; More() && t_[i_] != ']'; ++n) {
        Value(JsonLocator::Child(ptr, n));
        Skip();
        if (More() && t_[i_] == ',') {
          Advance();
          Skip();
        }
      }
      Advance();
    } else if (c == '"') {
      String();
    } else {
      while (More() && std::string_view(",]} \t\r\n").find(t_[i_]) == std::string_view::npos) Advance();
    }
  }

  std::string_view t_;
  size_t i_ = 0;
  int line_ = 1;
  int col_ = 1;
  std::map<std::string, JsonLocator::Pos, std::less<>>& values_;
  std::map<std::string, JsonLocator::Pos, std::less<>>& keys_;
};

std::string Parent(const std::string& pointer) {
  const size_t slash = pointer.rfind('/');
  return slash == std::string::npos ? std::string() : pointer.substr(0, slash);
}

}  // namespace

JsonLocator::JsonLocator(std::string_view text) {
  try {
    Scanner(text, values_, keys_).Run();
  } catch (const nlohmann::json::exception&) {
    // Only texts the parser accepted are scanned; positions stay partial otherwise.
  }
}

std::string JsonLocator::Child(const std::string& pointer, std::string_view key) {
  std::string out = pointer + "/";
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

JsonLocator::Pos JsonLocator::Value(const std::string& pointer) const {
  for (std::string p = pointer;; p = Parent(p)) {
    if (auto it = values_.find(p); it != values_.end()) return it->second;
    if (p.empty()) return {};
  }
}

JsonLocator::Pos JsonLocator::Key(const std::string& pointer) const {
  if (auto it = keys_.find(pointer); it != keys_.end()) return it->second;
  return Value(pointer);
}

namespace {

[[noreturn]] void FailAt(std::string_view text, const std::string& file, size_t offset, const std::string& what) {
  const size_t end = std::min(offset, text.size());
  int line = 1, col = 1;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else if (StartsCharacter(text[i])) {
      ++col;
    }
  }
  throw LevelFileError(file, line, col, "malformed JSON: " + what);
}

}  // namespace

nlohmann::json ParseJsonText(std::string_view text, const std::string& file) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    // Keep the parser's own words, without its prefix and position.
    if (size_t p = what.find(": "); p != std::string::npos && what.find("parse error") != std::string::npos)
      what = what.substr(p + 2);
    // e.byte is the 1-based offset of the character the parser stopped at.
    FailAt(text, file, e.byte == 0 ? 0 : e.byte - 1, what);
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double: the parser names the number but not
    // where it stands, so it is looked up in the text.
    std::string what = e.what();
    if (size_t p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    size_t at = 0;
    if (size_t q = what.find('\''); q != std::string::npos)
      if (size_t q2 = what.find('\'', q + 1); q2 != std::string::npos)
        if (size_t found = text.find(what.substr(q + 1, q2 - q - 1)); found != std::string_view::npos) at = found;
    FailAt(text, file, at, what);
  }
}

std::string ReadTextFile(const std::string& path) {
  Engine::DataFile::Result r = Engine::DataFile::Read(path);
  if (!r) throw LevelFileError(path, 1, 1, "cannot read the file: " + r.error);
  return std::move(r.text);
}

std::string FileContext::Where(const std::string& pointer) const {
  auto p = locator_.Value(pointer);
  return file_ + ":" + std::to_string(p.line) + ":" + std::to_string(p.col);
}

std::string FileContext::WhereCell(int row, int col) const {
  return file_ + ":" + std::to_string(row) + ":" + std::to_string(col);
}

void FileContext::RequireFormat(const nlohmann::json& doc) const {
  auto fmt = doc.find("format");
  if (fmt == doc.end()) FailAt("", "missing \"format\" (it must be 1)");
  if (!fmt->is_number_integer() || fmt->get<long long>() != 1)
    FailAt("/format", "\"format\" must be the integer 1, not " + fmt->dump());
}

void FileContext::FailAt(const std::string& pointer, const std::string& what) const {
  auto p = locator_.Value(pointer);
  throw LevelFileError(file_, p.line, p.col, what);
}

void FileContext::FailAtKey(const std::string& pointer, const std::string& what) const {
  auto p = locator_.Key(pointer);
  throw LevelFileError(file_, p.line, p.col, what);
}

void FileContext::FailAtCell(int row, int col, const std::string& what) const {
  throw LevelFileError(file_, row, col, what);
}

}  // namespace Halvik::Ostra
