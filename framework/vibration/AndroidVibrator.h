#pragma once
// The Android vibrator service, reached through the engine's Java bridge.
// Every operation prepares the Java handles first (Init), so callers never
// need to. Durations are milliseconds; patterns alternate off and on
// durations, starting with an off one.
#include <cstdint>
#include <vector>

#include "engine/platform/JavaBridge.h"

namespace Halvik::Vibration {

class AndroidVibrator {
 public:
  // Length of the parameterless Vibrate, about what Android's own default buzz lasts.
  static constexpr int64_t DEFAULT_VIBRATION_MS = 400;

  // Creates the handles once; a failure passes to the caller and the next call tries again.
  static void Init();
  // The vibrator's "hasVibrator".
  static bool CheckHasVibrator();
  static void Vibrate();
  // One pulse. A failure switches vibration off for the rest of the process.
  static void Vibrate(int64_t milliseconds);
  // A waveform; repeat is the index to loop from, or -1 to play once. A
  // failure is logged with the device model and OS and changes nothing else.
  static void Vibrate(const std::vector<int64_t>& pattern, int repeat);
  // As above with one amplitude per entry (API level 26 and later; dropped below).
  static void Vibrate(const std::vector<int64_t>& pattern, const std::vector<int32_t>& amplitude, int repeat);
  // Stops any vibration in progress. Does not catch failures.
  static void Cancel();

  static inline Engine::JavaRef playerClass;
  static inline Engine::JavaRef currentActivity;
  static inline Engine::JavaRef vibrator;
  static inline Engine::JavaRef vibratorEffectClass;  // API level 26 and later only
  static inline bool HasVibrator = false;
  static inline int AndroidAPIVersion = 0;
  // Amplitude of every one-shot effect; -1 is Android's default amplitude.
  static inline int Amplitude = -1;

  // Back to the state of a fresh process (the handles are forgotten, not released).
  static void ResetState();

 private:
  static void VibratePattern(const std::vector<int64_t>& pattern, const std::vector<int32_t>* amplitude, int repeat);
  static inline bool IsInitialized = false;
};

}  // namespace Halvik::Vibration
