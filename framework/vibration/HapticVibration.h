#pragma once
// Haptic feedback by kind. Game code never names durations: it asks for a
// selection tick, an impact or a pattern, and this facade turns the kind into
// a vibration of the Android vibrator, or of a browser's Vibration API with
// the same durations. Elsewhere every trigger does nothing.
namespace Halvik::Vibration {

class HapticVibration {
 public:
  static void TriggerSelection();
  static void TriggerLightImpact();
  static void TriggerMediumImpact();
  static void TriggerHeavyImpact();
  static void TriggerSuccess();
  static void TriggerWarning();
  static void TriggerFailure();
  // The master switch; on by default and not stored.
  static void SetVibrationAsEnabled(bool value);
  static bool VibrationEnabled() { return _VibrationEnabled; }

  // The kinds, as the trace names them.
  enum class Kind { Selection, LightImpact, MediumImpact, HeavyImpact, Success, Warning, Failure };

 private:
  static void Trigger(Kind kind);
  static inline bool _VibrationEnabled = true;
};

}  // namespace Halvik::Vibration
