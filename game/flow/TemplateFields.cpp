#include "game/flow/TemplateFields.h"

#include "engine/core/Json.h"

namespace Halvik::Ostra {

namespace {
bool NumberArray(const nlohmann::json& v, size_t minSize, size_t maxSize) {
  if (!v.is_array() || v.size() < minSize || v.size() > maxSize) return false;
  for (auto& x : v)
    if (!x.is_number()) return false;
  return true;
}
}  // namespace

std::optional<std::string> CheckFieldValue(Engine::FieldType type, const nlohmann::json& v) {
  using Engine::FieldType;
  bool ok = false;
  switch (type) {
    case FieldType::Bool: ok = v.is_boolean(); break;
    case FieldType::Int: ok = v.is_number_integer(); break;
    case FieldType::Float: ok = v.is_number(); break;
    case FieldType::String:
    case FieldType::Enum:
    case FieldType::Template: ok = v.is_string(); break;
    case FieldType::Vec2: ok = NumberArray(v, 2, 2); break;
    case FieldType::Vec3: ok = NumberArray(v, 3, 3); break;
    case FieldType::Color: ok = NumberArray(v, 3, 4); break;
    case FieldType::Object: ok = v.is_object(); break;
  }
  if (ok) return std::nullopt;
  std::string what = std::string("needs a ") + Engine::FieldTypeName(type);
  if (type == FieldType::Vec2) what += " [x, y]";
  if (type == FieldType::Vec3) what += " [x, y, z]";
  if (type == FieldType::Color) what += " [r, g, b] or [r, g, b, a]";
  return what + ", not " + Engine::Brief(v);
}

}  // namespace Halvik::Ostra
