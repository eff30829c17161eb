/*
 * Keeps the list of option containers and stands between incoming values and the options'
 * callbacks. Text comes in through Apply, which finds the option by name, has Check judge the
 * value and only then presses or sets. Numbers come in through Set, which clamps whole numbers but
 * refuses unknown enumeration values. Both rest on RangeOf, and Values words the same limits for
 * the messages.
 */
#include "debug/options/OptionRegistry.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/core/Log.h"
#include "engine/core/Statics.h"

namespace Ostra::Debug {

namespace {
std::vector<OptionContainer>& Registered() {
  // Built on first use, so code running during static initialisation in another file can already
  // reach it.
  static std::vector<OptionContainer> containers;
  return containers;
}
Engine::StaticReset reset_([] { Registered().clear(); });

bool ParseInt(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  // The whole text must be used up: "12" passes, while "12a", an empty text or a number too large
  // for an int fails.
  return ec == std::errc() && p == end && !text.empty();
}

std::pair<int, int> RangeOf(const OptionInfo& o) {
  // Four names give 0 to 3. With no names the range is 0 to -1, which no value fits.
  if (o.kind == OptionInfo::Kind::Enum) return {0, static_cast<int>(o.enumNames.size()) - 1};
  return o.range ? o.range() : std::pair{INT_MIN, INT_MAX};
}

// The value of a property's text, when it is one the property takes.
bool ValueOf(const OptionInfo& o, std::string_view text, int& v) {
  // Names are tried before numbers; a text that matches no name may still be an index, so "Static"
  // and "3" can mean the same value.
  if (o.kind == OptionInfo::Kind::Enum) {
    auto it = std::find(o.enumNames.begin(), o.enumNames.end(), text);
    if (it != o.enumNames.end()) {
      v = static_cast<int>(it - o.enumNames.begin());
      return true;
    }
  }
  if (!ParseInt(text, v)) return false;
  const auto [lo, hi] = RangeOf(o);
  return v >= lo && v <= hi;
}
}  // namespace

void OptionRegistry::AddOptionContainer(std::string name, std::vector<OptionInfo> options) {
  // Growing the list can move the containers, so a pointer obtained from Find should not be kept
  // across this call.
  Registered().push_back({std::move(name), std::move(options)});
}

bool OptionRegistry::HasContainer(std::string_view name) {
  return std::any_of(Registered().begin(), Registered().end(), [&](const OptionContainer& c) { return c.name == name; });
}

const std::vector<OptionContainer>& OptionRegistry::Containers() { return Registered(); }

const OptionInfo* OptionRegistry::Find(std::string_view name) {
  for (const auto& c : Registered())
    for (const auto& o : c.options)
      if (o.name == name) return &o;
  return nullptr;
}

bool OptionRegistry::Apply(std::string_view name, std::string_view value, bool hasValue, std::string* why) {
  const OptionInfo* o = Find(name);
  std::string problem = o ? Check(*o, value, hasValue) : "no debug option " + std::string(name);
  // When no option was found, problem is already filled, so the test stops before it uses the null
  // o.
  if (problem.empty() && !(o->kind == OptionInfo::Kind::Button ? static_cast<bool>(o->press) : static_cast<bool>(o->set)))
    problem = o->name + " does nothing here";
  if (!problem.empty()) {
    if (why) *why = std::move(problem);
    return false;
  }
  if (o->kind == OptionInfo::Kind::Button) {
    o->press();
    return true;
  }
  int v = 0;
  // The result is not tested because Check has already accepted this same text.
  ValueOf(*o, value, v);
  o->set(v);
  return true;
}

std::string OptionRegistry::Check(const OptionInfo& o, std::string_view value, bool hasValue) {
  if (o.kind == OptionInfo::Kind::Button) return hasValue ? o.name + " is a button: it takes no value" : "";
  if (!hasValue) return o.name + " needs a value: " + Values(o);
  int v = 0;
  return ValueOf(o, value, v) ? "" : o.name + " takes " + Values(o);
}

bool OptionRegistry::Set(const OptionInfo& o, int v) {
  if (o.kind == OptionInfo::Kind::Button || !o.set) return false;
  const auto [lo, hi] = RangeOf(o);
  if (o.kind == OptionInfo::Kind::Int) {
    // std::clamp requires low not to exceed high; the max turns a range such as 0 to -1 into 0 to
    // 0.
    o.set(std::clamp(v, lo, std::max(lo, hi)));
    return true;
  }
  if (v < lo || v > hi) {
    Engine::Log::Warning("debug option " + o.name + " takes " + Values(o) + ", not " + std::to_string(v));
    return false;
  }
  o.set(v);
  return true;
}

std::string OptionRegistry::Values(const OptionInfo& o) {
  if (o.kind == OptionInfo::Kind::Button) return "nothing";
  const auto [lo, hi] = RangeOf(o);
  if (o.kind == OptionInfo::Kind::Enum)
    return Alternatives(o.enumNames) + " (or 0 to " + std::to_string(hi) + ")";
  std::string s = "a whole number";
  if (lo != INT_MIN) s += " from " + std::to_string(lo);
  if (hi != INT_MAX) s += " to " + std::to_string(hi);
  return s;
}

std::string OptionRegistry::Alternatives(const std::vector<std::string>& names) {
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) {
    // For three names the separators are ", " and then " or ", giving "A, B or C".
    if (i > 0) s += i + 1 == names.size() ? " or " : ", ";
    s += names[i];
  }
  return s;
}

std::vector<std::string> OptionRegistry::Categories(const OptionContainer& c) {
  std::vector<std::string> out;
  for (const auto& o : c.options)
    if (std::find(out.begin(), out.end(), o.category) == out.end()) out.push_back(o.category);
  return out;
}

}  // namespace Ostra::Debug
