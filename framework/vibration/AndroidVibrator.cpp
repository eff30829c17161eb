/*
 * Plays pulses and waveforms by calling Android's vibrator service over Java. The public calls
 * lead to Init, which looks up the handles and the API level that later decide which Java method
 * is used. From API level 26 on a vibration is wrapped in an effect object, below that the
 * durations go straight to the service. All state is static and shared, so a HasVibrator turned
 * off by a failed pulse silences patterns too.
 */
#include "framework/vibration/AndroidVibrator.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/platform/Platform.h"
#include "framework/utilities/Helper.h"

namespace Halvik::Vibration {

using Engine::JavaArg;
using Engine::JavaBridge;

namespace {
constexpr int kEffectApiLevel = 26;  // android.os.VibrationEffect
const Engine::StaticReset resetVibrator([] { AndroidVibrator::ResetState(); });
}  // namespace

// The flag is set last, so an exception on the way leaves it false and the next call starts over.
// The steps build on each other: class, activity, service, then the question whether there is a
// vibrator.
void AndroidVibrator::Init() {
  if (IsInitialized) return;
  JavaBridge& java = JavaBridge::Require();
  // A retry after a failed attempt gives back what that attempt created.
  for (Engine::JavaRef* r : {&playerClass, &currentActivity, &vibrator}) {
    java.Release(*r);
    *r = {};
  }
  playerClass = java.FindClass(JavaBridge::kPlayerActivityClass);
  currentActivity = java.GetStaticObject(playerClass, "currentActivity");
  vibrator = java.CallObject(currentActivity, "getSystemService", {JavaArg::String("vibrator")});
  AndroidAPIVersion = Utilities::Helper::GetAndroidSDKLevel();
  HasVibrator = CheckHasVibrator();
  if (AndroidAPIVersion >= kEffectApiLevel) vibratorEffectClass = java.FindClass("android.os.VibrationEffect");
  IsInitialized = true;
}

// Does not call Init, because Init calls it before the flag is set and the two would recurse. The
// vibrator handle must already exist.
bool AndroidVibrator::CheckHasVibrator() { return JavaBridge::Require().CallBoolean(vibrator, "hasVibrator"); }

void AndroidVibrator::Vibrate() { Vibrate(DEFAULT_VIBRATION_MS); }

void AndroidVibrator::Vibrate(int64_t milliseconds) {
  try {
    // Inside the try, so a failed lookup is swallowed as well. As the flag is then still false,
    // the next call repeats the lookup and sets HasVibrator anew.
    Init();
    if (!HasVibrator) return;
    JavaBridge& java = JavaBridge::Require();
    if (AndroidAPIVersion >= kEffectApiLevel) {
      // Android accepts only a duration above 0 here, and an amplitude from 1 to 255 or -1.
      const Engine::JavaRef effect = java.CallStaticObject(vibratorEffectClass, "createOneShot",
                                                           {JavaArg::Long(milliseconds), JavaArg::Int(Amplitude)});
      Engine::ScopedJavaRef keep(java, effect);
      java.CallVoid(vibrator, "vibrate", {JavaArg::Object(effect)});
    } else {
      java.CallVoid(vibrator, "vibrate", {JavaArg::Long(milliseconds)});
    }
  } catch (const std::exception&) {
    // A device that refuses a pulse will refuse the next one too: stay quiet.
    HasVibrator = false;
  }
}

void AndroidVibrator::Vibrate(const std::vector<int64_t>& pattern, int repeat) { VibratePattern(pattern, nullptr, repeat); }

void AndroidVibrator::Vibrate(const std::vector<int64_t>& pattern, const std::vector<int32_t>& amplitude, int repeat) {
  VibratePattern(pattern, &amplitude, repeat);
}

// A null amplitude selects the createWaveform overload without strengths. When given, it must have
// as many entries as the pattern, or Android refuses the waveform.
void AndroidVibrator::VibratePattern(const std::vector<int64_t>& pattern, const std::vector<int32_t>* amplitude,
                                     int repeat) {
  try {
    Init();
    if (!HasVibrator) return;
    JavaBridge& java = JavaBridge::Require();
    if (AndroidAPIVersion >= kEffectApiLevel) {
      const Engine::JavaRef effect =
          amplitude ? java.CallStaticObject(vibratorEffectClass, "createWaveform",
                                            {JavaArg::LongArray(pattern), JavaArg::IntArray(*amplitude),
                                             JavaArg::Int(repeat)})
                    : java.CallStaticObject(vibratorEffectClass, "createWaveform",
                                            {JavaArg::LongArray(pattern), JavaArg::Int(repeat)});
      Engine::ScopedJavaRef keep(java, effect);
      java.CallVoid(vibrator, "vibrate", {JavaArg::Object(effect)});
    } else {
      java.CallVoid(vibrator, "vibrate", {JavaArg::LongArray(pattern), JavaArg::Int(repeat)});
    }
  } catch (const std::exception& e) {
    Engine::Log::Error(std::string(e.what()) + ", Model: " + Engine::Device::Model() +
                       ", OS: " + Engine::Device::OperatingSystem());
  }
}

// Does not check HasVibrator, so a cancel is still sent after a failed pulse has cleared it.
void AndroidVibrator::Cancel() {
  Init();
  JavaBridge::Require().CallVoid(vibrator, "cancel");
}

// Clearing the flag along with the handles makes the next call look everything up again.
void AndroidVibrator::ResetState() {
  IsInitialized = false;
  playerClass = currentActivity = vibrator = vibratorEffectClass = {};
  HasVibrator = false;
  AndroidAPIVersion = 0;
  Amplitude = -1;
}

}  // namespace Halvik::Vibration
