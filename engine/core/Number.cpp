/*
 * Reads one float from the front of a character range, with '.' as the decimal point whatever the
 * process's locale. A scanner first measures the prefix that forms a number; only that prefix is
 * copied, terminated and given to strtof, which must consume all of it. The outputs are written
 * only on success, with *end just past the number.
 */
#include "engine/core/Number.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Engine {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithWord(const char* p, const char* last, const char* word) {
  const size_t n = std::strlen(word);
  if (static_cast<size_t>(last - p) < n) return false;
  // Setting bit 0x20 lowers ASCII letters, so word must be in lower case.
  for (size_t i = 0; i < n; ++i)
    if ((p[i] | 0x20) != word[i]) return false;
  return true;
}

// The length of the number at the start of [p, last), 0 when there is none:
// -?(digits[.digits*]|.digits)([eE][+-]?digits)?, or -?inf[inity], or
// -?nan[(chars)].
size_t NumberLength(const char* first, const char* last) {
  const char* p = first;
  if (p < last && *p == '-') ++p;
  // The longer word is tried first, or "infinity" would end after "inf".
  if (StartsWithWord(p, last, "infinity")) return static_cast<size_t>(p + 8 - first);
  if (StartsWithWord(p, last, "inf")) return static_cast<size_t>(p + 3 - first);
  if (StartsWithWord(p, last, "nan")) {
    p += 3;
    const char* q = p;
    if (q < last && *q == '(') {
      ++q;
      while (q < last && (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
      // Without the closing parenthesis only the word counts: "nan(1" gives 3.
      if (q < last && *q == ')') p = q + 1;
    }
    return static_cast<size_t>(p - first);
  }
  const char* digits = p;
  while (p < last && IsDigit(*p)) ++p;
  bool any = p > digits;
  if (p < last && *p == '.') {
    const char* fraction = p + 1;
    const char* q = fraction;
    while (q < last && IsDigit(*q)) ++q;
    // "5." and ".5" are numbers, a lone "." is not.
    if (any || q > fraction) {
      p = q;
      any = true;
    }
  }
  if (!any) return 0;
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < last && (*q == '+' || *q == '-')) ++q;
    const char* exponent = q;
    while (q < last && IsDigit(*q)) ++q;
    // An exponent without digits is left unread: "1e+" gives 1.
    if (q > exponent) p = q;
  }
  return static_cast<size_t>(p - first);
}

}  // namespace

bool ParseFloat(const char* first, const char* last, float& out, const char** end) {
  const size_t n = NumberLength(first, last);
  if (n == 0) return false;
  // strtof needs a terminated copy, and reads the decimal point of the
  // process's locale: the copy has that one in place of '.'.
  const char* point = std::localeconv()->decimal_point;
  char small[64];
  std::string large;
  const char* text = small;
  size_t length = n;
  if (n < sizeof small && std::strcmp(point, ".") == 0) {
    std::memcpy(small, first, n);
    small[n] = '\0';
  } else {
    for (const char* p = first; p < first + n; ++p)
      if (*p == '.') large += point;
      else large += *p;
    text = large.c_str();
    // A decimal point of several bytes makes the copy longer than n.
    length = large.size();
  }
  errno = 0;
  char* stop = nullptr;
  const float v = std::strtof(text, &stop);
  if (stop != text + length) return false;
  // Overflow and underflow to zero are refused; a tiny nonzero result such as 1e-40 is kept even
  // if strtof reports ERANGE.
  if (errno == ERANGE && (std::isinf(v) || v == 0.0f)) return false;
  out = v;
  *end = first + n;
  return true;
}

}  // namespace Engine
