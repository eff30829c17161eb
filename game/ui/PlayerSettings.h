#pragma once
// The player's own switches: sound effects, music and vibration. Each is kept
// in the store (1 on, 0 off; on when absent) and applied to the facade it
// gates: the sound facade's gate, the music loop, the haptics' master switch.
#include <string>

namespace Halvik::Ostra::UI {

enum class Setting { Sound, Music, Vibration };

class PlayerSettings {
 public:
  static constexpr const char* SOUND_ON = "snd_";
  static constexpr const char* MUSIC_ON = "mus_";
  static constexpr const char* VIBRATION_ON = "vib_";

  static const char* Key(Setting s);
  // "sound", "music", "vibration": as the trace names them.
  static const char* Name(Setting s);
  static bool IsOn(Setting s);
  // Stores the switch and applies it at once; a switch set to what it is
  // already changes nothing and writes nothing.
  static void Set(Setting s, bool on);
  // Applies every stored switch. musicGroup is the loop the music switch plays.
  static void ApplyAll(const std::string& musicGroup);

 private:
  static void Apply(Setting s);
};

}  // namespace Halvik::Ostra::UI
