#pragma once
// The looks of the templates: each builds the object tree of one kind of
// template (its visible parts, its effect objects) and wires the parts into
// the component's fields. The catalogue names a look per template; every
// piece of a template's appearance is made here, in its look.
#include <functional>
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
  // What builds a template's copies: an object named after the template,
  // with the class's component added and the look's parts under it. The
  // class and the look are found by name at the first copy made once the
  // class is registered, and kept for every later copy of the template.
  static std::function<Engine::GameObject*(Engine::Transform*)> Builder(std::string look, std::string templateName,
                                                                        std::string className);
};

}  // namespace Halvik::Ostra::Blocks
