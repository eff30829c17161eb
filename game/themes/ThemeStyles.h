#pragma once
// The three dimensions of a level's look and the name of the one that changed.
// The value 0, CreateNew, is where the authoring tool adds new values; at run
// time it is no real style, and in a theme key it means "any value".
#include <optional>
#include <string_view>

enum class ColorCombinations : int { CreateNew = 0, Purple = 1, GreenField = 2, LightBlue = 3 };

namespace Halvik::Ostra {

enum class CameraStyle : int { CreateNew = 0, FrontView = 1, TiltedView = 2, TiltedZoomedView = 3 };
enum class EnvironmentStyle : int { CreateNew = 0, OpenField1 = 1, RoofTop1 = 2 };
enum class VisualConfigType : int { ColorCombination = 0, Camera = 1, Environment = 2 };

// Value names as written in data files and traces ("TiltedView"); "?" for a
// value outside the enumeration.
const char* EnumName(ColorCombinations v);
const char* EnumName(CameraStyle v);
const char* EnumName(EnvironmentStyle v);
const char* EnumName(VisualConfigType v);
// The value of that name, or none.
std::optional<ColorCombinations> ParseColorCombinations(std::string_view name);
std::optional<CameraStyle> ParseCameraStyle(std::string_view name);
std::optional<EnvironmentStyle> ParseEnvironmentStyle(std::string_view name);
// The real values' names, comma separated, for messages ("Purple, GreenField, LightBlue").
const char* ColorCombinationNames();
const char* CameraStyleNames();
const char* EnvironmentStyleNames();

}  // namespace Halvik::Ostra
