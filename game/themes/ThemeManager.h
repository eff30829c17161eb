#pragma once
// The run-wide theme state: the current colour combination, camera style and
// environment style, announced on every real change. It is a data asset found
// under "Singletons" (ThemeManager::Instance()), loaded on first use and kept
// for the whole run; loading it resets it to its three defaults, which come
// from assets/themes.json.
//
//   auto sub = ThemeManager::Instance()->ThemeChanged.Subscribe([](VisualConfigType t, int v) { ... });
//   ThemeManager::Instance()->ChangeCameraStyle(CameraStyle::TiltedView);
//
// Scene components must drop their subscription when they die (keep the
// Subscription as a member): the theme state outlives every scene.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"
#include "engine/core/Json.h"
#include "framework/utilities/EnumGeneratorAttribute.h"
#include "framework/utilities/ScriptableSingletonBase.h"
#include "game/themes/ThemeStyles.h"
#include "game/themes/TriggerKey.h"

namespace Halvik::Ostra {

// A refused theme file: "FILE:ROW:COL: what is wrong".
using ThemeDataError = Engine::DataError;

class ThemeManager : public AssetSingletons::ScriptableSingletonBase<ThemeManager> {
 public:
  static constexpr const char* kAssetPath = "Singletons/ThemeManager";

  ThemeManager(::ColorCombinations colors, Ostra::CameraStyle camera, Ostra::EnvironmentStyle environment);

  // Registers the asset with the engine's resource lookup from a theme file
  // ({"ThemeManager": {"m_DefaultColorCombination": "Purple", ...}}). The
  // file is read and checked now, every section of it (materials, fog, sky,
  // environments, changer: each name, key and value the level scene reads);
  // throws ThemeDataError "FILE:ROW:COL: message".
  static void RegisterAsset(const std::string& path);
  static void RegisterAssetFromText(std::string_view text, const std::string& fileName);
  // The whole registered theme file, checked: what the theme responses and
  // the theme changer of the level scene are made from (an empty object
  // before any file is registered).
  static const nlohmann::json& Content();

  // Each changes one dimension and raises ThemeChanged, unless the value is
  // already current.
  void ChangeColorCombination(::ColorCombinations value);
  void ChangeCameraStyle(Ostra::CameraStyle value);
  void ChangeEnvironmentStyle(Ostra::EnvironmentStyle value);
  // Back to the three defaults: colours, then camera, then environment.
  void Reset();

  ::ColorCombinations CurrentColorCombination() const { return _currentColorCombination; }
  Ostra::CameraStyle CurrentCameraStyle() const { return _currentCameraStyle; }
  Ostra::EnvironmentStyle CurrentEnvironmentStyle() const { return _currentEnvironmentStyle; }
  // Always the same object; its fields always equal the three current values.
  const TriggerKeyRef& CurrentTriggerKey() const { return _currentTriggerKey; }

  // (dimension that changed, its new value), after the value and the key are updated.
 private:
  Engine::Event<VisualConfigType, int> ThemeChanged_;
 public:
  Engine::Sink<VisualConfigType, int> ThemeChanged{ThemeChanged_};

  const ::ColorCombinations m_DefaultColorCombination;
  const Ostra::CameraStyle m_DefaultCameraStyle;
  const Ostra::EnvironmentStyle m_DefaultEnvironmentStyle;
  // The authoring tool's markers on the three default fields, by field name.
  static const std::vector<std::pair<std::string_view, EnumGeneration::EnumGeneratorAttribute>>& FieldMarkers();

  void OnEnable() override { Reset(); }

 private:
  void Announce(VisualConfigType type, int value, const char* name);

  ::ColorCombinations _currentColorCombination = ::ColorCombinations::CreateNew;
  Ostra::CameraStyle _currentCameraStyle = Ostra::CameraStyle::CreateNew;
  Ostra::EnvironmentStyle _currentEnvironmentStyle = Ostra::EnvironmentStyle::CreateNew;
  const TriggerKeyRef _currentTriggerKey = std::make_shared<TriggerKey>();
};

}  // namespace Halvik::Ostra
