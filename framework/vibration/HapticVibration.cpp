/*
 * Maps each kind of feedback to a pulse length or a pattern and plays it on the current platform.
 * The public triggers all go through Trigger, which checks the master switch, writes a trace entry
 * and picks the Android or the browser path. Both paths take their durations from BuzzOf, so a
 * change there reaches both.
 */
#include "framework/vibration/HapticVibration.h"

#include <cstdint>
#include <vector>

#include "engine/core/Statics.h"
#include "engine/core/Trace.h"
#include "engine/platform/Platform.h"
#include "framework/vibration/AndroidVibrator.h"

namespace Halvik::Vibration {

namespace {

using Kind = HapticVibration::Kind;

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Selection: return "Selection";
    case Kind::LightImpact: return "LightImpact";
    case Kind::MediumImpact: return "MediumImpact";
    case Kind::HeavyImpact: return "HeavyImpact";
    case Kind::Success: return "Success";
    case Kind::Warning: return "Warning";
    case Kind::Failure: return "Failure";
  }
  return "?";
}

// Off and on durations in milliseconds, starting with a wait.
const std::vector<int64_t> kSuccessPattern = {0, 30, 30, 70, 70, 50};
// Two pulses of 40 and 60 ms with a gap of 40, 140 ms in all; the leading 0 means no wait.
const std::vector<int64_t> kFailurePattern = {0, 40, 40, 60};
// The repeat argument is an index into the pattern, so 0 would loop from the start.
constexpr int kPlayOnce = -1;

// One pulse of `pulse` ms, or a pattern when there is one.
struct Buzz {
  int64_t pulse;
  // Points at one of the constants above and is not owned; when set, pulse is ignored.
  const std::vector<int64_t>* pattern;
};

Buzz BuzzOf(Kind kind) {
  switch (kind) {
    case Kind::Selection: return {30, nullptr};
    case Kind::LightImpact: return {4, nullptr};
    case Kind::MediumImpact: return {30, nullptr};
    case Kind::HeavyImpact: return {40, nullptr};
    case Kind::Success: return {0, &kSuccessPattern};
    case Kind::Warning: return {5, nullptr};
    case Kind::Failure: return {0, &kFailurePattern};
  }
  return {0, nullptr};
}

void VibrateAndroid(Kind kind) {
  const Buzz b = BuzzOf(kind);
  if (b.pattern)
    AndroidVibrator::Vibrate(*b.pattern, kPlayOnce);
  else
    AndroidVibrator::Vibrate(b.pulse);
}

// A browser without a vibrator (no Vibration API) stays silent from the first
// try on, as a failing Android vibrator does.
bool browserVibratorOff = false;

void VibrateBrowser(Kind kind) {
  if (browserVibratorOff) return;
  const Buzz b = BuzzOf(kind);
  // A single pulse is put in the patterns' form, wait first: 30 ms becomes {0, 30}.
  if (!Engine::VibrateDevice(b.pattern ? *b.pattern : std::vector<int64_t>{0, b.pulse})) browserVibratorOff = true;
}

const Engine::StaticReset resetHaptics([] {
  HapticVibration::SetVibrationAsEnabled(true);
  browserVibratorOff = false;
});

}  // namespace

// A disabled trigger leaves no trace entry, while an enabled one is traced even on platforms that
// do not vibrate.
void HapticVibration::Trigger(Kind kind) {
  if (!_VibrationEnabled) return;
  if (Engine::Trace::On()) Engine::Trace::Begin("haptic").Str("kind", KindName(kind));
  // No rate limit: every trigger vibrates at once.
  switch (Engine::Device::Platform()) {
    case Engine::RuntimePlatform::Android: VibrateAndroid(kind); break;
    case Engine::RuntimePlatform::WebGLPlayer: VibrateBrowser(kind); break;
    default: break;
  }
}

void HapticVibration::TriggerSelection() { Trigger(Kind::Selection); }
void HapticVibration::TriggerLightImpact() { Trigger(Kind::LightImpact); }
void HapticVibration::TriggerMediumImpact() { Trigger(Kind::MediumImpact); }
void HapticVibration::TriggerHeavyImpact() { Trigger(Kind::HeavyImpact); }
void HapticVibration::TriggerSuccess() { Trigger(Kind::Success); }
void HapticVibration::TriggerWarning() { Trigger(Kind::Warning); }
void HapticVibration::TriggerFailure() { Trigger(Kind::Failure); }

// Affects later triggers only; a vibration already running is not cancelled.
void HapticVibration::SetVibrationAsEnabled(bool value) { _VibrationEnabled = value; }

}  // namespace Halvik::Vibration
