#pragma once
// Sound: named groups of one-shot effects played through OpenAL Soft.
//
// A group has one or more variations (clips synthesized at start-up, see
// Synth.h), a volume and a pitch. Play starts one variation at once and
// forgets it: there is no handle, nothing to stop or fade. A fixed pool of
// voices caps how many clips sound together; a play beyond the cap takes over
// the voice that started longest ago. A name no group has makes no sound, and
// says so in the log once.
//
// Usage:
//   bool headless = true;
//   Engine::Audio::Init(!headless);                  // headless opens no device
//   Engine::Audio::LoadGroups("assets/sounds.json");  // throws AudioDataError
//   Engine::Audio::Play("GemCollect", 1.0f, 1.25f);
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Synth.h"
#include "engine/core/Json.h"

namespace Engine {

// A sound file that does not load; what() reads "FILE:ROW:COL: message".
using AudioDataError = DataError;

struct SoundGroup {
  std::string name;
  float volume = 1.0f;  // gain at a volume fraction of 1
  float pitch = 1.0f;   // playback rate when Play gives none
  std::vector<SynthParams> variations;
};

class Audio {
 public:
  static constexpr int kDefaultVoiceLimit = 16;
  static constexpr int kSampleRate = 44100;

  // Opens the default output device when openDevice is set; without one (headless,
  // or no sound card) every call still works and nothing is heard. Returns
  // whether a device is open. Calling it again first closes the old device.
  static bool Init(bool openDevice);
  // Closes the device; the groups stay known.
  static void Shutdown();
  static bool DeviceOpen();

  // Reads the groups of a sound file (they replace those of the same name).
  static void LoadGroups(const std::string& path);
  static void LoadGroupsFromText(std::string_view json, std::string_view fileName);
  static void AddGroup(SoundGroup group);
  static bool HasGroup(std::string_view name);
  // Valid until a group of that name is added again.
  static const SoundGroup* FindGroup(std::string_view name);
  static std::vector<std::string> GroupNames();

  // Plays the group once, now: gain = the group's volume × volumeFraction, pitch
  // = the given one or else the group's. A variation is picked at random, never
  // the same one twice in a row when the group has several.
  static void Play(std::string_view group, float volumeFraction = 1.0f, std::optional<float> pitch = std::nullopt);

  // Music: one group played over and over on a voice of its own (outside the
  // cap), until StopLoop or the next PlayLoop. Without a device the name is
  // kept all the same, and the loop starts when a device opens. Playing the
  // group that loops already changes only its volume.
  static void PlayLoop(std::string_view group, float volumeFraction = 1.0f);
  static void StopLoop();
  // The group looping now, or empty.
  static const std::string& LoopName();
  // Whether the device is playing the loop (false without a device).
  static bool LoopSounding();

  // The cap on clips sounding at once (at least 1).
  static void SetVoiceLimit(int voices);
  static int VoiceLimit();
  // Voices sounding right now (0 without a device).
  static int PlayingVoices();
  static void SetMasterVolume(float volume);

  struct Stats {
    uint64_t played = 0;   // plays of known groups, with or without a device
    uint64_t unknown = 0;  // plays of names no group has
    uint64_t started = 0;  // clips actually handed to the device
    uint64_t stolen = 0;   // voices taken over from an older clip
  };
  static Stats GetStats();

  // Closes the device and forgets groups, warnings and figures.
  static void Reset();
};

}  // namespace Engine
