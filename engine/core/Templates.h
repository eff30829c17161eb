#pragma once
// Named templates and the field tables behind them.
//
// Each component class that templates configure has one field table: its
// editor-set fields by name, with a type and a setter. The same table serves
// the template catalogue, a level file's local overrides and set-field-by-name.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace Engine {

// Template: the name of another template (the enemy of a spawn block, the item of an item block).
enum class FieldType { Bool, Int, Float, String, Vec2, Vec3, Color, Enum, Object, Template };
const char* FieldTypeName(FieldType t);

// Thrown by a setter when a value has the wrong type or range.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FieldInfo {
  std::string name;
  FieldType type;
  std::function<void(Component&, const nlohmann::json&)> set;
  std::function<nlohmann::json(const Component&)> get;
  // Throws FieldError for a value that set would refuse, with no component at
  // hand: loaders run it on every value before anything is built. Optional.
  std::function<void(const nlohmann::json&)> check;
  // A Template field: the class the named template must be a kind of.
  std::string templateClass;
  // Sets a value that check has passed, without checking it again: a
  // template's values are checked once and set on every copy. Optional.
  std::function<void(Component&, const nlohmann::json&)> setChecked;
};

class FieldTable {
 public:
  FieldTable& Add(FieldInfo f) {
    fields_.push_back(std::move(f));
    ++revision_;
    return *this;
  }
  const FieldInfo* Find(std::string_view name) const;
  const std::vector<FieldInfo>& Fields() const { return fields_; }
  // Counts additions to any table, so lookups resolved once can tell they are stale.
  static uint64_t Revision() { return revision_; }

 private:
  std::vector<FieldInfo> fields_;
  static inline uint64_t revision_ = 0;
};

// A component class known by name: how to add it and its fields (own and inherited).
struct ClassInfo {
  std::string name;
  std::string base;  // empty for none
  std::function<Component*(GameObject&)> add;
  FieldTable fields;
};

class Classes {
 public:
  static ClassInfo& Register(std::string name, std::string base, std::function<Component*(GameObject&)> add);
  static const ClassInfo* Find(std::string_view name);
  // Looks the field up in the class and then in its bases.
  static const FieldInfo* FindField(std::string_view className, std::string_view field);
  static bool IsA(std::string_view className, std::string_view base);
};

// A template: a recipe that builds an object tree, then the field values set on
// the component of its root whose class is the template's class.
struct TemplateDef {
  std::string name;
  std::string className;
  nlohmann::json fields = nlohmann::json::object();
  std::function<GameObject*(Transform* parent)> build;  // optional; default: an object with the class added
};

class Templates {
 public:
  static void Register(TemplateDef def);
  static const TemplateDef* Find(std::string_view name);
  static bool Has(std::string_view name) { return Find(name) != nullptr; }
  // Builds a fresh copy; overrides are applied after the template's own fields.
  static GameObject* Instantiate(std::string_view name, Transform* parent,
                                 const nlohmann::json& overrides = nlohmann::json::object());
  // Sets fields on a component through its class's table; throws FieldError.
  static void ApplyFields(Component& c, std::string_view className, const nlohmann::json& fields);
  static void Clear();
};

}  // namespace Engine
