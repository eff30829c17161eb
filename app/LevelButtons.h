#pragma once
// The buttons of the level scene that a script presses by name (`press
// NAME`). The scene names their objects from this list, and a script is
// checked against it before it runs.
#include <array>
#include <string>

namespace Ostra::App::LevelButtons {

inline constexpr const char* kRestart = "RestartButton";              // in-level, top left
inline constexpr const char* kNext = "NextButton";                    // winning screen
inline constexpr const char* kFailedRestart = "FailedRestartButton";  // failure screen

inline constexpr const char* kSelect = "SelectButton";           // in-level, under the restart button
inline constexpr const char* kSettings = "SettingsButton";       // in-level, under the select button
inline constexpr const char* kSelectClose = "SelectClose";       // level select
inline constexpr const char* kWorldPrev = "WorldPrev";           // level select, the previous world
inline constexpr const char* kWorldNext = "WorldNext";           // level select, the next world
inline constexpr const char* kSettingsClose = "SettingsClose";   // settings
inline constexpr const char* kSettingsTab = "SwitchesTab";       // settings, the switches
inline constexpr const char* kHelpTab = "HelpTab";               // settings, how to play
inline constexpr const char* kSoundToggle = "SoundToggle";
inline constexpr const char* kMusicToggle = "MusicToggle";
inline constexpr const char* kVibrationToggle = "VibrationToggle";

inline constexpr std::array<const char*, 14> kAll = {kRestart,      kNext,        kFailedRestart, kSelect,     kSettings,
                                                     kSelectClose,  kWorldPrev,   kWorldNext,     kSettingsClose,
                                                     kSettingsTab,  kHelpTab,     kSoundToggle,   kMusicToggle,
                                                     kVibrationToggle};

// The level select's button of the level at a pack index: Level1, Level2, ...
inline std::string LevelName(int index) { return "Level" + std::to_string(index + 1); }

// Whether a name is one of the buttons above or a level's (Level followed by
// a number from 1, without leading zeros).
inline bool Known(const std::string& name) {
  for (const char* b : kAll)
    if (name == b) return true;
  if (name.size() < 6 || name.compare(0, 5, "Level") != 0 || name[5] == '0') return false;
  for (size_t i = 5; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return name.size() <= 9;
}

}  // namespace Ostra::App::LevelButtons
