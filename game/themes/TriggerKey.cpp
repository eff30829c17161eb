/*
 * Turns a theme key into text and converts it to and from JSON. Loading reads the three dimensions
 * through one template, which pairs a JSON field with the parser of its enumeration. The
 * serializer for shared keys adds only a null form when saving and leaves the rest to the plain
 * key's conversions.
 */
#include "game/themes/TriggerKey.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Halvik::Ostra {

namespace {
// An absent field gives CreateNew, so a key may list just the dimensions it cares about. A field
// that is present must hold a string its parser knows. Any other string throws with the field and
// the name in the message, and a value that is no string throws from the JSON library.
template <class E>
E ReadDimension(const nlohmann::json& j, const char* key, std::optional<E> (*parse)(std::string_view)) {
  auto it = j.find(key);
  if (it == j.end()) return E::CreateNew;
  const std::string name = it->get<std::string>();
  if (auto v = parse(name)) return *v;
  throw std::invalid_argument(std::string("unknown ") + key + " \"" + name + "\"");
}
}  // namespace

std::string TriggerKey::ToString() const {
  return std::string("(") + EnumName(ColorCombinations) + ", " + EnumName(CameraStyle) + ", " +
         EnumName(EnvironmentStyle) + ")";
}

void to_json(nlohmann::json& j, const TriggerKey& k) {
  j = {{"ColorCombinations", EnumName(k.ColorCombinations)},
       {"CameraStyle", EnumName(k.CameraStyle)},
       {"EnvironmentStyle", EnumName(k.EnvironmentStyle)}};
}

void from_json(const nlohmann::json& j, TriggerKey& k) {
  if (!j.is_object()) throw std::invalid_argument("a theme key must be an object");
  k.ColorCombinations = ReadDimension<::ColorCombinations>(j, "ColorCombinations", ParseColorCombinations);
  k.CameraStyle = ReadDimension<Ostra::CameraStyle>(j, "CameraStyle", ParseCameraStyle);
  k.EnvironmentStyle = ReadDimension<Ostra::EnvironmentStyle>(j, "EnvironmentStyle", ParseEnvironmentStyle);
}

}  // namespace Halvik::Ostra

namespace nlohmann {

void adl_serializer<Halvik::Ostra::TriggerKeyRef>::to_json(json& j, const Halvik::Ostra::TriggerKeyRef& k) {
  if (k)
    j = *k;
  else
    j = nullptr;
}

void adl_serializer<Halvik::Ostra::TriggerKeyRef>::from_json(const json& j, Halvik::Ostra::TriggerKeyRef& k) {
  k = std::make_shared<Halvik::Ostra::TriggerKey>(j.get<Halvik::Ostra::TriggerKey>());
}

}  // namespace nlohmann
