/*
 * Builds each event as a JSON object in one shared buffer and sends it to a file or a string.
 * Begin clears the buffer and writes the common keys, the chained Line calls append theirs, and
 * the destructor closes the object and writes it out. With a single buffer, one Line must end
 * before the next Begin.
 */
#include "engine/core/Trace.h"

#include <cmath>
#include <cstring>

#include "engine/core/Time.h"

namespace Engine {

namespace {
struct TraceState {
  FILE* file = nullptr;
  // False for stdout, which Close flushes but leaves open.
  bool ownsFile = false;
  std::string* sink = nullptr;
  std::string line;
  bool first = true;
  TraceState() { line.reserve(1024); }
};
TraceState& S() {
  static TraceState s;
  return s;
}
}  // namespace

bool Trace::OpenFile(const std::string& path) {
  // Drops the old target first, so a failed open leaves the trace off.
  Close();
  auto& s = S();
  if (path == "-") {
    s.file = stdout;
    s.ownsFile = false;
  } else {
    s.file = std::fopen(path.c_str(), "w");
    if (!s.file) return false;
    s.ownsFile = true;
  }
  on_ = true;
  return true;
}

// The string is borrowed: it must live until Close or a new target. Null turns the trace off.
void Trace::CaptureTo(std::string* sink) {
  Close();
  S().sink = sink;
  on_ = sink != nullptr;
}

void Trace::Close() {
  auto& s = S();
  if (s.file) {
    std::fflush(s.file);
    if (s.ownsFile) std::fclose(s.file);
  }
  s.file = nullptr;
  s.ownsFile = false;
  s.sink = nullptr;
  on_ = false;
}

void Trace::AppendEscaped(std::string& out, std::string_view v) {
  out.push_back('"');
  for (char ch : v) {
    // Unsigned, so UTF-8 bytes above 0x7f don't turn negative and pass for control characters.
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

void Trace::AppendNumber(std::string& out, double v) {
  // JSON has no NaN or infinity.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[32];
  // Round to 6 decimals so float noise does not leak into traces.
  double r = std::round(v * 1e6) / 1e6;
  if (r == 0.0) r = 0.0;  // no "-0"
  std::snprintf(buf, sizeof buf, "%.6g", r);
  // Avoids exponents and keeps the digits of large values: 0.00001 prints as 1e-05 at first, then
  // as 0.000010.
  if (std::strchr(buf, 'e') || std::abs(r) >= 1e6) std::snprintf(buf, sizeof buf, "%.6f", r);
  out += buf;
}

// Line can't be moved; the return builds it in the caller, so its destructor runs once per event.
Trace::Line Trace::Begin(std::string_view ev) {
  auto& s = S();
  s.line.clear();
  s.line += "{\"frame\":";
  s.line += std::to_string(Time::FrameCount());
  s.line += ",\"t\":";
  AppendNumber(s.line, Time::ScaledTime());
  s.line += ",\"rt\":";
  AppendNumber(s.line, Time::RealtimeSinceStartup());
  s.line += ",\"ev\":";
  AppendEscaped(s.line, ev);
  return Line();
}

// Runs at the end of the full statement for a chained temporary. The flush hands each line over at
// once, so a later crash doesn't lose it.
Trace::Line::~Line() {
  auto& s = S();
  s.line += "}\n";
  if (s.file) {
    std::fwrite(s.line.data(), 1, s.line.size(), s.file);
    std::fflush(s.file);
  } else if (s.sink) {
    *s.sink += s.line;
  }
}

void Trace::Line::Key(std::string_view key) {
  auto& l = S().line;
  // The comma is always right, as Begin has already written frame.
  l.push_back(',');
  AppendEscaped(l, key);
  l.push_back(':');
}

Trace::Line& Trace::Line::Str(std::string_view key, std::string_view value) {
  Key(key);
  AppendEscaped(S().line, value);
  return *this;
}

Trace::Line& Trace::Line::Int(std::string_view key, long long value) {
  Key(key);
  S().line += std::to_string(value);
  return *this;
}

Trace::Line& Trace::Line::Num(std::string_view key, double value) {
  Key(key);
  AppendNumber(S().line, value);
  return *this;
}

Trace::Line& Trace::Line::Bool(std::string_view key, bool value) {
  Key(key);
  S().line += value ? "true" : "false";
  return *this;
}

Trace::Line& Trace::Line::Null(std::string_view key) {
  Key(key);
  S().line += "null";
  return *this;
}

Trace::Line& Trace::Line::Vec(std::string_view key, const glm::vec3& v) {
  Key(key);
  auto& l = S().line;
  l.push_back('[');
  AppendNumber(l, v.x);
  l.push_back(',');
  AppendNumber(l, v.y);
  l.push_back(',');
  AppendNumber(l, v.z);
  l.push_back(']');
  return *this;
}

Trace::Line& Trace::Line::Cell(std::string_view key, int c, int r) {
  Key(key);
  auto& l = S().line;
  l.push_back('[');
  l += std::to_string(c);
  l.push_back(',');
  l += std::to_string(r);
  l.push_back(']');
  return *this;
}

// The value goes in unescaped: it must be valid JSON without line breaks, or the
// one-object-per-line form breaks.
Trace::Line& Trace::Line::Raw(std::string_view key, std::string_view json) {
  Key(key);
  S().line += json;
  return *this;
}

}  // namespace Engine
