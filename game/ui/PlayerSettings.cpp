/*
 * Carries the player's switches between the store and the audio and haptics calls they gate. Set
 * writes a changed value and then has Apply read it back, so the store stays the single source of
 * a switch's state. The name of the music loop is kept here, outside the store, and ApplyAll has
 * to supply it before the music switch can start anything.
 */
#include "game/ui/PlayerSettings.h"

#include "engine/core/Prefs.h"
#include "engine/core/Statics.h"
#include "engine/core/Trace.h"
#include "framework/utilities/AudioController.h"
#include "framework/vibration/HapticVibration.h"

namespace Halvik::Ostra::UI {

namespace {
std::string& MusicGroup() {
  static std::string group;
  return group;
}
const Engine::StaticReset reset_([] { MusicGroup().clear(); });
}  // namespace

const char* PlayerSettings::Key(Setting s) {
  switch (s) {
    case Setting::Sound: return SOUND_ON;
    case Setting::Music: return MUSIC_ON;
    case Setting::Vibration: return VIBRATION_ON;
  }
  return SOUND_ON;
}

const char* PlayerSettings::Name(Setting s) {
  switch (s) {
    case Setting::Sound: return "sound";
    case Setting::Music: return "music";
    case Setting::Vibration: return "vibration";
  }
  return "sound";
}

// Anything but 0 reads as on, so an edited file cannot leave a switch half-set.
bool PlayerSettings::IsOn(Setting s) { return Engine::Prefs::GetInt(Key(s), 1) != 0; }

void PlayerSettings::Set(Setting s, bool on) {
  // An absent key reads as on, so Set(s, true) on a fresh store returns here and leaves the key
  // absent.
  if (IsOn(s) == on) return;
  if (Engine::Trace::On()) Engine::Trace::Begin("setting").Str("name", Name(s)).Bool("on", on);
  // Stored before Apply, which reads the switch back through IsOn and would otherwise apply the
  // old value.
  Engine::Prefs::SetInt(Key(s), on ? 1 : 0);
  Apply(s);
}

void PlayerSettings::ApplyAll(const std::string& musicGroup) {
  MusicGroup() = musicGroup;
  Apply(Setting::Sound);
  Apply(Setting::Music);
  Apply(Setting::Vibration);
}

void PlayerSettings::Apply(Setting s) {
  using Halvik::Utilities::AudioController;
  const bool on = IsOn(s);
  switch (s) {
    case Setting::Sound: AudioController::SetAudioEnabled(on); break;
    case Setting::Vibration: Halvik::Vibration::HapticVibration::SetVibrationAsEnabled(on); break;
    case Setting::Music:
      if (on && !MusicGroup().empty())
        AudioController::PlayMusic(MusicGroup());
      else
        AudioController::StopMusic();
      break;
  }
}

}  // namespace Halvik::Ostra::UI
