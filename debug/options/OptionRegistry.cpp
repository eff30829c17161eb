#include "debug/options/OptionRegistry.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Statics.h"

namespace Ostra::Debug {

namespace {
std::vector<OptionContainer>& Registered() {
  static std::vector<OptionContainer> containers;
  return containers;
}
Engine::StaticReset reset_([] { Registered().clear(); });

bool ParseInt(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && !text.empty();
}
}  // namespace

void OptionRegistry::AddOptionContainer(std::string name, std::vector<OptionInfo> options) {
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

bool OptionRegistry::Apply(std::string_view name, std::string_view value, bool hasValue) {
  const OptionInfo* o = Find(name);
  if (!o) return false;
  if (o->kind == OptionInfo::Kind::Button) {
    if (hasValue || !o->press) return false;
    o->press();
    return true;
  }
  if (!hasValue || !o->set) return false;
  int v = 0;
  if (o->kind == OptionInfo::Kind::Enum) {
    auto it = std::find(o->enumNames.begin(), o->enumNames.end(), value);
    if (it != o->enumNames.end())
      v = static_cast<int>(it - o->enumNames.begin());
    else if (!ParseInt(value, v))
      return false;
  } else if (!ParseInt(value, v)) {
    return false;
  }
  o->set(v);
  return true;
}

std::vector<std::string> OptionRegistry::Categories(const OptionContainer& c) {
  std::vector<std::string> out;
  for (const auto& o : c.options)
    if (std::find(out.begin(), out.end(), o.category) == out.end()) out.push_back(o.category);
  return out;
}

}  // namespace Ostra::Debug
