// ParseFloat stands in for std::from_chars where the standard library lacks
// the float overload (the web build's): on the desktop both must read every
// text alike, the value to the last bit and where the number stops.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <string>

#include "engine/core/Number.h"

namespace {

struct Reading {
  bool ok = false;
  float value = 0.0f;
  size_t used = 0;
};

Reading ByFromChars(const std::string& s) {
  Reading r;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), r.value);
  r.ok = ec == std::errc();
  r.used = r.ok ? static_cast<size_t>(p - s.data()) : 0;
  if (!r.ok) r.value = 0.0f;
  return r;
}

Reading ByParseFloat(const std::string& s) {
  Reading r;
  const char* end = nullptr;
  r.ok = Engine::ParseFloat(s.data(), s.data() + s.size(), r.value, &end);
  r.used = r.ok ? static_cast<size_t>(end - s.data()) : 0;
  if (!r.ok) r.value = 0.0f;
  return r;
}

TEST(ParseFloatTest, ReadsEveryTextAsFromCharsDoes) {
  const char* texts[] = {
      // plain numbers, signs, points, exponents
      "0", "-0", "1", "-1.5", "3.25", ".5", "5.", "-.5", "007", "1e3", "1E-3", "2.5e+2", "1e", "1e+", "1e-x",
      "0.1", "0.3", "1.17549435e-38", "3.40282347e+38", "123456789012345678901234567890",
      "0.30000001192092896", "16777217", "1.000000059604644775390625",
      // what from_chars does not take: a leading '+' or space, hex, nothing
      "+1", " 1", "\t2", "0x10", "0x", "x1", "", "-", ".", "-.", "e5", ",1",
      // out of range: beyond the float range, or so small it rounds to zero
      "1e39", "-1e39", "1e-50", "1e-46",
      // words
      "inf", "-inf", "Infinity", "INF", "infinit", "nan", "NaN", "nan(123)", "nan(", "-nan",
      // a number followed by more text stops before it
      "1,2,3", "2.5px", "4 5", "1.5e3.2", "7-"};
  for (const char* t : texts) {
    SCOPED_TRACE(std::string("\"") + t + "\"");
    const Reading want = ByFromChars(t), got = ByParseFloat(t);
    EXPECT_EQ(got.ok, want.ok);
    EXPECT_EQ(got.used, want.used);
    if (!want.ok) continue;
    if (want.value != want.value) {
      EXPECT_NE(got.value, got.value) << "a NaN";
    } else {
      EXPECT_EQ(std::memcmp(&got.value, &want.value, sizeof(float)), 0) << got.value << " against " << want.value;
    }
  }
}

}  // namespace
