#include "game/themes/ThemeManager.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/DataFile.h"
#include "engine/core/Resources.h"
#include "engine/core/Trace.h"

namespace Halvik::Ostra {

namespace {

// Line and column (from 1) of a byte offset.
std::string Where(const std::string& file, std::string_view text, size_t offset) {
  int line = 1, col = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return file + ":" + std::to_string(line) + ":" + std::to_string(col);
}

// Where a key is written in the text: good enough to point at a value of a
// file this small.
std::string WhereKey(const std::string& file, std::string_view text, const std::string& key) {
  const size_t at = text.find("\"" + key + "\"");
  return Where(file, text, at == std::string_view::npos ? 0 : at);
}

template <class E>
E ReadDefault(const nlohmann::json& section, const char* key, std::optional<E> (*parse)(std::string_view),
              const std::string& file, std::string_view text) {
  auto it = section.find(key);
  if (it == section.end()) throw ThemeDataError(WhereKey(file, text, "ThemeManager") + ": missing " + key);
  if (!it->is_string()) throw ThemeDataError(WhereKey(file, text, key) + ": " + key + " needs a value name");
  const std::string name = it->get<std::string>();
  const std::optional<E> v = parse(name);
  if (!v) throw ThemeDataError(WhereKey(file, text, key) + ": " + key + ": unknown value \"" + name + "\"");
  return *v;
}

}  // namespace

ThemeManager::ThemeManager(::ColorCombinations colors, Ostra::CameraStyle camera, Ostra::EnvironmentStyle environment)
    : m_DefaultColorCombination(colors), m_DefaultCameraStyle(camera), m_DefaultEnvironmentStyle(environment) {}

void ThemeManager::RegisterAsset(const std::string& path) {
  const Engine::DataFile::Result file = Engine::DataFile::Read(path);
  if (!file) throw ThemeDataError(path + ":1:1: cannot read the file: " + file.error);
  RegisterAssetFromText(file.text, path);
}

void ThemeManager::RegisterAssetFromText(std::string_view text, const std::string& fileName) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    const size_t at = e.byte > 0 ? e.byte - 1 : 0;
    std::string what = e.what();
    // nlohmann's text carries its own position; keep what follows it.
    const size_t column = what.find("column ");
    const size_t cut = column == std::string::npos ? std::string::npos : what.find(": ", column);
    if (cut != std::string::npos) what = what.substr(cut + 2);
    throw ThemeDataError(Where(fileName, text, at) + ": " + what);
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double, which the parser reports without a position.
    std::string what = e.what();
    if (const size_t cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
    throw ThemeDataError(Where(fileName, text, 0) + ": " + what);
  }
  if (!j.is_object() || !j.contains("ThemeManager") || !j["ThemeManager"].is_object())
    throw ThemeDataError(fileName + ":1:1: needs a \"ThemeManager\" object");
  const nlohmann::json& s = j["ThemeManager"];
  const auto colors =
      ReadDefault<::ColorCombinations>(s, "m_DefaultColorCombination", ParseColorCombinations, fileName, text);
  const auto camera = ReadDefault<Ostra::CameraStyle>(s, "m_DefaultCameraStyle", ParseCameraStyle, fileName, text);
  const auto environment =
      ReadDefault<Ostra::EnvironmentStyle>(s, "m_DefaultEnvironmentStyle", ParseEnvironmentStyle, fileName, text);
  Engine::Resources::Register(kAssetPath, [=] { return std::make_unique<ThemeManager>(colors, camera, environment); });
}

void ThemeManager::ChangeColorCombination(::ColorCombinations value) {
  if (value == _currentColorCombination) return;
  _currentColorCombination = value;
  _currentTriggerKey->ColorCombinations = value;
  Announce(VisualConfigType::ColorCombination, static_cast<int>(value), EnumName(value));
}

void ThemeManager::ChangeCameraStyle(Ostra::CameraStyle value) {
  if (value == _currentCameraStyle) return;
  _currentCameraStyle = value;
  _currentTriggerKey->CameraStyle = value;
  Announce(VisualConfigType::Camera, static_cast<int>(value), EnumName(value));
}

void ThemeManager::ChangeEnvironmentStyle(Ostra::EnvironmentStyle value) {
  if (value == _currentEnvironmentStyle) return;
  _currentEnvironmentStyle = value;
  _currentTriggerKey->EnvironmentStyle = value;
  Announce(VisualConfigType::Environment, static_cast<int>(value), EnumName(value));
}

void ThemeManager::Reset() {
  ChangeColorCombination(m_DefaultColorCombination);
  ChangeCameraStyle(m_DefaultCameraStyle);
  ChangeEnvironmentStyle(m_DefaultEnvironmentStyle);
}

void ThemeManager::Announce(VisualConfigType type, int value, const char* name) {
  if (Engine::Trace::On()) Engine::Trace::Begin("theme_changed").Str("type", EnumName(type)).Str("value", name);
  ThemeChanged.Invoke(type, value);
}

const std::vector<std::pair<std::string_view, EnumGeneration::EnumGeneratorAttribute>>& ThemeManager::FieldMarkers() {
  using EnumGeneration::EnumGeneratorAttribute;
  static const std::vector<std::pair<std::string_view, EnumGeneratorAttribute>> markers = {
      {"m_DefaultColorCombination", EnumGeneratorAttribute(typeid(::ColorCombinations), "game/themes/ThemeStyles.h")},
      {"m_DefaultCameraStyle", EnumGeneratorAttribute(typeid(Ostra::CameraStyle), "game/themes/ThemeStyles.h")},
      {"m_DefaultEnvironmentStyle",
       EnumGeneratorAttribute(typeid(Ostra::EnvironmentStyle), "game/themes/ThemeStyles.h")},
  };
  return markers;
}

}  // namespace Halvik::Ostra
