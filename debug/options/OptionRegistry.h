#pragma once
// The registry the debug panel reads: option containers, each a list of
// options described by name, category and kind. A property is read and written
// as an int (an enumeration by its value, named by enumNames; a whole number
// within its range); a button runs its action. The headless script's debug
// steps reach the same options, and a value an option does not take is
// refused with a message that names the option and what it takes.
//
//   OptionRegistry::AddOptionContainer("DebugOptions", DebugOptions::Current().Describe());
//   OptionRegistry::Apply("ColorCombination", "GreenField", true);
//   OptionRegistry::Check(*OptionRegistry::Find("CameraFollowMode"), "-1", true);
//     // "CameraFollowMode takes Follow, LightFollow, LightFollow2 or Static (or 0 to 3), not \"-1\""
#include <functional>
#include <string>
#include <string_view>
#include <utility>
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
  // Int: the lowest and highest value taken (both inclusive), asked when a
  // value is checked; none takes any int.
  std::function<std::pair<int, int>()> range;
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
  // option or the value does not fit it; `why` then gets the reason.
  static bool Apply(std::string_view name, std::string_view value, bool hasValue, std::string* why = nullptr);
  // Why the step does not suit the option, or "" when it does: a button takes
  // no value; a property needs one it takes.
  static std::string Check(const OptionInfo& option, std::string_view value, bool hasValue);
  // Sets a property to v. An enumeration refuses a v that is none of its
  // values (a log line says what it takes); a whole number is brought into
  // its range. False when nothing was set.
  static bool Set(const OptionInfo& option, int v);
  // What a property takes, as a message says it: "Follow, LightFollow,
  // LightFollow2 or Static (or 0 to 3)", "a whole number from 0 to 12".
  static std::string Values(const OptionInfo& option);
  // "A", "A or B", "A, B or C".
  static std::string Alternatives(const std::vector<std::string>& names);
  // Categories in the order their first option appears.
  static std::vector<std::string> Categories(const OptionContainer& c);
};

}  // namespace Ostra::Debug
