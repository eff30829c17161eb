#pragma once
// The event trace: one JSON object per line. Every line carries frame, t
// (scaled time), rt (real time) and ev. When the trace is off, emitting costs
// one branch:
//
//   if (Engine::Trace::On()) Engine::Trace::Begin("move").Str("dir", "Up").Cell("from", 1, 2);
#include <cstdio>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

namespace Engine {

class Trace {
 public:
  static bool On() { return on_; }
  // Writes to a file ("-" is standard output). Returns false if it cannot open it.
  static bool OpenFile(const std::string& path);
  // Collects lines in memory (tests).
  static void CaptureTo(std::string* sink);
  static void Close();

  class Line {
   public:
    Line(Line&&) = delete;
    ~Line();
    Line& Str(std::string_view key, std::string_view value);
    Line& Int(std::string_view key, long long value);
    Line& Num(std::string_view key, double value);
    Line& Bool(std::string_view key, bool value);
    Line& Null(std::string_view key);
    Line& Vec(std::string_view key, const glm::vec3& v);
    Line& Cell(std::string_view key, int c, int r);
    // A pre-formatted JSON value (arrays of cells and the like).
    Line& Raw(std::string_view key, std::string_view json);

   private:
    friend class Trace;
    Line() = default;
    void Key(std::string_view key);
  };
  static Line Begin(std::string_view ev);

  static void AppendEscaped(std::string& out, std::string_view s);
  static void AppendNumber(std::string& out, double v);

 private:
  static inline bool on_ = false;
};

}  // namespace Engine
