#include "engine/core/Json.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace Engine {

using nlohmann::json;

DataError::DataError(std::string_view file, int row, int col, std::string_view what)
    : std::runtime_error(std::string(file) + ":" + std::to_string(row) + ":" + std::to_string(col) + ": " +
                         std::string(what)) {}

// ---------------------------------------------------------------------------
// Excerpts

std::string Excerpt(std::string_view text, size_t maxChars) {
  static const char* const kHex = "0123456789abcdef";
  std::string out;
  size_t shown = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (shown == maxChars) {
      out += "...";
      break;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
    ++shown;
  }
  return out;
}

std::string Quoted(std::string_view text) { return "\"" + Excerpt(text) + "\""; }

namespace {

// A JSON text of v, stopping once it is longer than budget characters (the
// nesting is bounded by the parse, so the recursion is too).
void BriefInto(const json& v, std::string& out, size_t budget) {
  if (out.size() > budget) return;
  if (v.is_string()) {
    out += "\"" + Excerpt(v.get_ref<const std::string&>(), budget) + "\"";
  } else if (v.is_array()) {
    out += '[';
    bool first = true;
    for (const json& e : v) {
      if (out.size() > budget) break;
      if (!first) out += ", ";
      first = false;
      BriefInto(e, out, budget);
    }
    out += ']';
  } else if (v.is_object()) {
    out += '{';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (out.size() > budget) break;
      if (!first) out += ", ";
      first = false;
      out += "\"" + Excerpt(it.key(), budget) + "\": ";
      BriefInto(it.value(), out, budget);
    }
    out += '}';
  } else {
    out += v.dump();
  }
}

}  // namespace

std::string Brief(const json& value, size_t maxChars) {
  std::string out;
  BriefInto(value, out, maxChars);
  if (out.size() > maxChars) out = out.substr(0, maxChars) + "...";
  return out;
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

// Reads the text for the parser and counts what it has read, so each parse
// event knows how far the parser got.
class CountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* p, const char** shared) : p_(p), shared_(shared) {}
  reference operator*() const { return *p_; }
  CountingIterator& operator++() {
    ++p_;
    if (shared_) *shared_ = p_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++*this;
    return old;
  }
  bool operator==(const CountingIterator& o) const { return p_ == o.p_; }
  bool operator!=(const CountingIterator& o) const { return p_ != o.p_; }

 private:
  const char* p_ = nullptr;
  const char** shared_ = nullptr;
};

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

// Builds the tree from the parser's events (as nlohmann's own DOM parser does)
// and records where each key and value starts.
class JsonBuilder {
 public:
  JsonBuilder(JsonDocument& doc, std::string_view text, int maxDepth)
      : doc_(doc), text_(text), maxDepth_(maxDepth), read_(text.data()) {
    // A byte order mark, which the parser skips, takes no column.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") origin_ = last_ = cursor_ = 3;
  }

  void Run() {
    const bool ok = json::sax_parse(CountingIterator(text_.data(), &read_),
                                    CountingIterator(text_.data() + text_.size(), nullptr), this);
    if (!ok) throw DataError(doc_.file_, error_.line, error_.col, "malformed JSON: " + errorText_);
    doc_.SortEntries();
  }

  // The parser's events.
  bool null() { return Add(nullptr); }
  bool boolean(bool v) { return Add(v); }
  bool number_integer(json::number_integer_t v) { return Add(v); }
  bool number_unsigned(json::number_unsigned_t v) { return Add(v); }
  bool number_float(json::number_float_t v, const std::string&) { return Add(v); }
  bool string(std::string& v) { return Add(std::move(v)); }
  bool binary(json::binary_t& v) { return Add(std::move(v)); }
  bool start_object(std::size_t) { return Open(json::value_t::object); }
  bool start_array(std::size_t) { return Open(json::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() {
    Frame& f = stack_.back();
    auto& elements = f.value->get_ref<json::array_t&>();
    // The elements stay where they are from now on: the array is complete.
    for (size_t i = 0; i < elements.size(); ++i) doc_.entries_.push_back({&elements[i], f.pending[i], f.pending[i]});
    return Close();
  }
  bool key(std::string& k) {
    const JsonDocument::Pos at = TokenStart();
    Frame& f = stack_.back();
    if (f.value->contains(k)) return Refuse(at, "duplicate key " + Quoted(k));
    member_ = &(*f.value)[k];
    keyPos_ = at;
    return true;
  }
  bool parse_error(std::size_t position, const std::string& lastToken, const nlohmann::detail::exception& e) {
    std::string what = e.what();
    // Keep the parser's own words, without its prefix and position, and quote
    // at most an excerpt of what it read.
    if (size_t p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    if (what.rfind("parse error", 0) == 0)
      if (size_t p = what.find(": "); p != std::string::npos) what = what.substr(p + 2);
    if (size_t p = what.find("; last read: '"); p != std::string::npos)
      what = what.substr(0, p) + "; last read: '" + Excerpt(lastToken) + "'";
    if (e.id == 406) {
      // A number out of range: the parser names the number but stands after it.
      what = "number overflow parsing '" + Excerpt(lastToken) + "'";
      error_ = TokenStart();
    } else {
      error_ = PosAt(position == 0 ? 0 : position - 1);
    }
    errorText_ = what;
    return false;
  }

 private:
  struct Frame {
    json* value;
    std::vector<JsonDocument::Pos> pending;  // positions of an array's elements
  };

  bool Refuse(JsonDocument::Pos at, std::string what) {
    error_ = at;
    errorText_ = std::move(what);
    return false;
  }

  // Where the token the parser just read begins: the first character after
  // the previous event that is no white space or separator.
  JsonDocument::Pos TokenStart() {
    size_t i = last_;
    const size_t end = static_cast<size_t>(read_ - text_.data());
    while (i < end && std::string_view(" \t\r\n,:").find(text_[i]) != std::string_view::npos) ++i;
    last_ = end;
    return PosAt(i);
  }

  // Line and column of an offset, moving a cursor through the text (forward
  // in every event, so the whole parse walks the text once).
  JsonDocument::Pos PosAt(size_t offset) {
    offset = std::min(offset, text_.size());
    offset = std::max(offset, origin_);
    if (offset < cursor_) {
      cursor_ = origin_;
      at_ = {};
    }
    for (; cursor_ < offset; ++cursor_) {
      if (text_[cursor_] == '\n') {
        ++at_.line;
        at_.col = 1;
      } else if (StartsCharacter(text_[cursor_])) {
        ++at_.col;
      }
    }
    return at_;
  }

  // Places a value where the parser is: the root, the next element of an
  // array, or the member whose key came last.
  template <class V>
  json* Place(V&& v, JsonDocument::Pos at) {
    if (stack_.empty()) {
      doc_.root_ = json(std::forward<V>(v));
      doc_.rootPos_ = at;
      return &doc_.root_;
    }
    Frame& f = stack_.back();
    if (f.value->is_array()) {
      auto& elements = f.value->get_ref<json::array_t&>();
      elements.emplace_back(std::forward<V>(v));
      f.pending.push_back(at);
      return &elements.back();
    }
    *member_ = json(std::forward<V>(v));
    doc_.entries_.push_back({member_, keyPos_, at});
    return member_;
  }

  template <class V>
  bool Add(V&& v) {
    Place(std::forward<V>(v), TokenStart());
    return true;
  }

  bool Open(json::value_t type) {
    const JsonDocument::Pos at = TokenStart();
    if (static_cast<int>(stack_.size()) >= maxDepth_)
      return Refuse(at, "nesting deeper than " + std::to_string(maxDepth_) + " levels");
    json* v = Place(json(type), at);
    stack_.push_back({v, {}});
    return true;
  }

  bool Close() {
    TokenStart();
    stack_.pop_back();
    return true;
  }

  JsonDocument& doc_;
  std::string_view text_;
  int maxDepth_;
  const char* read_;  // how far the parser has read
  size_t origin_ = 0;  // where the text starts, after a byte order mark
  size_t last_ = 0;    // where the previous event's token ended
  size_t cursor_ = 0;
  JsonDocument::Pos at_;
  std::vector<Frame> stack_;
  json* member_ = nullptr;
  JsonDocument::Pos keyPos_;
  JsonDocument::Pos error_;
  std::string errorText_;
};

// Reads the plain JSON the data files are written in straight into the
// document, one pass over the bytes: strings of printable ASCII, the short
// escapes and well-formed UTF-8; numbers of at most 18 digits before any
// fraction or exponent; nesting within the limit; keys written once. For
// anything else, an error above all, Run returns false and the general
// parser reads the text instead, so this reader never takes what that one
// refuses, and every refusal keeps its words. The values are the ones the
// general parser makes (a fraction or an exponent through the same strtod),
// and each key and value is placed where that parser's events place it: at
// the first character of its token.
class QuickJsonReader {
 public:
  QuickJsonReader(JsonDocument& doc, std::string_view text, int maxDepth)
      : doc_(doc), text_(text), p_(text.data()), end_(text.data() + text.size()), lineStart_(p_), maxDepth_(maxDepth) {}

  bool Run() {
    // A byte order mark, which the general parser skips, takes no column.
    if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") lineStart_ = p_ += 3;
    SkipSpace();
    if (p_ == end_) return false;
    doc_.rootPos_ = Here();
    doc_.entries_.reserve(text_.size() / 16);  // about one value in every 16 bytes of a data file
    pending_.reserve(32);                       // a level's rows, a colour's channels
    stack_.reserve(32);
    if (!Value(doc_.root_, 0)) return false;
    SkipSpace();
    if (p_ != end_) return false;
    doc_.SortEntries();
    return true;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  bool At(char c) const { return p_ != end_ && *p_ == c; }

  // Columns count characters: the continuation bytes of UTF-8 sequences met
  // on this line (in strings, the only place they may be) take none.
  JsonDocument::Pos Here() const { return {line_, static_cast<int>(p_ - lineStart_) - continuation_ + 1}; }

  void SkipSpace() {
    for (; p_ != end_; ++p_) {
      const char c = *p_;
      if (c == '\n') {
        ++line_;
        lineStart_ = p_ + 1;
        continuation_ = 0;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        break;
      }
    }
  }

  bool Value(json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return Object(out, depth);
      case '[': return Array(out, depth);
      case '"': {
        std::string s;
        if (!String(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't': return Literal("true", out, true);
      case 'f': return Literal("false", out, false);
      case 'n': return Literal("null", out, nullptr);
      default: return Number(out);
    }
  }

  template <class V>
  bool Literal(std::string_view word, json& out, V v) {
    if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    out = v;
    return true;
  }

  // After a value: white space, then the separator or the closing bracket.
  // True and past the separator to go on; false with the closing bracket
  // read in done, or for anything else (a failure, done left false).
  bool Next(char close, bool& done) {
    SkipSpace();
    if (At(',')) {
      ++p_;
      SkipSpace();
      return true;
    }
    done = Closes(close);
    return false;
  }

  bool Closes(char close) {
    if (!At(close)) return false;
    ++p_;
    return true;
  }

  // Past the opening bracket of a container at this depth, and the space
  // after it; false when it nests too deep.
  bool Open(json& out, json::value_t type, int depth) {
    if (depth >= maxDepth_) return false;
    ++p_;
    out = json(type);
    SkipSpace();
    return true;
  }

  bool Object(json& out, int depth) {
    if (!Open(out, json::value_t::object, depth)) return false;
    auto& members = out.get_ref<json::object_t&>();
    if (Closes('}')) return true;  // empty
    bool done = false;
    for (;;) {
      if (!At('"')) return false;
      const JsonDocument::Pos keyAt = Here();
      std::string key;
      if (!String(key)) return false;
      SkipSpace();
      if (!At(':')) return false;
      ++p_;
      SkipSpace();
      const auto [member, added] = members.try_emplace(std::move(key));
      if (!added || p_ == end_) return false;
      const JsonDocument::Pos at = Here();
      if (!Value(member->second, depth + 1)) return false;
      doc_.entries_.push_back({&member->second, keyAt, at});
      if (!Next('}', done)) return done;
    }
  }

  bool Array(json& out, int depth) {
    if (!Open(out, json::value_t::array, depth)) return false;
    auto& elements = out.get_ref<json::array_t&>();
    if (Closes(']')) return true;  // empty
    // The elements gather on a stack shared with the arrays inside them, and
    // move into the array, in one block, once it is complete; from then on
    // they stay where they are.
    const size_t first = pending_.size();
    for (bool done = false; !done;) {
      if (p_ == end_) return false;
      pending_.push_back(Here());
      if (!Value(stack_.emplace_back(), depth + 1)) return false;
      if (!Next(']', done) && !done) return false;
    }
    const auto from = stack_.begin() + static_cast<std::ptrdiff_t>(first);
    elements.assign(std::make_move_iterator(from), std::make_move_iterator(stack_.end()));
    stack_.erase(from, stack_.end());
    for (size_t i = 0; i < elements.size(); ++i)
      doc_.entries_.push_back({&elements[i], pending_[first + i], pending_[first + i]});
    pending_.resize(first);
    return true;
  }

  // At the opening quote.
  bool String(std::string& out) {
    const char* run = ++p_;
    for (;;) {
      while (p_ != end_ && kPlain[static_cast<unsigned char>(*p_)]) ++p_;
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        out.append(run, p_);
        ++p_;
        return true;
      }
      if (c == '\\') {
        out.append(run, p_);
        if (!Escape(out)) return false;
        run = p_;
      } else if (c < 0x20) {
        return false;
      } else if (c < 0x80) {
        ++p_;
      } else {
        const int n = Utf8Length();
        if (n == 0) return false;
        p_ += n;
        continuation_ += n - 1;
      }
    }
  }

  // At a backslash; \u escapes are left to the general parser.
  bool Escape(std::string& out) {
    if (end_ - p_ < 2) return false;
    char c = 0;
    switch (p_[1]) {
      case '"': c = '"'; break;
      case '\\': c = '\\'; break;
      case '/': c = '/'; break;
      case 'b': c = '\b'; break;
      case 'f': c = '\f'; break;
      case 'n': c = '\n'; break;
      case 'r': c = '\r'; break;
      case 't': c = '\t'; break;
      default: return false;
    }
    out += c;
    p_ += 2;
    return true;
  }

  // The length of the well-formed UTF-8 sequence at p_, 0 for none.
  int Utf8Length() const {
    auto byte = [&](ptrdiff_t i) { return i < end_ - p_ ? static_cast<unsigned char>(p_[i]) : 0; };
    auto in = [](unsigned v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; };
    auto tail = [&](ptrdiff_t from, ptrdiff_t to) {
      for (ptrdiff_t i = from; i < to; ++i)
        if (!in(byte(i), 0x80, 0xBF)) return false;
      return true;
    };
    const unsigned c = byte(0), c1 = byte(1);
    if (in(c, 0xC2, 0xDF)) return tail(1, 2) ? 2 : 0;
    if (c == 0xE0) return in(c1, 0xA0, 0xBF) && tail(2, 3) ? 3 : 0;
    if (in(c, 0xE1, 0xEC) || c == 0xEE || c == 0xEF) return tail(1, 3) ? 3 : 0;
    if (c == 0xED) return in(c1, 0x80, 0x9F) && tail(2, 3) ? 3 : 0;
    if (c == 0xF0) return in(c1, 0x90, 0xBF) && tail(2, 4) ? 4 : 0;
    if (in(c, 0xF1, 0xF3)) return tail(1, 4) ? 4 : 0;
    if (c == 0xF4) return in(c1, 0x80, 0x8F) && tail(2, 4) ? 4 : 0;
    return 0;
  }

  bool Number(json& out) {
    const char* start = p_;
    const bool negative = At('-');
    if (negative) ++p_;
    const char* digits = p_;
    if (p_ == end_ || !IsDigit(*p_)) return false;
    if (*p_ == '0')
      ++p_;
    else
      while (p_ != end_ && IsDigit(*p_)) ++p_;
    const ptrdiff_t whole = p_ - digits;
    bool integer = true;
    auto digitsFollow = [&] {
      if (p_ == end_ || !IsDigit(*p_)) return false;
      while (p_ != end_ && IsDigit(*p_)) ++p_;
      return true;
    };
    if (At('.')) {
      ++p_;
      if (!digitsFollow()) return false;
      integer = false;
    }
    if (At('e') || At('E')) {
      ++p_;
      if (At('+') || At('-')) ++p_;
      if (!digitsFollow()) return false;
      integer = false;
    }
    if (integer) {
      if (whole > 18) return false;  // may not fit: the general parser decides
      uint64_t v = 0;
      for (const char* d = digits; d != p_; ++d) v = v * 10 + static_cast<unsigned>(*d - '0');
      if (negative)
        out = static_cast<json::number_integer_t>(-static_cast<int64_t>(v));
      else
        out = static_cast<json::number_unsigned_t>(v);
      return true;
    }
    char token[64];
    const size_t length = static_cast<size_t>(p_ - start);
    if (length >= sizeof token) return false;
    std::memcpy(token, start, length);
    token[length] = '\0';
    char* stop = nullptr;
    const double d = std::strtod(token, &stop);
    if (stop != token + length || !std::isfinite(d)) return false;
    out = d;
    return true;
  }

  // The bytes a string holds as they are: printable ASCII but the quote and
  // the backslash.
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return plain;
  }();

  JsonDocument& doc_;
  std::string_view text_;
  const char* p_;
  const char* end_;
  const char* lineStart_;
  int line_ = 1;
  int continuation_ = 0;  // continuation bytes between lineStart_ and p_
  int maxDepth_;
  std::vector<JsonDocument::Pos> pending_;  // positions of the open arrays' elements
  std::vector<json> stack_;                 // the open arrays' elements
};

JsonDocument::JsonDocument(std::string_view text, std::string file, int maxDepth) : file_(std::move(file)) {
  if (QuickJsonReader(*this, text, maxDepth).Run()) return;
  root_ = json();
  rootPos_ = {};
  entries_.clear();
  JsonBuilder(*this, text, maxDepth).Run();
}

JsonDocument JsonDocument::WithGeneralParser(std::string_view text, std::string file, int maxDepth) {
  JsonDocument doc(Unread{}, std::move(file));
  JsonBuilder(doc, text, maxDepth).Run();
  return doc;
}

bool JsonDocument::QuickReaderTakes(std::string_view text, int maxDepth) {
  JsonDocument doc(Unread{}, "");
  return QuickJsonReader(doc, text, maxDepth).Run();
}

void JsonDocument::SortEntries() {
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.value < b.value; });
}

JsonValue JsonDocument::Root() const { return JsonValue(*this, root_, "the file"); }

const JsonDocument::Entry* JsonDocument::Find(const json& v) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), &v,
                             [](const Entry& e, const json* p) { return e.value < p; });
  return it != entries_.end() && it->value == &v ? &*it : nullptr;
}

JsonDocument::Pos JsonDocument::ValuePos(const json& v) const {
  if (&v == &root_) return rootPos_;
  const Entry* e = Find(v);
  return e ? e->at : Pos{};
}

JsonDocument::Pos JsonDocument::KeyPos(const json& v) const {
  if (&v == &root_) return rootPos_;
  const Entry* e = Find(v);
  return e ? e->key : Pos{};
}

namespace {
// The next reference token of a JSON pointer, unescaped; pointer moves past it.
std::string NextToken(std::string_view& pointer) {
  pointer.remove_prefix(1);  // the slash
  const size_t end = std::min(pointer.find('/'), pointer.size());
  std::string token;
  for (size_t i = 0; i < end; ++i) {
    if (pointer[i] == '~' && i + 1 < end) {
      token += pointer[i + 1] == '1' ? '/' : '~';
      ++i;
    } else {
      token += pointer[i];
    }
  }
  pointer.remove_prefix(end);
  return token;
}

const json* Step(const json& v, const std::string& token) {
  if (v.is_object()) {
    auto it = v.find(token);
    return it == v.end() ? nullptr : &*it;
  }
  if (v.is_array() && !token.empty() && token.size() < 10 &&
      token.find_first_not_of("0123456789") == std::string::npos) {
    const size_t i = std::stoul(token);
    return i < v.size() ? &v[i] : nullptr;
  }
  return nullptr;
}
}  // namespace

const json& JsonDocument::Nearest(std::string_view pointer) const {
  const json* v = &root_;
  while (!pointer.empty() && pointer[0] == '/') {
    const json* next = Step(*v, NextToken(pointer));
    if (!next) break;
    v = next;
  }
  return *v;
}

bool JsonDocument::Has(std::string_view pointer) const {
  const json* v = &root_;
  while (!pointer.empty() && pointer[0] == '/') {
    v = Step(*v, NextToken(pointer));
    if (!v) return false;
  }
  return true;
}

std::string JsonDocument::Outline() const {
  std::string out;
  auto pos = [&](Pos p) { out += std::to_string(p.line) + ":" + std::to_string(p.col); };
  std::vector<const json*> todo{&root_};
  while (!todo.empty()) {
    const json& v = *todo.back();
    todo.pop_back();
    out += std::to_string(static_cast<int>(v.type())) + "@";
    pos(ValuePos(v));
    out += "/";
    pos(KeyPos(v));
    if (v.is_structured()) {
      out += (v.is_object() ? " {" : " [") + std::to_string(v.size());
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (v.is_object()) out += " " + json(it.key()).dump();
        todo.push_back(&*it);
      }
    } else {
      out += " " + v.dump();
    }
    out += "\n";
  }
  return out;
}

std::string JsonDocument::Where(const json& v) const {
  const Pos p = ValuePos(v);
  return file_ + ":" + std::to_string(p.line) + ":" + std::to_string(p.col);
}

void JsonDocument::Fail(const json& v, std::string_view what) const {
  const Pos p = ValuePos(v);
  throw DataError(file_, p.line, p.col, what);
}

void JsonDocument::FailKey(const json& v, std::string_view what) const {
  const Pos p = KeyPos(v);
  throw DataError(file_, p.line, p.col, what);
}

// ---------------------------------------------------------------------------
// Typed reads

namespace {
const char* TypeName(const json& v) {
  switch (v.type()) {
    case json::value_t::object: return "an object";
    case json::value_t::array: return "an array";
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "a bool";
    case json::value_t::null: return "null";
    default: return "a number";
  }
}

std::string NumberText(double d) {
  std::string s = json(d).dump();
  if (s.size() > 2 && s.ends_with(".0")) s.resize(s.size() - 2);
  return s;
}
}  // namespace

void JsonValue::FailType(std::string_view needs) const {
  Fail("\"" + Excerpt(name_) + "\" must be " + std::string(needs) + ", not " +
       (v_->is_structured() ? std::string(TypeName(*v_)) : Brief(*v_)));
}

void JsonValue::FailUnknownName(const std::string& s, std::string_view kind, std::string_view names) const {
  Fail("\"" + Excerpt(name_) + "\": unknown " + std::string(kind) + " " + Quoted(s) + " (" + std::string(names) + ")");
}

const json& JsonValue::Object() const {
  if (!v_->is_object()) FailType("an object");
  return *v_;
}

JsonValue JsonValue::Member(std::string_view key) const {
  if (std::optional<JsonValue> m = Find(key)) return *m;
  Fail("\"" + Excerpt(name_) + "\" is missing \"" + std::string(key) + "\"");
}

std::optional<JsonValue> JsonValue::Find(std::string_view key) const {
  const json& o = Object();
  auto it = o.find(key);
  if (it == o.end()) return std::nullopt;
  return JsonValue(*doc_, *it, std::string(key));
}

void JsonValue::AllowOnly(std::initializer_list<std::string_view> keys) const {
  AllowOnly(std::vector<std::string>(keys.begin(), keys.end()));
}

void JsonValue::AllowOnly(const std::vector<std::string>& keys) const {
  const json& o = Object();
  for (auto it = o.begin(); it != o.end(); ++it) {
    if (std::find(keys.begin(), keys.end(), it.key()) != keys.end()) continue;
    std::string known;
    for (const std::string& k : keys) known += (known.empty() ? "" : ", ") + k;
    doc_->FailKey(it.value(), "unknown key " + Quoted(it.key()) + " in \"" + Excerpt(name_) + "\" (" +
                                  (known.empty() ? std::string("it takes none") : "it takes " + known) + ")");
  }
}

std::vector<std::pair<std::string, JsonValue>> JsonValue::Members() const {
  const json& o = Object();
  std::vector<std::pair<std::string, JsonValue>> out;
  for (auto it = o.begin(); it != o.end(); ++it) out.emplace_back(it.key(), JsonValue(*doc_, it.value(), it.key()));
  return out;
}

std::vector<JsonValue> JsonValue::Elements(size_t minCount, size_t maxCount) const {
  if (!v_->is_array()) FailType("an array");
  if (v_->size() < minCount || v_->size() > maxCount) {
    const std::string count = minCount == maxCount ? std::to_string(minCount)
                              : maxCount == SIZE_MAX ? "at least " + std::to_string(minCount)
                                                     : std::to_string(minCount) + " to " + std::to_string(maxCount);
    Fail("\"" + Excerpt(name_) + "\" must hold " + count + " values, not " + std::to_string(v_->size()));
  }
  std::vector<JsonValue> out;
  for (size_t i = 0; i < v_->size(); ++i) out.emplace_back(*doc_, (*v_)[i], name_ + "[" + std::to_string(i) + "]");
  return out;
}

bool JsonValue::Bool() const {
  if (!v_->is_boolean()) FailType("true or false");
  return v_->get<bool>();
}

// The messages are made only for a value that fails: a data file's reads
// are many, its failures one.
double JsonValue::Number(double min, double max) const {
  auto range = [&] { return "a number from " + NumberText(min) + " to " + NumberText(max); };
  if (!v_->is_number()) FailType(range());
  const double d = v_->get<double>();
  if (!(d >= min && d <= max)) FailRange(range());
  return d;
}

long long JsonValue::Integer(long long min, long long max) const {
  auto range = [&] { return "a whole number from " + std::to_string(min) + " to " + std::to_string(max); };
  if (!v_->is_number_integer()) FailType(range());
  if (v_->is_number_unsigned() && v_->get<unsigned long long>() > static_cast<unsigned long long>(max))
    FailRange(range());
  const long long n = v_->get<long long>();
  if (n < min || n > max) FailRange(range());
  return n;
}

void JsonValue::FailRange(const std::string& range) const {
  Fail("\"" + Excerpt(name_) + "\" must be " + range + ", not " + Brief(*v_));
}

std::string JsonValue::String() const {
  if (!v_->is_string()) FailType("a string");
  return v_->get<std::string>();
}

std::vector<float> JsonValue::Floats(size_t minCount, size_t maxCount, float min, float max) const {
  if (!v_->is_array() || v_->size() < minCount || v_->size() > maxCount) Elements(minCount, maxCount);  // fails
  std::vector<float> out;
  out.reserve(v_->size());
  for (size_t i = 0; i < v_->size(); ++i) {
    const json& e = (*v_)[i];
    const double d = e.is_number() ? e.get<double>() : 0;
    // An element that fails is named as Elements names it.
    if (!e.is_number() || !(d >= min && d <= max))
      JsonValue(*doc_, e, name_ + "[" + std::to_string(i) + "]").Number(min, max);
    out.push_back(static_cast<float>(d));
  }
  return out;
}

}  // namespace Engine
