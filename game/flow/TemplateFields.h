#pragma once
// Typed entries for the engine's field tables, with strict value checks: a
// level file that writes 1 where a flag is meant, or "fast" where seconds are
// meant, is told so instead of being quietly converted.
#include <optional>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Templates.h"
#include "game/flow/Direction.h"

namespace Halvik::Ostra {

// Why a value does not fit a field of this type, or nothing when it does.
// Enumerations are checked here as far as being a name; the field's own setter
// knows its names.
std::optional<std::string> CheckFieldValue(Engine::FieldType type, const nlohmann::json& value);

namespace FieldsDetail {
inline void Require(Engine::FieldType type, const nlohmann::json& v) {
  if (auto why = CheckFieldValue(type, v)) throw Engine::FieldError(*why);
}
template <class T>
constexpr Engine::FieldType TypeOf() {
  if constexpr (std::is_same_v<T, bool>) return Engine::FieldType::Bool;
  else if constexpr (std::is_same_v<T, int>) return Engine::FieldType::Int;
  else if constexpr (std::is_same_v<T, float>) return Engine::FieldType::Float;
  else if constexpr (std::is_same_v<T, std::string>) return Engine::FieldType::String;
  else if constexpr (std::is_same_v<T, glm::vec2>) return Engine::FieldType::Vec2;
  else if constexpr (std::is_same_v<T, glm::vec3>) return Engine::FieldType::Vec3;
  else if constexpr (std::is_same_v<T, glm::vec4>) return Engine::FieldType::Color;
  else if constexpr (std::is_same_v<T, Direction>) return Engine::FieldType::Enum;
}
template <class T>
T Read(const nlohmann::json& v) {
  if constexpr (std::is_same_v<T, glm::vec2>) return {v[0].get<float>(), v[1].get<float>()};
  else if constexpr (std::is_same_v<T, glm::vec3>) return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  else if constexpr (std::is_same_v<T, glm::vec4>)
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() > 3 ? v[3].get<float>() : 1.0f};
  else if constexpr (std::is_same_v<T, Direction>) {
    auto d = DirectionFromName(v.get<std::string>());
    if (!d) throw Engine::FieldError("\"" + v.get<std::string>() + "\" is no direction (None, Up, Right, Down, Left)");
    return *d;
  } else return v.get<T>();
}
template <class T>
nlohmann::json Write(const T& x) {
  if constexpr (std::is_same_v<T, glm::vec2>) return {x.x, x.y};
  else if constexpr (std::is_same_v<T, glm::vec3>) return {x.x, x.y, x.z};
  else if constexpr (std::is_same_v<T, glm::vec4>) return {x.x, x.y, x.z, x.w};
  else if constexpr (std::is_same_v<T, Direction>) return std::string(DirectionName(x));
  else return x;
}
}  // namespace FieldsDetail

// A field stored in a member of class C:  Field("m_Interval", &HammerBlock::m_Interval)
template <class C, class T>
Engine::FieldInfo Field(std::string name, T C::*member) {
  constexpr Engine::FieldType type = FieldsDetail::TypeOf<T>();
  return Engine::FieldInfo{std::move(name), type,
                           [member](Engine::Component& c, const nlohmann::json& v) {
                             FieldsDetail::Require(type, v);
                             static_cast<C&>(c).*member = FieldsDetail::Read<T>(v);
                           },
                           [member](const Engine::Component& c) {
                             return FieldsDetail::Write(static_cast<const C&>(c).*member);
                           },
                           [](const nlohmann::json& v) {
                             FieldsDetail::Require(type, v);
                             (void)FieldsDetail::Read<T>(v);
                           },
                           {},
                           [member](Engine::Component& c, const nlohmann::json& v) {
                             static_cast<C&>(c).*member = FieldsDetail::Read<T>(v);
                           }};
}

// A field naming another template, of a kind of templateClass, kept by name
// until the owner instantiates it.
template <class C>
Engine::FieldInfo TemplateField(std::string name, std::string C::*member, std::string templateClass) {
  Engine::FieldInfo f = Field(std::move(name), member);
  f.type = Engine::FieldType::Template;
  f.templateClass = std::move(templateClass);
  return f;
}

}  // namespace Halvik::Ostra
