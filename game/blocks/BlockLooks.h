#pragma once
// The looks of the templates: each builds the object tree of one kind of
// template (its visible parts, its effect objects) and wires the parts into
// the component's fields. The catalogue names a look per template; every
// piece of a template's appearance is made here, in its look.
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace Halvik::Ostra::Blocks {

class BlockLooks {
 public:
  static bool Has(std::string_view look);
  static std::string NameList();
  // Whether the look can dress a template of this class.
  static bool Suits(std::string_view look, std::string_view className);
  // The look a class gets when its template names none.
  static std::string DefaultFor(std::string_view className);
  // An object named after the template, with the class's component added and
  // the look's parts under it.
  static Engine::GameObject* Build(std::string_view look, const std::string& templateName,
                                   const std::string& className, Engine::Transform* parent);
};

}  // namespace Halvik::Ostra::Blocks
