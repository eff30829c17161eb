#pragma once
// Sets a component's field by name through the field tables of the engine's
// component classes (engine/core/Templates.h).
#include <string>
#include <string_view>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "engine/core/Templates.h"

namespace Halvik::Utilities {

class ReflectionHelper {
 public:
  // The field of that name in the class, then in its base, and so on up; none if absent.
  static const Engine::FieldInfo* GetFieldInfo(std::string_view typeName, std::string_view fieldName);
  // Throws std::invalid_argument (parameter "obj") when obj is none,
  // std::out_of_range (parameter "fieldName") when the field is missing, and
  // Engine::FieldError when val does not fit the field's type.
  static void SetFieldValue(Engine::Component* obj, std::string_view fieldName, const nlohmann::json& val);
  // The namespace-qualified C++ name of a type ("Halvik::Ostra::ThemeManager").
  static std::string FullTypeName(const std::type_info& type);
};

}  // namespace Halvik::Utilities
