#pragma once
// The options container of the in-game debug panel: level jumps, data wipe,
// the camera follow mode and the visual theme. One instance for the whole
// process; the panel reflects its properties (editable fields) and its
// parameterless operations (buttons), grouped by category. Options that need a
// level or camera controller do nothing while none exists. A value outside an
// enumeration is refused, with a log line that says what the option takes.
#include <functional>
#include <string>
#include <vector>

#include "debug/options/OptionRegistry.h"
#include "engine/core/Event.h"
#include "game/themes/CameraController.h"
#include "game/themes/ThemeStyles.h"

namespace Ostra::Debug {

struct PropertyChangedEventArgs {
  std::string PropertyName;
};

// The standard property-changed notification a panel listens to.
class INotifyPropertyChanged {
 public:
  virtual ~INotifyPropertyChanged() = default;
  using Handler = std::function<void(const void* sender, const PropertyChangedEventArgs&)>;
  // The subscription removes the handler when reset or destroyed.
  [[nodiscard]] virtual Engine::Subscription AddPropertyChanged(Handler handler) = 0;
};

}  // namespace Ostra::Debug

class DebugOptions : public Ostra::Debug::INotifyPropertyChanged {
 public:
  using FollowMode = Halvik::Ostra::CameraController::FollowMode;

  static DebugOptions& Current() { return _current; }

  // Level Navigation
  void PreviousLevel();
  void NextLevel();
  int LevelNumber() const { return _LevelNumber; }
  // Clamped to 0 ... the level count; nothing is loaded.
  void SetLevelNumber(int value);
  // Loads the level whose zero-based index is LevelNumber.
  void LoadLevel();
  // Camera
  FollowMode CameraFollowMode() const;
  void SetCameraFollowMode(FollowMode mode);
  // Utilities
  void ClearAll();
  // Visual Styles (CreateNew is replaced by the first real value)
  Halvik::Ostra::CameraStyle CameraAngle() const;
  void SetCameraAngle(Halvik::Ostra::CameraStyle value);
  ::ColorCombinations ColorCombination() const;
  void SetColorCombination(::ColorCombinations value);
  Halvik::Ostra::EnvironmentStyle EnvironmentStyle() const;
  void SetEnvironmentStyle(Halvik::Ostra::EnvironmentStyle value);
  // Preset Themes
  void OpenFieldPurpleTheme();
  void OpenFieldGreenTheme();
  void RoofTopPurpleTheme();

  // (sender, property name)
 private:
  Engine::Event<const void*, const std::string&> PropertyChanged_;
 public:
  Engine::Sink<const void*, const std::string&> PropertyChanged{PropertyChanged_};
  Engine::Subscription AddPropertyChanged(Handler handler) override { return _propertyChanged.Subscribe(std::move(handler)); }
  void OnPropertyChanged(const std::string& propertyName);

  // The options as the panel and the script see them, in declaration order.
  std::vector<Ostra::Debug::OptionInfo> Describe();
  // Registers Current with the panel's registry, once per run.
  static void OnStartup();

  static void ResetStatics() { _LevelNumber = 0; }

 private:
  DebugOptions() = default;
  static void Preset(Halvik::Ostra::CameraStyle camera, ::ColorCombinations colors, Halvik::Ostra::EnvironmentStyle environment);
  static void JumpToLevelIndex(int index);

  Engine::Event<const void*, const Ostra::Debug::PropertyChangedEventArgs&> _propertyChanged;
  static DebugOptions _current;
  static inline int _LevelNumber = 0;
};
