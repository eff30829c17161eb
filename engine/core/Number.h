#pragma once
// Reading a float from text the way std::from_chars does (general format, the
// "C" locale whatever the process's locale, no leading space or '+', the
// value nearest to the decimal text), for standard libraries that lack the
// floating-point overload. Parses the longest number at the start of
// [first, last) and stops there, so "1,2" reads 1 and leaves ",2".
//
// Usage:
//   float v = 0.0f;
//   const char* end = nullptr;
//   if (Engine::ParseFloat(s.data(), s.data() + s.size(), v, &end) && end == s.data() + s.size()) ...
namespace Engine {

// True when [first, last) starts with a number that fits a float; `out` and
// `*end` (past the number) are set only then. Out-of-range numbers (beyond
// the float range, or so small they round to zero) are refused.
bool ParseFloat(const char* first, const char* last, float& out, const char** end);

}  // namespace Engine
