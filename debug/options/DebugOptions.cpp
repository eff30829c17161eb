/*
 * Connects the debug panel's options to the level controller, the camera controller and the theme
 * manager. OnStartup hands the table built by Describe to the option registry; after that, a
 * button press or an edited field arrives through one of the table's callbacks, which calls a
 * method on the single instance _current. The methods look up their controller on each call
 * instead of keeping a pointer, so a controller may come and go between calls. The chosen level
 * number is held here until LoadLevel reads it.
 */
#include "debug/options/DebugOptions.h"

#include <algorithm>
#include <climits>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Statics.h"
#include "game/flow/LevelController.h"
#include "game/themes/ThemeManager.h"

using Halvik::Ostra::CameraController;
using Halvik::Ostra::CameraStyle;
using Halvik::Ostra::LevelController;
using Halvik::Ostra::ThemeManager;
using Ostra::Debug::OptionInfo;
using Ostra::Debug::OptionRegistry;

DebugOptions DebugOptions::_current;

namespace {
// _LevelNumber lives as long as the process, so it needs this callback to go back to 0 when the
// engine resets its statics.
Engine::StaticReset reset_([] { DebugOptions::ResetStatics(); });

// Options are grouped by comparing these texts, and the panel shows them as headings, so options
// meant to stand together must share the same constant.
constexpr const char* kLevels = "Level Navigation";
constexpr const char* kCamera = "Camera";
constexpr const char* kUtilities = "Utilities";
constexpr const char* kStyles = "Visual Styles";
constexpr const char* kPresets = "Preset Themes";

// The names of an enumeration's values from 0, as the game writes them; its
// first value past the end has none ("?").
template <class E>
std::vector<std::string> Names() {
  std::vector<std::string> out;
  // The loop has no bound of its own: it stops only at a name that starts with '?'. A gap in the
  // numbering would end the list early, and Takes would then refuse the values behind the gap.
  for (int i = 0;; ++i) {
    const char* name = Halvik::Ostra::EnumName(static_cast<E>(i));
    if (name[0] == '?') return out;
    out.emplace_back(name);
  }
}

// Whether value is one of the enumeration's; if not, a log line says what the
// option takes and nothing is changed.
template <class E>
bool Takes(const char* option, E value) {
  const auto names = Names<E>();
  // Compared as a signed int so that a negative number cast to the enumeration is caught too. With
  // four names, 0 to 3 pass, while -1 and 4 are logged and refused.
  const int v = static_cast<int>(value);
  if (v >= 0 && v < static_cast<int>(names.size())) return true;
  Engine::Log::Warning(std::string("debug option ") + option + " takes " + OptionRegistry::Alternatives(names) + ", not " +
                       std::to_string(v));
  return false;
}
}  // namespace

void DebugOptions::JumpToLevelIndex(int index) {
  LevelController* level = LevelController::Instance();
  if (!level) return;
  // LoadAppropriateLevel is given no index, so the level has to be selected before it is called.
  level->SetLevelInfo(index, -1);
  level->LoadAppropriateLevel();
}

// Both steps count from the level being played, not from _LevelNumber, so the number typed into
// the panel stays as it was.
void DebugOptions::PreviousLevel() { JumpToLevelIndex(LevelController::CurrentLevelIndex() - 1); }
void DebugOptions::NextLevel() { JumpToLevelIndex(LevelController::CurrentLevelIndex() + 1); }

void DebugOptions::SetLevelNumber(int value) {
  LevelController* level = LevelController::Instance();
  if (!level) return;
  // With 12 levels, 20 is stored as 12 and -3 as 0. Without a level controller the count is
  // unknown and the old number stays.
  _LevelNumber = std::clamp(value, 0, level->TotalLevelNumber());
}

void DebugOptions::LoadLevel() { JumpToLevelIndex(_LevelNumber); }

DebugOptions::FollowMode DebugOptions::CameraFollowMode() const {
  CameraController* cam = CameraController::Instance();
  // LightFollow2 is only the reading shown while no camera controller exists; it is not applied to
  // anything.
  return cam ? cam->CurrentFollowMode() : FollowMode::LightFollow2;
}

void DebugOptions::SetCameraFollowMode(FollowMode mode) {
  // The panel and the script deliver plain ints cast to the enumeration, so the type alone proves
  // nothing. Checking before the lookup logs a bad value even when there is no camera.
  if (!Takes("CameraFollowMode", mode)) return;
  if (CameraController* cam = CameraController::Instance()) cam->SetCameraFollowMode(mode);
}

// Acts on the engine's preference store as a whole; _LevelNumber is a plain variable and is not
// touched.
void DebugOptions::ClearAll() { Engine::Prefs::DeleteAll(); }

CameraStyle DebugOptions::CameraAngle() const {
  ThemeManager* t = ThemeManager::Instance();
  return t ? t->CurrentCameraStyle() : CameraStyle::CreateNew;
}

void DebugOptions::SetCameraAngle(CameraStyle value) {
  if (!Takes("CameraAngle", value)) return;
  // CreateNew is a legal choice in the list but is never passed on: FrontView goes to the theme
  // manager instead, and the next read shows the style the manager then reports.
  if (ThemeManager* t = ThemeManager::Instance())
    t->ChangeCameraStyle(value == CameraStyle::CreateNew ? CameraStyle::FrontView : value);
}

::ColorCombinations DebugOptions::ColorCombination() const {
  ThemeManager* t = ThemeManager::Instance();
  return t ? t->CurrentColorCombination() : ::ColorCombinations::CreateNew;
}

void DebugOptions::SetColorCombination(::ColorCombinations value) {
  if (!Takes("ColorCombination", value)) return;
  // Purple takes the place of CreateNew here, in the same way as in SetCameraAngle.
  if (ThemeManager* t = ThemeManager::Instance())
    t->ChangeColorCombination(value == ::ColorCombinations::CreateNew ? ::ColorCombinations::Purple : value);
}

Halvik::Ostra::EnvironmentStyle DebugOptions::EnvironmentStyle() const {
  ThemeManager* t = ThemeManager::Instance();
  return t ? t->CurrentEnvironmentStyle() : Halvik::Ostra::EnvironmentStyle::CreateNew;
}

void DebugOptions::SetEnvironmentStyle(Halvik::Ostra::EnvironmentStyle value) {
  using Halvik::Ostra::EnvironmentStyle;
  // The using line above is needed because the member function EnvironmentStyle hides the
  // enumeration of the same name inside this class.
  if (!Takes("EnvironmentStyle", value)) return;
  if (ThemeManager* t = ThemeManager::Instance())
    t->ChangeEnvironmentStyle(value == EnvironmentStyle::CreateNew ? EnvironmentStyle::OpenField1 : value);
}

// Skips Takes because the callers pass fixed enumeration values. The manager is looked up once, so
// either all three changes are requested or none is.
void DebugOptions::Preset(CameraStyle camera, ::ColorCombinations colors, Halvik::Ostra::EnvironmentStyle environment) {
  ThemeManager* t = ThemeManager::Instance();
  if (!t) return;
  t->ChangeCameraStyle(camera);
  t->ChangeColorCombination(colors);
  t->ChangeEnvironmentStyle(environment);
}

void DebugOptions::OpenFieldPurpleTheme() {
  Preset(CameraStyle::TiltedView, ::ColorCombinations::Purple, Halvik::Ostra::EnvironmentStyle::OpenField1);
}
void DebugOptions::OpenFieldGreenTheme() {
  Preset(CameraStyle::TiltedView, ::ColorCombinations::GreenField, Halvik::Ostra::EnvironmentStyle::OpenField1);
}
void DebugOptions::RoofTopPurpleTheme() {
  Preset(CameraStyle::TiltedZoomedView, ::ColorCombinations::Purple, Halvik::Ostra::EnvironmentStyle::RoofTop1);
}

void DebugOptions::OnPropertyChanged(const std::string& propertyName) {
  // There are two separate channels: the first passes the bare name, the second wraps it in the
  // event arguments. A subscriber to one hears nothing from the other.
  if (PropertyChanged.HasSubscribers()) PropertyChanged_.Invoke(this, propertyName);
  if (_propertyChanged.HasSubscribers()) _propertyChanged.Invoke(this, Ostra::Debug::PropertyChangedEventArgs{propertyName});
}

// Entries fill OptionInfo by position: name, category, kind, enumNames, press, get, set, range.
// Reordering those fields means reordering every entry here. The callbacks go through the static
// _current, so copies of the table stay usable.
std::vector<OptionInfo> DebugOptions::Describe() {
  using Kind = OptionInfo::Kind;
  using Halvik::Ostra::EnvironmentStyle;
  auto button = [](const char* name, const char* category, void (DebugOptions::*fn)()) {
    return OptionInfo{name, category, Kind::Button, {}, [fn] { (_current.*fn)(); }, {}, {}};
  };
  // 0 ... the level count; without a level the count is not known.
  auto levelRange = [] {
    const LevelController* level = LevelController::Instance();
    // Asked anew at each check, so a level that appears after registration counts. INT_MAX stands
    // for no upper limit, and Values then leaves out the "to" part.
    return std::pair{0, level ? level->TotalLevelNumber() : INT_MAX};
  };
  return {
      button("PreviousLevel", kLevels, &DebugOptions::PreviousLevel),
      button("NextLevel", kLevels, &DebugOptions::NextLevel),
      {"LevelNumber", kLevels, Kind::Int, {}, {}, [] { return _current.LevelNumber(); },
       [](int v) { _current.SetLevelNumber(v); }, levelRange},
      button("LoadLevel", kLevels, &DebugOptions::LoadLevel),
      {"CameraFollowMode", kCamera, Kind::Enum, Names<FollowMode>(), {},
       [] { return static_cast<int>(_current.CameraFollowMode()); },
       [](int v) { _current.SetCameraFollowMode(static_cast<FollowMode>(v)); }},
      button("ClearAll", kUtilities, &DebugOptions::ClearAll),
      {"CameraAngle", kStyles, Kind::Enum, Names<CameraStyle>(), {},
       [] { return static_cast<int>(_current.CameraAngle()); },
       [](int v) { _current.SetCameraAngle(static_cast<CameraStyle>(v)); }},
      {"ColorCombination", kStyles, Kind::Enum, Names<::ColorCombinations>(), {},
       [] { return static_cast<int>(_current.ColorCombination()); },
       [](int v) { _current.SetColorCombination(static_cast<::ColorCombinations>(v)); }},
      {"EnvironmentStyle", kStyles, Kind::Enum, Names<EnvironmentStyle>(), {},
       [] { return static_cast<int>(_current.EnvironmentStyle()); },
       [](int v) { _current.SetEnvironmentStyle(static_cast<EnvironmentStyle>(v)); }},
      button("OpenFieldPurpleTheme", kPresets, &DebugOptions::OpenFieldPurpleTheme),
      button("OpenFieldGreenTheme", kPresets, &DebugOptions::OpenFieldGreenTheme),
      button("RoofTopPurpleTheme", kPresets, &DebugOptions::RoofTopPurpleTheme),
  };
}

void DebugOptions::OnStartup() {
  // A second startup without a cleared registry would otherwise add the container again and show
  // each option twice.
  if (!OptionRegistry::HasContainer("DebugOptions")) OptionRegistry::AddOptionContainer("DebugOptions", _current.Describe());
}
