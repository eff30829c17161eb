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
const std::vector<int64_t> kFailurePattern = {0, 40, 40, 60};
constexpr int kPlayOnce = -1;

void Vibrate(Kind kind) {
  switch (kind) {
    case Kind::Selection: AndroidVibrator::Vibrate(int64_t{30}); break;
    case Kind::LightImpact: AndroidVibrator::Vibrate(int64_t{4}); break;
    case Kind::MediumImpact: AndroidVibrator::Vibrate(int64_t{30}); break;
    case Kind::HeavyImpact: AndroidVibrator::Vibrate(int64_t{40}); break;
    case Kind::Success: AndroidVibrator::Vibrate(kSuccessPattern, kPlayOnce); break;
    case Kind::Warning: AndroidVibrator::Vibrate(int64_t{5}); break;
    case Kind::Failure: AndroidVibrator::Vibrate(kFailurePattern, kPlayOnce); break;
  }
}

const Engine::StaticReset resetHaptics([] { HapticVibration::SetVibrationAsEnabled(true); });

}  // namespace

void HapticVibration::Trigger(Kind kind) {
  if (!_VibrationEnabled) return;
  if (Engine::Trace::On()) Engine::Trace::Begin("haptic").Str("kind", KindName(kind));
  if (Engine::Device::Platform() != Engine::RuntimePlatform::Android) return;
  // No rate limit: every trigger vibrates at once.
  Vibrate(kind);
}

void HapticVibration::TriggerSelection() { Trigger(Kind::Selection); }
void HapticVibration::TriggerLightImpact() { Trigger(Kind::LightImpact); }
void HapticVibration::TriggerMediumImpact() { Trigger(Kind::MediumImpact); }
void HapticVibration::TriggerHeavyImpact() { Trigger(Kind::HeavyImpact); }
void HapticVibration::TriggerSuccess() { Trigger(Kind::Success); }
void HapticVibration::TriggerWarning() { Trigger(Kind::Warning); }
void HapticVibration::TriggerFailure() { Trigger(Kind::Failure); }

void HapticVibration::SetVibrationAsEnabled(bool value) { _VibrationEnabled = value; }

}  // namespace Halvik::Vibration
