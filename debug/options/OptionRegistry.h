#pragma once
// The registry the debug panel reads: option containers, each a list of
// options described by name, category and kind. A property is read and written
// as an int (an enumeration by its value, named by enumNames); a button runs
// its action. The headless script's debug steps reach the same options.
//
//   OptionRegistry::AddOptionContainer("DebugOptions", DebugOptions::Current().Describe());
//   OptionRegistry::Apply("ColorCombination", "GreenField", true);
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Ostra::Debug {

struct OptionInfo {
  enum class Kind { Button, Int, Enum };
  std::string name;
  std::string category;
  Kind kind = Kind::Button;
  std::vector<std::string> enumNames;  // Enum: the name of each value from 0
  std::function<void()> press;         // Button
  std::function<int()> get;            // Int, Enum
  std::function<void(int)> set;        // Int, Enum
};

struct OptionContainer {
  std::string name;
  std::vector<OptionInfo> options;  // in declaration order
};

class OptionRegistry {
 public:
  static void AddOptionContainer(std::string name, std::vector<OptionInfo> options);
  static bool HasContainer(std::string_view name);
  static const std::vector<OptionContainer>& Containers();
  // The first option of that name in any container, or none.
  static const OptionInfo* Find(std::string_view name);
  // Presses a button (no value) or sets a property from text: a number, or
  // for an enumeration one of its value names. False when there is no such
  // option or the value does not fit it.
  static bool Apply(std::string_view name, std::string_view value, bool hasValue);
  // Categories in the order their first option appears.
  static std::vector<std::string> Categories(const OptionContainer& c);
};

}  // namespace Ostra::Debug
