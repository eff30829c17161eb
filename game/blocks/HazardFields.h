#pragma once
// Field-table entries for the two value kinds that hazards and items add to
// the catalogue: an ease by name ("OutBack") and an animation curve
//   { "keys": [[time, value, inTangent, outTangent], ...] }
#include <string>

#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "game/flow/TemplateFields.h"

namespace Halvik::Ostra::Blocks {

// The ease named name, or throws FieldError listing the names.
Engine::Ease ParseEase(const nlohmann::json& v);
Engine::AnimationCurve ParseCurve(const nlohmann::json& v);
nlohmann::json WriteCurve(const Engine::AnimationCurve& c);

template <class C>
Engine::FieldInfo EaseField(std::string name, Engine::Ease C::*member) {
  return Engine::FieldInfo{std::move(name), Engine::FieldType::Enum,
                           [member](Engine::Component& c, const nlohmann::json& v) {
                             FieldsDetail::Require(Engine::FieldType::Enum, v);
                             static_cast<C&>(c).*member = ParseEase(v);
                           },
                           [member](const Engine::Component& c) {
                             return nlohmann::json(Engine::EaseName(static_cast<const C&>(c).*member));
                           },
                           [](const nlohmann::json& v) {
                             FieldsDetail::Require(Engine::FieldType::Enum, v);
                             (void)ParseEase(v);
                           }};
}

template <class C>
Engine::FieldInfo CurveField(std::string name, Engine::AnimationCurve C::*member) {
  return Engine::FieldInfo{std::move(name), Engine::FieldType::Object,
                           [member](Engine::Component& c, const nlohmann::json& v) {
                             FieldsDetail::Require(Engine::FieldType::Object, v);
                             static_cast<C&>(c).*member = ParseCurve(v);
                           },
                           [member](const Engine::Component& c) { return WriteCurve(static_cast<const C&>(c).*member); },
                           [](const nlohmann::json& v) {
                             FieldsDetail::Require(Engine::FieldType::Object, v);
                             (void)ParseCurve(v);
                           }};
}

}  // namespace Halvik::Ostra::Blocks
