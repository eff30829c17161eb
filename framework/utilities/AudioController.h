#pragma once
// The one door to sound effects. Components hand a sound group's name to Play;
// the controller adds a global on/off gate in front of the engine's sound
// system and a shortcut for the click of UI buttons.
#include <optional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace Halvik::Utilities {

class AudioController : public Engine::Component {
 public:
  const char* TypeName() const override { return "AudioController"; }
  // Makes the class and its field known to templates.
  static void Register();

  // The controller created last; reads as none once it is destroyed.
  static AudioController* Instance() { return _instance.Get(); }

  // Plays the sound group sfx once, at volume × the group's own volume, at the
  // given pitch or else the group's. Nothing happens while audio is disabled.
  static void Play(const std::string& sfx, float volume = 1.0f, std::optional<float> pitch = std::nullopt);
  // Plays the current instance's m_ButtonSFX at volume 1 without pitch.
  static void ButtonClick();

  static bool AudioEnabled() { return _AudioEnabled; }
  // The gate for every sound; on from the static defaults, and the game never
  // turns it off (tests and tools do).
  static void SetAudioEnabled(bool enabled) { _AudioEnabled = enabled; }

  // Music: the group sfx played over and over until StopMusic, outside the
  // effects' gate (it has a switch of its own in the game's settings).
  // Starting the music that plays already does not restart it.
  static void PlayMusic(const std::string& sfx, float volume = 1.0f);
  static void StopMusic();
  // The group playing as music, or empty.
  static const std::string& Music();

  void Awake() override;

  std::string m_ButtonSFX;

 private:
  static inline Engine::Ref<AudioController> _instance;
  static inline bool _AudioEnabled = true;
};

}  // namespace Halvik::Utilities
