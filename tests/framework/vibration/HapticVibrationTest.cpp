/*
 * Checks the vibration triggers down to the exact Java calls they make, using a recording bridge
 * in place of a device. A trigger passes the master switch, then the platform check, then
 * AndroidVibrator, whose Init runs on the first request and is skipped once it has completed. API
 * level 26 divides the two call styles: plain vibrate calls below it, effect objects from it on.
 * AndroidVibrator keeps its state in statics, so tests that change the level reset it. Failures
 * are injected by method name to show which ones disable vibration, which are logged and which
 * reach the caller.
 */
#include "framework/vibration/HapticVibration.h"

#include "engine/platform/Platform.h"
#include "framework/vibration/AndroidVibrator.h"
#include "tests/engine/platform/RecordingJavaBridge.h"
#include "tests/support/EngineFixture.h"

using namespace Halvik::Vibration;
using Strings = std::vector<std::string>;

namespace {

// The calls of a first Init against the recording bridge.
Strings InitCalls(int api) {
  // The order counts, because tests compare the full call list. The version class is released as
  // soon as its number is read, while the handles for the activity and the vibrator are still held
  // when Init ends.
  Strings s = {
      "FindClass org.ostra.engine.PlayerActivity",
      "GetStatic PlayerActivity.currentActivity Object",
      "activity.getSystemService(java.lang.String \"vibrator\")",
      "FindClass android.os.Build$VERSION",
      "GetStatic Build$VERSION.SDK_INT int",
      "Release Build$VERSION",
      "vibrator.hasVibrator()",
  };
  // Android has the VibrationEffect class from API level 26 on, so it is not looked up below that.
  if (api >= 26) s.push_back("FindClass android.os.VibrationEffect");
  return s;
}

class HapticTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine::Trace::CaptureTo(&trace);
  }
  // An Android device at this API level behind the recording bridge.
  void OnAndroid(int api) {
    // Each call installs a new bridge with an empty record. It does not reset AndroidVibrator, so
    // a test that switches levels calls ResetState afterwards to make Init run on the new bridge.
    java = std::make_unique<TestSupport::RecordingJavaBridge>(api);
    Engine::JavaBridge::SetCurrent(java.get());
    Engine::Device::OverridePlatform(Engine::RuntimePlatform::Android);
  }
  // Runs the trigger and returns the calls it made after the ones before it.
  Strings CallsOf(void (*trigger)()) {
    const size_t before = java->calls.size();
    // A trigger that is the first request also runs Init, and those calls are then part of the
    // result.
    trigger();
    return java->CallsSince(before);
  }
  std::unique_ptr<TestSupport::RecordingJavaBridge> java;
  std::string trace;
};

// One trigger with the Java calls expected once Init is done, below API level 26 and from it on.
struct TriggerCase {
  const char* kind;
  void (*trigger)();
  Strings api25;
  Strings api26;
};

// The ending shared by one-shot and waveform effects: play the effect, then give its handle back.
const Strings kOneShot26 = {"vibrator.vibrate(effect)", "Release effect"};

std::vector<TriggerCase> TriggerTable() {
  auto oneShot = [](const char* ms) {
    Strings s = {std::string("VibrationEffect.createOneShot(long ") + ms + ", int -1)"};
    s.insert(s.end(), kOneShot26.begin(), kOneShot26.end());
    return s;
  };
  auto waveform = [](const char* pattern) {
    Strings s = {std::string("VibrationEffect.createWaveform(long[] ") + pattern + ", int -1)"};
    s.insert(s.end(), kOneShot26.begin(), kOneShot26.end());
    return s;
  };
  return {
      {"Selection", HapticVibration::TriggerSelection, {"vibrator.vibrate(long 30)"}, oneShot("30")},
      {"LightImpact", HapticVibration::TriggerLightImpact, {"vibrator.vibrate(long 4)"}, oneShot("4")},
      {"MediumImpact", HapticVibration::TriggerMediumImpact, {"vibrator.vibrate(long 30)"}, oneShot("30")},
      {"HeavyImpact", HapticVibration::TriggerHeavyImpact, {"vibrator.vibrate(long 40)"}, oneShot("40")},
      {"Success", HapticVibration::TriggerSuccess,
       {"vibrator.vibrate(long[] {0, 30, 30, 70, 70, 50}, int -1)"}, waveform("{0, 30, 30, 70, 70, 50}")},
      {"Warning", HapticVibration::TriggerWarning, {"vibrator.vibrate(long 5)"}, oneShot("5")},
      {"Failure", HapticVibration::TriggerFailure, {"vibrator.vibrate(long[] {0, 40, 40, 60}, int -1)"},
       waveform("{0, 40, 40, 60}")},
  };
}

TEST_F(HapticTest, EveryKindMakesItsCallsAtApiLevels25And26) {
  const std::vector<TriggerCase> table = TriggerTable();
  for (int api : {25, 26}) {
    OnAndroid(api);
    // Without the reset, the second round would find Init already done and the expected Init calls
    // would be missing.
    AndroidVibrator::ResetState();
    HapticVibration::TriggerSelection();  // Init happens on the first request
    Strings expected = InitCalls(api);
    // The table's first row must stay Selection, because it is paired with the trigger called
    // above.
    const Strings& selection = api >= 26 ? table[0].api26 : table[0].api25;
    expected.insert(expected.end(), selection.begin(), selection.end());
    EXPECT_EQ(java->calls, expected) << "API " << api;
    // Selection runs again here, this time without Init, so its calls must match the row alone.
    for (const TriggerCase& c : table)
      EXPECT_EQ(CallsOf(c.trigger), api >= 26 ? c.api26 : c.api25) << c.kind << " at API " << api;
    EXPECT_EQ(java->LiveCount("effect"), 0) << "effects are given back after use";
  }
}

TEST_F(HapticTest, TriggersInQuickSuccessionAllVibrate) {
  OnAndroid(25);
  // This trigger takes the Init calls, leaving one vibrate call for each of the two checks below.
  HapticVibration::TriggerSelection();
  EXPECT_EQ(CallsOf(HapticVibration::TriggerSelection), Strings{"vibrator.vibrate(long 30)"});
  EXPECT_EQ(CallsOf(HapticVibration::TriggerSelection), Strings{"vibrator.vibrate(long 30)"});
}

TEST_F(HapticTest, MasterSwitchAndPlatformGateTheJavaSide) {
  OnAndroid(26);
  HapticVibration::SetVibrationAsEnabled(false);
  HapticVibration::TriggerHeavyImpact();
  HapticVibration::TriggerSuccess();
  EXPECT_TRUE(java->calls.empty()) << "not even Init runs when switched off";
  // The switch is tested before the trace is written, so a blocked trigger leaves no haptic entry
  // either.
  EXPECT_EQ(trace.find("haptic"), std::string::npos);

  HapticVibration::SetVibrationAsEnabled(true);
  Engine::Device::OverridePlatform(Engine::RuntimePlatform::LinuxPlayer);
  HapticVibration::TriggerHeavyImpact();
  EXPECT_TRUE(java->calls.empty()) << "desktop makes no Java call";
  // The trace entry shows that the trigger went ahead and that the platform check is what kept
  // Java out.
  EXPECT_NE(trace.find(R"("ev":"haptic","kind":"HeavyImpact")"), std::string::npos)
      << "the trigger passed the master switch: " << trace;
}

TEST_F(HapticTest, DeviceWithoutVibratorMakesNoVibrationCall) {
  OnAndroid(26);
  // Set after OnAndroid, which creates the bridge, and before the first trigger, since Init asks
  // for the vibrator once.
  java->hasVibrator = false;
  HapticVibration::TriggerHeavyImpact();
  HapticVibration::TriggerFailure();
  // Two triggers leave one set of Init calls: a missing vibrator still counts as a completed Init.
  EXPECT_EQ(java->calls, InitCalls(26));
  EXPECT_FALSE(AndroidVibrator::HasVibrator);
}

TEST_F(HapticTest, FailedOneShotSwitchesVibrationOffForGood) {
  OnAndroid(26);
  java->Fail("createOneShot", "java.lang.SecurityException: no VIBRATE permission");
  std::vector<std::string> logged;
  const int obs = Engine::Log::AddObserver([&](Engine::LogLevel, std::string_view t) { logged.emplace_back(t); });
  HapticVibration::TriggerHeavyImpact();
  EXPECT_FALSE(AndroidVibrator::HasVibrator);
  // With the failure removed, the silence that follows can come only from the switched-off state.
  java->failures.clear();
  // Init has completed, so it does not run again and nothing more is called.
  EXPECT_TRUE(CallsOf(HapticVibration::TriggerSuccess).empty());
  EXPECT_TRUE(CallsOf(HapticVibration::TriggerSelection).empty());
  Engine::Log::RemoveObserver(obs);
  EXPECT_TRUE(logged.empty()) << "a failed pulse is silent";
}

TEST_F(HapticTest, FailureInsideInitIsRetriedByTheNextCall) {
  OnAndroid(25);
  // The failure strikes after the activity has been fetched and before a vibrator exists, so Init
  // stops halfway.
  java->Fail("getSystemService", "java.lang.IllegalStateException: not attached");
  HapticVibration::TriggerLightImpact();
  EXPECT_FALSE(AndroidVibrator::HasVibrator);
  java->failures.clear();
  const size_t before = java->calls.size();
  HapticVibration::TriggerLightImpact();
  // The retry first releases what the failed attempt still held, then runs Init from its start,
  // and then plays the pulse that was asked for.
  Strings expected = {"Release PlayerActivity", "Release activity"};  // the failed attempt's handles
  for (auto& s : InitCalls(25)) expected.push_back(s);
  expected.push_back("vibrator.vibrate(long 4)");
  EXPECT_EQ(java->CallsSince(before), expected);
  EXPECT_TRUE(AndroidVibrator::HasVibrator) << "a fresh Init sets HasVibrator afresh";
}

TEST_F(HapticTest, FailedPatternIsLoggedWithModelAndOsAndChangesNothingElse) {
  for (int api : {25, 26}) {
    OnAndroid(api);
    AndroidVibrator::ResetState();
    // The pattern fails where its level first handles it: while building the effect at 26, and in
    // vibrate itself at 25.
    java->Fail(api >= 26 ? "createWaveform" : "vibrate", "java.lang.IllegalArgumentException: bad pattern");
    std::vector<std::pair<Engine::LogLevel, std::string>> logged;
    const int obs =
        Engine::Log::AddObserver([&](Engine::LogLevel l, std::string_view t) { logged.emplace_back(l, t); });
    HapticVibration::TriggerSuccess();
    Engine::Log::RemoveObserver(obs);
    ASSERT_EQ(logged.size(), 1u) << "API " << api;
    EXPECT_EQ(logged[0].first, Engine::LogLevel::Error);
    EXPECT_EQ(logged[0].second, "java.lang.IllegalArgumentException: bad pattern, Model: " + Engine::Device::Model() +
                                    ", OS: " + Engine::Device::OperatingSystem());
    // Unlike a failed one-shot, a failed pattern leaves the vibrator enabled.
    EXPECT_TRUE(AndroidVibrator::HasVibrator);
    java->failures.clear();
    EXPECT_FALSE(CallsOf(HapticVibration::TriggerHeavyImpact).empty()) << "vibration stays on";
  }
}

TEST_F(HapticTest, AmplitudesGoWithTheWaveformFrom26AndAreDroppedBelow) {
  // The two lists run in parallel, so the 20 at index 1 goes with amplitude 255 and the 20 at
  // index 3 with 128.
  const std::vector<int64_t> pattern = {0, 20, 10, 20};
  const std::vector<int32_t> amplitude = {0, 255, 0, 128};
  OnAndroid(26);
  // Init is run by hand so that the calls counted below are those of Vibrate alone.
  AndroidVibrator::Init();
  size_t before = java->calls.size();
  AndroidVibrator::Vibrate(pattern, amplitude, 1);
  EXPECT_EQ(java->CallsSince(before),
            (Strings{"VibrationEffect.createWaveform(long[] {0, 20, 10, 20}, int[] {0, 255, 0, 128}, int 1)",
                     "vibrator.vibrate(effect)", "Release effect"}));
  OnAndroid(25);
  AndroidVibrator::ResetState();
  AndroidVibrator::Init();
  before = java->calls.size();
  AndroidVibrator::Vibrate(pattern, amplitude, 1);
  // The repeat argument 1 is kept below 26; just the amplitudes are lost.
  EXPECT_EQ(java->CallsSince(before), Strings{"vibrator.vibrate(long[] {0, 20, 10, 20}, int 1)"});
}

TEST_F(HapticTest, CancelInitialisesAndPassesFailuresOn) {
  OnAndroid(26);
  AndroidVibrator::Cancel();
  // Cancel ran Init first, so its own call is the last one recorded, not the only one.
  EXPECT_EQ(java->calls.back(), "vibrator.cancel()");
  java->Fail("cancel", "java.lang.RuntimeException: gone");
  // Cancel does not catch Java errors as the triggers do, so its callers must be ready for a
  // JavaError.
  EXPECT_THROW(AndroidVibrator::Cancel(), Engine::JavaError);
}

TEST_F(HapticTest, AndroidWithoutABridgeSwitchesVibrationOff) {
  // The platform is set directly because OnAndroid would also install a bridge. Init then has
  // nothing to call, and the triggers must absorb that failure and leave vibration off.
  Engine::Device::OverridePlatform(Engine::RuntimePlatform::Android);
  EXPECT_NO_THROW(HapticVibration::TriggerHeavyImpact());
  EXPECT_NO_THROW(HapticVibration::TriggerSuccess());
  EXPECT_FALSE(AndroidVibrator::HasVibrator);
}

}  // namespace
