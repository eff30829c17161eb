/*
 * Turns a theme file into the run's theme state and announces changes to it. Registration checks
 * the text section by section, then stores the document and registers a factory that builds the
 * manager from the three defaults. At run time the Change methods keep the current values and the
 * shared key in step before Announce raises the event. Reset goes through the same methods, so
 * loading and later changes follow one path.
 */
#include "game/themes/ThemeManager.h"

#include <nlohmann/json.hpp>

#include "engine/core/DataFile.h"
#include "engine/core/Json.h"
#include "engine/core/Resources.h"
#include "engine/core/Trace.h"

namespace Halvik::Ostra {

namespace {

using Engine::JsonValue;

// The three names of a theme key; a dimension left out means any value.
void CheckKey(const JsonValue& key) {
  key.AllowOnly({"ColorCombinations", "CameraStyle", "EnvironmentStyle"});
  if (auto v = key.Find("ColorCombinations")) v->Named(ParseColorCombinations, "colour combination", ColorCombinationNames());
  if (auto v = key.Find("CameraStyle")) v->Named(ParseCameraStyle, "camera style", CameraStyleNames());
  if (auto v = key.Find("EnvironmentStyle")) v->Named(ParseEnvironmentStyle, "environment style", EnvironmentStyleNames());
}

// Shared by the material, fog and sky checks, so a colour has the same form in every section.
void CheckColour(const JsonValue& v) { v.Floats(3, 4, 0, 1); }

void CheckFog(const JsonValue& fog) {
  fog.AllowOnly({"FogColor", "m_LinearFogDistance"});
  CheckColour(fog.Member("FogColor"));
  fog.Member("m_LinearFogDistance").Floats(2, 2, 0, 1e6f);
}

void CheckSky(const JsonValue& sky) {
  sky.AllowOnly({"top", "horizon", "bottom", "exponent"});
  for (const char* k : {"top", "horizon", "bottom"})
    if (auto c = sky.Find(k)) CheckColour(*c);
  if (auto e = sky.Find("exponent")) e->Number(0.01, 100);
}

// A "default" look and a "map" of theme keys to looks.
void CheckMapped(const JsonValue& section, void (*checkLook)(const JsonValue&)) {
  section.AllowOnly({"default", "map"});
  if (auto d = section.Find("default")) checkLook(*d);
  if (auto map = section.Find("map"))
    for (const JsonValue& e : map->Elements()) {
      e.AllowOnly({"key", "value"});
      CheckKey(e.Member("key"));
      checkLook(e.Member("value"));
    }
}

// Every section besides the three defaults, as the theme responses and the
// theme changer of the level scene read them.
void CheckSections(const JsonValue& root) {
  // "ThemeManager" is allowed here although its contents are checked by the caller, since this
  // list covers the whole root object.
  root.AllowOnly({"ThemeManager", "materials", "fog", "sky", "environments", "changer"});
  if (auto materials = root.Find("materials"))
    for (auto& [group, colours] : materials->Members())
      for (auto& [name, colour] : colours.Members()) {
        if (!ParseColorCombinations(name))
          colour.FailKey("material " + Engine::Quoted(group) + ": unknown colour combination " + Engine::Quoted(name) +
                         " (" + ColorCombinationNames() + ")");
        CheckColour(colour);
      }
  if (auto fog = root.Find("fog")) CheckMapped(*fog, CheckFog);
  if (auto sky = root.Find("sky")) CheckMapped(*sky, CheckSky);
  if (auto environments = root.Find("environments"))
    for (auto& [name, env] : environments->Members()) {
      if (!ParseEnvironmentStyle(name))
        env.FailKey("unknown environment " + Engine::Quoted(name) + " (" + EnvironmentStyleNames() + ")");
      env.AllowOnly({"key"});
      CheckKey(env.Member("key"));
    }
  if (auto changer = root.Find("changer")) {
    changer->AllowOnly({"m_FrequencyInLoop", "m_ThemeChangeIntervals", "m_Themes"});
    if (auto f = changer->Find("m_FrequencyInLoop")) f->Integer(1, 1000000);
    if (auto i = changer->Find("m_ThemeChangeIntervals"))
      for (const JsonValue& n : i->Elements()) n.Integer(1, 1000000);
    // Stays 0 both when "m_Themes" is absent and when it is empty, so the checks below treat the
    // two cases alike.
    size_t themeCount = 0;
    if (auto themes = changer->Find("m_Themes"))
      for (const JsonValue& k : themes->Elements()) {
        CheckKey(k);
        ++themeCount;
      }
    // Each listed level number takes the theme at its index, and the levels
    // past the authored ones loop over the themes: both need enough of them.
    if (auto i = changer->Find("m_ThemeChangeIntervals"); i && i->Elements().size() > themeCount)
      i->FailKey("\"m_ThemeChangeIntervals\" lists " + std::to_string(i->Elements().size()) +
                 " level numbers but \"m_Themes\" has only " + std::to_string(themeCount) +
                 ": each level number needs the theme at its index");
    if (themeCount == 0)
      changer->FailKey("\"changer\" needs at least one theme in \"m_Themes\": the levels past the last one loop "
                       "over them");
  }
}

// The one stored document, created on first use as an empty object and replaced by each successful
// registration.
nlohmann::json& RegisteredContent() {
  static nlohmann::json content = nlohmann::json::object();
  return content;
}

// Reads one required default by its value name. The code after each FailKey uses the value just
// found missing or wrong, so it relies on FailKey not returning.
template <class E>
E ReadDefault(const JsonValue& section, const char* key, std::optional<E> (*parse)(std::string_view)) {
  const std::optional<JsonValue> v = section.Find(key);
  if (!v) section.FailKey(std::string("missing ") + key);
  if (!v->Raw().is_string()) v->FailKey(std::string(key) + " needs a value name");
  const std::string name = v->Raw().get<std::string>();
  const std::optional<E> value = parse(name);
  if (!value) v->FailKey(std::string(key) + ": unknown value " + Engine::Quoted(name));
  return *value;
}

}  // namespace

// Sets only the defaults. The current values stay at CreateNew until OnEnable calls Reset.
ThemeManager::ThemeManager(::ColorCombinations colors, Ostra::CameraStyle camera, Ostra::EnvironmentStyle environment)
    : m_DefaultColorCombination(colors), m_DefaultCameraStyle(camera), m_DefaultEnvironmentStyle(environment) {}

void ThemeManager::RegisterAsset(const std::string& path) {
  const Engine::DataFile::Result file = Engine::DataFile::Read(path);
  // A file that can't be read has no position to report, so 1:1 keeps the message in the usual
  // form.
  if (!file) throw ThemeDataError(path + ":1:1: cannot read the file: " + file.error);
  RegisterAssetFromText(file.text, path);
}

// All checks come before the first lasting change. A file refused at any point throws and leaves
// the earlier content and registration in place.
void ThemeManager::RegisterAssetFromText(std::string_view text, const std::string& fileName) {
  const Engine::JsonDocument doc(text, fileName);
  const JsonValue root = doc.Root();
  // The order of the tests matters: the key is looked up only in an object and read only once it
  // is known to exist.
  if (!root.Raw().is_object() || !root.Raw().contains("ThemeManager") || !root.Raw()["ThemeManager"].is_object())
    throw ThemeDataError(fileName + ":1:1: needs a \"ThemeManager\" object");
  const JsonValue s = root.Member("ThemeManager");
  s.AllowOnly({"m_DefaultColorCombination", "m_DefaultCameraStyle", "m_DefaultEnvironmentStyle"});
  const auto colors = ReadDefault<::ColorCombinations>(s, "m_DefaultColorCombination", ParseColorCombinations);
  const auto camera = ReadDefault<Ostra::CameraStyle>(s, "m_DefaultCameraStyle", ParseCameraStyle);
  const auto environment = ReadDefault<Ostra::EnvironmentStyle>(s, "m_DefaultEnvironmentStyle", ParseEnvironmentStyle);
  CheckSections(root);
  RegisteredContent() = doc.Json();
  // The three values are captured by copy, so the factory can run long after the parsed document
  // is gone.
  Engine::Resources::Register(kAssetPath, [=] { return std::make_unique<ThemeManager>(colors, camera, environment); });
}

// Refers to the stored document itself, not a copy, so a later registration changes what a kept
// reference shows.
const nlohmann::json& ThemeManager::Content() { return RegisteredContent(); }

// The key is updated before the event because handlers such as the fog response read it while
// being called. Setting Purple when Purple is current returns early and announces nothing.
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

// Raises up to three events, one for each dimension that differs from its default. A handler
// called for the colours may still see the old camera and environment.
void ThemeManager::Reset() {
  ChangeColorCombination(m_DefaultColorCombination);
  ChangeCameraStyle(m_DefaultCameraStyle);
  ChangeEnvironmentStyle(m_DefaultEnvironmentStyle);
}

// The trace comes before the handlers, so this change is recorded ahead of any change a handler
// makes in turn. The name serves the trace alone; subscribers get the number.
void ThemeManager::Announce(VisualConfigType type, int value, const char* name) {
  if (Engine::Trace::On()) Engine::Trace::Begin("theme_changed").Str("type", EnumName(type)).Str("value", name);
  ThemeChanged_.Invoke(type, value);
}

const std::vector<std::pair<std::string_view, EnumGeneration::EnumGeneratorAttribute>>& ThemeManager::FieldMarkers() {
  using EnumGeneration::EnumGeneratorAttribute;
  // Built on the first call and kept, so the returned reference stays valid. The field names are
  // views of string literals, which live as long as the program.
  static const std::vector<std::pair<std::string_view, EnumGeneratorAttribute>> markers = {
      {"m_DefaultColorCombination", EnumGeneratorAttribute(typeid(::ColorCombinations), "game/themes/ThemeStyles.h")},
      {"m_DefaultCameraStyle", EnumGeneratorAttribute(typeid(Ostra::CameraStyle), "game/themes/ThemeStyles.h")},
      {"m_DefaultEnvironmentStyle",
       EnumGeneratorAttribute(typeid(Ostra::EnvironmentStyle), "game/themes/ThemeStyles.h")},
  };
  return markers;
}

}  // namespace Halvik::Ostra
