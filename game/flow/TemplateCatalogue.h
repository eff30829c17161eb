#pragma once
// The template catalogue (assets/templates.json): every template levels may
// name, with its class, the look that builds its object tree, and the values
// of its editor-set fields. A template may derive from another one, taking its
// class, look and fields and overriding some.
//
//   { "format": 1,
//     "templates": {
//       "path":  { "class": "PathBlock", "look": "floor", "m_IsAffectedByColour": true },
//       "spawn": { "base": "path", "class": "PlayerSpawnBlock", "look": "spawn" } } }
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Templates.h"

namespace Halvik::Ostra {

struct CatalogueTemplate {
  std::string name;
  std::string className;
  std::string look;
  nlohmann::json fields = nlohmann::json::object();  // own and inherited values
};

class TemplateCatalogue {
 public:
  // Throws LevelFileError; a refused catalogue registers nothing.
  static TemplateCatalogue Load(const std::string& path);
  static TemplateCatalogue Parse(std::string_view text, const std::string& file);

  const CatalogueTemplate* Find(std::string_view name) const;
  const std::string& File() const { return file_; }
  size_t Size() const { return templates_.size(); }
  // Registers every template with the engine, so Templates::Instantiate builds
  // it with its look and fields.
  void Register() const;

  // Why a value cannot be given to a class's field, or "" when it can.
  std::string CheckField(std::string_view className, std::string_view field, const nlohmann::json& value) const;
  // Why a template field cannot name this template ("" when it can): it must be
  // in the catalogue and of the field's kind (an enemy, an item).
  std::string CheckNamedTemplate(const Engine::FieldInfo& field, const std::string& name) const;

 private:
  std::string file_;
  std::map<std::string, CatalogueTemplate, std::less<>> templates_;
};

// Registers the game's component classes and their field tables; safe to call again.
void RegisterGameClasses();

}  // namespace Halvik::Ostra
