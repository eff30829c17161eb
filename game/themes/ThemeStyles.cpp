/*
 * Converts the theme enums to names and, except for the config type, back again. One constant
 * table per enum serves printing, parsing and the name lists shown in error messages, so a new
 * value needs a row in its table to be known to all of them.
 */
#include "game/themes/ThemeStyles.h"

#include <array>
#include <string>
#include <utility>

namespace Halvik::Ostra {

namespace {

// The row count is part of the type. Too small a count fails to compile, while too large a one
// adds rows with a null name, which ParseIn must not compare.
template <class E, size_t N>
using Names = std::array<std::pair<E, const char*>, N>;

constexpr Names<ColorCombinations, 4> kColors = {{{ColorCombinations::CreateNew, "CreateNew"},
                                                  {ColorCombinations::Purple, "Purple"},
                                                  {ColorCombinations::GreenField, "GreenField"},
                                                  {ColorCombinations::LightBlue, "LightBlue"}}};
constexpr Names<CameraStyle, 4> kCameras = {{{CameraStyle::CreateNew, "CreateNew"},
                                             {CameraStyle::FrontView, "FrontView"},
                                             {CameraStyle::TiltedView, "TiltedView"},
                                             {CameraStyle::TiltedZoomedView, "TiltedZoomedView"}}};
constexpr Names<EnvironmentStyle, 3> kEnvironments = {{{EnvironmentStyle::CreateNew, "CreateNew"},
                                                       {EnvironmentStyle::OpenField1, "OpenField1"},
                                                       {EnvironmentStyle::RoofTop1, "RoofTop1"}}};
constexpr Names<VisualConfigType, 3> kConfigTypes = {{{VisualConfigType::ColorCombination, "ColorCombination"},
                                                      {VisualConfigType::Camera, "Camera"},
                                                      {VisualConfigType::Environment, "Environment"}}};

// A value without a row gives "?", so callers get a printable string and never null.
template <class E, size_t N>
const char* NameIn(const Names<E, N>& names, E v) {
  for (auto& [value, name] : names)
    if (value == v) return name;
  return "?";
}

// The match is exact, including case: "Purple" parses and "purple" gives nullopt. CreateNew has a
// row and is accepted too.
template <class E, size_t N>
std::optional<E> ParseIn(const Names<E, N>& names, std::string_view s) {
  for (auto& [value, name] : names)
    if (s == name) return value;
  return std::nullopt;
}

template <class E, size_t N>
std::string ListOf(const Names<E, N>& names) {
  std::string list;
  for (auto& [value, name] : names)
    if (static_cast<int>(value) != 0) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

}  // namespace

// The static string is built once and outlives the call, which keeps the returned pointer valid.
// The two functions below work the same way.
const char* ColorCombinationNames() {
  static const std::string list = ListOf(kColors);
  return list.c_str();
}
const char* CameraStyleNames() {
  static const std::string list = ListOf(kCameras);
  return list.c_str();
}
const char* EnvironmentStyleNames() {
  static const std::string list = ListOf(kEnvironments);
  return list.c_str();
}

// These return string literals, so the pointers can be kept without copying.
const char* EnumName(ColorCombinations v) { return NameIn(kColors, v); }
const char* EnumName(CameraStyle v) { return NameIn(kCameras, v); }
const char* EnumName(EnvironmentStyle v) { return NameIn(kEnvironments, v); }
const char* EnumName(VisualConfigType v) { return NameIn(kConfigTypes, v); }

std::optional<ColorCombinations> ParseColorCombinations(std::string_view s) { return ParseIn(kColors, s); }
std::optional<CameraStyle> ParseCameraStyle(std::string_view s) { return ParseIn(kCameras, s); }
std::optional<EnvironmentStyle> ParseEnvironmentStyle(std::string_view s) { return ParseIn(kEnvironments, s); }

}  // namespace Halvik::Ostra
