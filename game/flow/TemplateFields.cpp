/*
 * Decides whether a JSON value fits a field type without converting it, and words the refusal when
 * it does not. CheckFieldValue picks one test by type, then chooses between a range message and a
 * type message.
 */
#include "game/flow/TemplateFields.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Json.h"

namespace Halvik::Ostra {

namespace {
// A number a float field can hold: beyond the float range it would turn into
// infinity when the field is set.
bool FloatNumber(const nlohmann::json& v) {
  // The type test must come first, since get would throw on a non-number. Whole numbers pass too;
  // 1e39 is refused.
  return v.is_number() && std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
}

bool IntNumber(const nlohmann::json& v) {
  if (!v.is_number_integer()) return false;
  // Values stored as unsigned are compared as unsigned, since one above the int64 range could turn
  // negative in the signed read below and slip through. A number written 1.0 is no integer and was
  // refused above.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  const std::int64_t n = v.get<std::int64_t>();
  return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
}

bool NumberArray(const nlohmann::json& v, size_t minSize, size_t maxSize) {
  if (!v.is_array() || v.size() < minSize || v.size() > maxSize) return false;
  for (auto& x : v)
    if (!FloatNumber(x)) return false;
  return true;
}
}  // namespace

std::optional<std::string> CheckFieldValue(Engine::FieldType type, const nlohmann::json& v) {
  using Engine::FieldType;
  // A type the switch does not list stays refused.
  bool ok = false;
  switch (type) {
    case FieldType::Bool: ok = v.is_boolean(); break;
    case FieldType::Int: ok = IntNumber(v); break;
    case FieldType::Float: ok = FloatNumber(v); break;
    case FieldType::String:
    case FieldType::Enum:
    case FieldType::Template: ok = v.is_string(); break;
    case FieldType::Vec2: ok = NumberArray(v, 2, 2); break;
    case FieldType::Vec3: ok = NumberArray(v, 3, 3); break;
    case FieldType::Color: ok = NumberArray(v, 3, 4); break;
    case FieldType::Object: ok = v.is_object(); break;
  }
  if (ok) return std::nullopt;
  // A number can fail the float test only by its size, so the message gives the range instead of
  // the type.
  if (type == FieldType::Float && v.is_number()) return "needs a number from -3.4e38 to 3.4e38, not " + Engine::Brief(v);
  if (type == FieldType::Int && v.is_number_integer())
    return "needs a whole number from -2147483648 to 2147483647, not " + Engine::Brief(v);
  std::string what = std::string("needs a ") + Engine::FieldTypeName(type);
  if (type == FieldType::Vec2) what += " [x, y]";
  if (type == FieldType::Vec3) what += " [x, y, z]";
  if (type == FieldType::Color) what += " [r, g, b] or [r, g, b, a]";
  return what + ", not " + Engine::Brief(v);
}

}  // namespace Halvik::Ostra
