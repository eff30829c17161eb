#pragma once
// Strict reading of JSON data files: every value keeps where it is written, so
// a reader can refuse a wrong type, an unknown key or an unknown name with one
// message "FILE:ROW:COL: what is wrong" (ROW and COL from 1, COL counting
// characters).
//
//   Engine::JsonDocument doc(text, "assets/scene.json");   // throws DataError
//   Engine::JsonValue root = doc.Root();
//   root.AllowOnly({"format", "transition"});               // unknown keys are refused
//   Engine::JsonValue tr = root.Member("transition");       // required member
//   float in = tr.Member("inDuration").Float(0, 60);
//   Ease e = tr.Member("inEase").Name(EaseFromName, "ease", EaseNameList());
//
// Contents
//   DataError     the one error type of every data file reader
//   Excerpt       short, escaped excerpts of input for messages
//   JsonDocument  parsing with a nesting limit, positions of keys and values
//   JsonValue     a value with its document: typed reads that fail at the value
//
// Parsing is linear in the text; nesting deeper than the document's limit is
// refused at the bracket that goes too deep, so hostile input costs neither
// stack nor memory beyond the text's own size. A quick reader takes the plain
// text every data file is written in (one pass over the bytes, no
// per-character adapter); for anything it does not take, and for every error,
// nlohmann's parser reads the text again, so what is accepted, the values, the
// positions and every error's words are nlohmann's.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine {

// A refused data file: "FILE:ROW:COL: what is wrong".
class DataError : public std::runtime_error {
 public:
  DataError(std::string_view file, int row, int col, std::string_view what);
  explicit DataError(const std::string& message) : std::runtime_error(message) {}
};

// At most maxChars characters of text for a message: control and non-ASCII
// bytes written as \xNN, quotes and backslashes escaped, and "..." when cut.
std::string Excerpt(std::string_view text, size_t maxChars = 40);
// The excerpt in double quotes: "\"" + Excerpt(text) + "\"".
std::string Quoted(std::string_view text);
// A value as a message shows it: its JSON text, cut like an excerpt.
std::string Brief(const nlohmann::json& value, size_t maxChars = 40);

class JsonValue;

class JsonDocument {
 public:
  // Deep enough for every data file of the game (they need 6 at most).
  static constexpr int kMaxDepth = 32;

  struct Pos {
    int line = 1;
    int col = 1;
  };

  // Parses text; a syntax error, a number out of range, a duplicate key or
  // nesting beyond maxDepth throws DataError "FILE:ROW:COL: malformed JSON: ...".
  JsonDocument(std::string_view text, std::string file, int maxDepth = kMaxDepth);
  // The same document read by nlohmann's parser alone, without the quick
  // reader: what the constructor must equal, value for value and error for error.
  static JsonDocument WithGeneralParser(std::string_view text, std::string file, int maxDepth = kMaxDepth);
  // True when the quick reader takes the text by itself (the shipped data
  // files all should: the general parser costs several times as much).
  static bool QuickReaderTakes(std::string_view text, int maxDepth = kMaxDepth);
  JsonDocument(JsonDocument&&) noexcept = default;
  JsonDocument& operator=(JsonDocument&&) noexcept = default;

  const std::string& File() const { return file_; }
  const nlohmann::json& Json() const { return root_; }
  JsonValue Root() const;

  // Where a value of this document is written (1:1 for a value from elsewhere).
  Pos ValuePos(const nlohmann::json& v) const;
  // Where the key of an object member is written; the value's place otherwise.
  Pos KeyPos(const nlohmann::json& v) const;
  // The nearest value a JSON pointer ("/templates/hammer/m_Interval") reaches.
  const nlohmann::json& Nearest(std::string_view pointer) const;
  // True when the pointer reaches a value.
  bool Has(std::string_view pointer) const;

  // Every value, depth first, one a line: its kind, where it and its key are
  // written, its members' keys or its scalar text. Two readings of a text
  // agree when their outlines do.
  std::string Outline() const;

  // "FILE:ROW:COL" of a value.
  std::string Where(const nlohmann::json& v) const;
  [[noreturn]] void Fail(const nlohmann::json& v, std::string_view what) const;
  [[noreturn]] void FailKey(const nlohmann::json& v, std::string_view what) const;

 private:
  struct Entry {
    const nlohmann::json* value;
    Pos key;
    Pos at;
  };
  struct Unread {};
  JsonDocument(Unread, std::string file) : file_(std::move(file)) {}
  const Entry* Find(const nlohmann::json& v) const;
  void SortEntries();
  friend class JsonBuilder;
  friend class QuickJsonReader;

  std::string file_;
  nlohmann::json root_;
  Pos rootPos_;
  std::vector<Entry> entries_;  // sorted by value address
};

// A value of a document. Reads check the type and range and fail at the value
// with a message that names it by its key ("\"inDuration\" must be a number
// from 0 to 60, not \"slow\"").
class JsonValue {
 public:
  JsonValue(const JsonDocument& doc, const nlohmann::json& v, std::string name) : doc_(&doc), v_(&v), name_(std::move(name)) {}

  const nlohmann::json& Raw() const { return *v_; }
  const std::string& Name() const { return name_; }
  const JsonDocument& Document() const { return *doc_; }

  // Objects. Member fails when the key is absent ("missing \"key\"").
  JsonValue Member(std::string_view key) const;
  std::optional<JsonValue> Find(std::string_view key) const;
  // Refuses, at its key, the first member not named in keys.
  void AllowOnly(std::initializer_list<std::string_view> keys) const;
  void AllowOnly(const std::vector<std::string>& keys) const;
  // The members in key order, or the elements in order.
  std::vector<std::pair<std::string, JsonValue>> Members() const;
  std::vector<JsonValue> Elements(size_t minCount = 0, size_t maxCount = SIZE_MAX) const;

  // Scalars.
  bool Bool() const;
  double Number(double min, double max) const;
  float Float(float min, float max) const { return static_cast<float>(Number(min, max)); }
  long long Integer(long long min, long long max) const;
  std::string String() const;
  // A fixed-size array of numbers in [min, max]: count from minCount to maxCount.
  std::vector<float> Floats(size_t minCount, size_t maxCount, float min, float max) const;
  // A value named by a string, through the enumeration's own lookup; kind
  // names the enumeration ("ease"), names lists its values for the message.
  template <class E>
  E Named(std::optional<E> (*lookup)(std::string_view), std::string_view kind, std::string_view names) const {
    const std::string s = String();
    if (std::optional<E> v = lookup(s)) return *v;
    FailUnknownName(s, kind, names);
  }

  [[noreturn]] void Fail(std::string_view what) const { doc_->Fail(*v_, what); }
  [[noreturn]] void FailKey(std::string_view what) const { doc_->FailKey(*v_, what); }
  [[noreturn]] void FailType(std::string_view needs) const;

 private:
  [[noreturn]] void FailUnknownName(const std::string& s, std::string_view kind, std::string_view names) const;
  [[noreturn]] void FailRange(const std::string& range) const;
  const nlohmann::json& Object() const;
  const JsonDocument* doc_;
  const nlohmann::json* v_;
  std::string name_;
};

}  // namespace Engine
