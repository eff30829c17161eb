/*
 * Looks up a field's table entry by the component's type name and writes a JSON value through the
 * entry's setter, turning failures into exceptions that name the field and type.
 */
#include "framework/utilities/ReflectionHelper.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace Halvik::Utilities {

const Engine::FieldInfo* ReflectionHelper::GetFieldInfo(std::string_view typeName, std::string_view fieldName) {
  return Engine::Classes::FindField(typeName, fieldName);
}

void ReflectionHelper::SetFieldValue(Engine::Component* obj, std::string_view fieldName, const nlohmann::json& val) {
  if (!obj) throw std::invalid_argument("Value cannot be null. (Parameter 'obj')");
  const Engine::FieldInfo* field = GetFieldInfo(obj->TypeName(), fieldName);
  if (!field)
    throw std::out_of_range("Couldn't find field " + std::string(fieldName) + " in type " +
                            FullTypeName(typeid(*obj)) + " (Parameter 'fieldName')");
  // Only JSON errors are translated, so that the message names the field and the expected type;
  // other exceptions from the setter pass through unchanged.
  try {
    field->set(*obj, val);
  } catch (const nlohmann::json::exception&) {
    throw Engine::FieldError("field " + field->name + " of " + obj->TypeName() + " needs a " +
                             Engine::FieldTypeName(field->type));
  }
}

std::string ReflectionHelper::FullTypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
  // the raw type name is returned instead.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                               std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace Halvik::Utilities
