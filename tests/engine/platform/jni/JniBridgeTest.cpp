// The JNI bridge against a real JVM: stand-in Android classes (compiled at
// build time) record each call with the Java types it arrived as, so these
// tests see exactly which overload the haptics layer reached.
#include <gtest/gtest.h>

#ifndef OSTRA_JAVA_CLASSES

TEST(JniBridge, NeedsAJdk) { GTEST_SKIP() << "no JDK was found when this was built: the JNI bridge is not tested here"; }

#else

#include <jni.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/JavaBridge.h"
#include "engine/platform/JniBridge.h"
#include "engine/platform/Platform.h"
#include "framework/vibration/AndroidVibrator.h"
#include "framework/vibration/HapticVibration.h"
#include "tests/support/EngineFixture.h"

namespace {

using namespace Engine;
using Halvik::Vibration::AndroidVibrator;
using Halvik::Vibration::HapticVibration;
using Strings = std::vector<std::string>;

// One JVM for the whole process: JNI cannot create a second one.
JavaVM* Vm() {
  // The initialiser runs on the first call only. A failed start is remembered as null, so later
  // tests stop at the fixture's assertion instead of trying again.
  static JavaVM* vm = [] {
    std::string classPath = std::string("-Djava.class.path=") + OSTRA_JAVA_CLASSES;
    // The JNI struct wants a plain char*, hence the casts. classPath has to stay alive until
    // JNI_CreateJavaVM returns, which its place in this lambda ensures.
    JavaVMOption options[] = {{const_cast<char*>(classPath.c_str()), nullptr},
                              {const_cast<char*>("-Xrs"), nullptr},
                              {const_cast<char*>("-Xmx64m"), nullptr},
                              {const_cast<char*>("-XX:+UseSerialGC"), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    // With JNI_FALSE an option the JVM does not know fails the start rather than being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* created = nullptr;
    JNIEnv* env = nullptr;
    return JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) == JNI_OK ? created : nullptr;
  }();
  return vm;
}

class JniTest : public TestSupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_NE(Vm(), nullptr) << "the JVM did not start";
    bridge_ = std::make_unique<JniBridge>(Vm());
    JavaBridge::SetCurrent(bridge_.get());
    // Tests that call Statics::ResetAll set the bridge and this override again afterwards, before
    // they use the haptics layer.
    Device::OverridePlatform(RuntimePlatform::Android);
    device_ = bridge_->FindClass("org.ostra.test.RecordingVibrator");
    logId_ = Log::AddObserver([this](LogLevel level, std::string_view line) {
      // Only Error lines are kept, so an empty errors_ says nothing about lower levels.
      if (level == LogLevel::Error) errors_.emplace_back(line);
    });
  }
  // The observer captures this and must go before the fixture does; the current pointer is cleared
  // before the bridge it points to is destroyed. GoogleTest also runs this after a fatal failure
  // in SetUp, when bridge_ may still be null.
  void TearDown() override {
    Log::RemoveObserver(logId_);
    JavaBridge::SetCurrent(nullptr);
    bridge_.reset();
    EngineTest::TearDown();
  }
  void Control(const char* method, std::vector<JavaArg> args = {}) {
    bridge_->CallStatic(device_, method, JavaType::Void, args);
  }
  // A fresh device at this API level, the vibrator layer initialised on it.
  void Phone(int api) {
    Control("reset", {JavaArg::Int(api)});
    AndroidVibrator::Init();
    // Throws away what Init itself recorded (the service lookup and hasVibrator), so a test sees
    // only the calls it triggers.
    Recorded();
  }
  // The Java calls since the last look.
  Strings Recorded() {
    // Taking the record also empties it, so each look starts where the last one ended. An empty
    // record gives no lines at all, not one blank line.
    const std::string all = bridge_->CallStatic(device_, "take", JavaType::String, {}).AsString();
    Strings lines;
    std::istringstream in(all);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::unique_ptr<JniBridge> bridge_;
  // Held for the whole test, so it counts as one in LiveReferences.
  JavaRef device_;
  Strings errors_;
  int logId_ = 0;
};

TEST_F(JniTest, FieldsMethodsAndOverloadsByJavaType) {
  JavaBridge& java = *bridge_;
  Control("reset", {JavaArg::Int(31)});
  {
    ScopedJavaRef version(java, java.FindClass("android.os.Build$VERSION"));
    EXPECT_EQ(java.GetStaticInt(version.Get(), "SDK_INT"), 31);
    EXPECT_THROW(java.GetStaticObject(version.Get(), "SDK_INT"), JavaError) << "an int is no object";
    EXPECT_THROW(java.GetStaticInt(version.Get(), "NO_SUCH_FIELD"), JavaError);
  }
  ScopedJavaRef build(java, java.FindClass("android.os.Build"));
  EXPECT_EQ(java.GetStaticField(build.Get(), "MODEL", JavaType::String).AsString(), "Stand-in Phone");

  // Taken while device_ and build are already held, so the later count covers only the handles
  // made below.
  const size_t before = bridge_->LiveReferences();
  ScopedJavaRef activityClass(java, java.FindClass(JavaBridge::kPlayerActivityClass));
  ScopedJavaRef activity(java, java.GetStaticObject(activityClass.Get(), "currentActivity"));
  ScopedJavaRef vibrator(java, java.CallObject(activity.Get(), "getSystemService", {JavaArg::String("vibrator")}));
  EXPECT_EQ(java.CallObject(activity.Get(), "getSystemService", {JavaArg::String("camera")}), JavaRef{});
  EXPECT_TRUE(java.CallBoolean(vibrator.Get(), "hasVibrator"));
  // The same number goes over twice, as int and as long: only the Java type of the argument can
  // pick the overload.
  java.CallVoid(vibrator.Get(), "vibrate", {JavaArg::Int(7)});
  java.CallVoid(vibrator.Get(), "vibrate", {JavaArg::Long(7)});
  ScopedJavaRef effects(java, java.FindClass("android.os.VibrationEffect"));
  ScopedJavaRef effect(java,
                       java.CallStaticObject(effects.Get(), "createOneShot", {JavaArg::Long(9), JavaArg::Int(-1)}));
  // An object goes to the most specific overload its run-time class fits.
  java.CallVoid(vibrator.Get(), "vibrate", {JavaArg::Object(effect.Get())});
  // An activity is not a VibrationEffect, so only the overload taking Object fits.
  java.CallVoid(vibrator.Get(), "vibrate", {JavaArg::Object(activity.Get())});
  const Strings calls = Recorded();
  // Two service lookups, hasVibrator and four vibrate calls make seven. createOneShot gets no line
  // of its own; it shows up inside the text of the effect passed to vibrate.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(Strings(calls.begin(), calls.begin() + 6),
            (Strings{"getSystemService(java.lang.String \"vibrator\")", "getSystemService(java.lang.String \"camera\")",
                     "hasVibrator()", "vibrate(int 7)", "vibrate(long 7)", "vibrate(createOneShot(long 9, int -1))"}));
  // The text after the @ is not fixed, so only the part before it is compared.
  EXPECT_TRUE(calls[6].starts_with("vibrate(Object org.ostra.engine.PlayerActivity@")) << calls[6];
  EXPECT_EQ(bridge_->LiveReferences(), before + 5) << "one global reference per handle, the null result none";
  java.Release(effect.Get());
  EXPECT_EQ(bridge_->LiveReferences(), before + 4);
}

TEST_F(JniTest, JavaFailuresBecomeJavaErrors) {
  JavaBridge& java = *bridge_;
  Control("reset", {JavaArg::Int(26)});
  try {
    java.FindClass("android.os.NoSuchThing");
    ADD_FAILURE() << "a missing class throws";
  } catch (const JavaError& e) {
    // The class is asked for with dots, but the error names it in the slashed form JNI uses.
    EXPECT_NE(std::string(e.what()).find("android/os/NoSuchThing"), std::string::npos) << e.what();
  }
  ScopedJavaRef activityClass(java, java.FindClass(JavaBridge::kPlayerActivityClass));
  ScopedJavaRef activity(java, java.GetStaticObject(activityClass.Get(), "currentActivity"));
  ScopedJavaRef vibrator(java, java.CallObject(activity.Get(), "getSystemService", {JavaArg::String("vibrator")}));
  EXPECT_THROW(java.CallVoid(vibrator.Get(), "vibrate", {JavaArg::String("x"), JavaArg::Int(1)}), JavaError)
      << "no such overload";
  EXPECT_THROW(java.CallBoolean(vibrator.Get(), "cancel"), JavaError) << "cancel returns nothing";
  EXPECT_THROW(java.CallVoid(JavaRef{}, "cancel"), JavaError) << "on null";
  Control("failPatterns", {JavaArg::String("pattern refused")});
  try {
    java.CallVoid(vibrator.Get(), "vibrate", {JavaArg::LongArray({0, 5}), JavaArg::Int(-1)});
    ADD_FAILURE() << "the Java exception comes through";
  } catch (const JavaError& e) {
    EXPECT_STREQ(e.what(), "pattern refused");
  }
  // Drops the calls recorded so far, so that the next look holds cancel alone.
  Recorded();
  java.CallVoid(vibrator.Get(), "cancel");
  EXPECT_EQ(Recorded(), Strings{"cancel()"}) << "the bridge works on after a Java exception";
}

// Nothing calls Init here: the first trigger does the setup, and the second goes straight to
// vibrate. That is why the lookup and hasVibrator appear once and the one-shot twice.
TEST_F(JniTest, InitReachesTheServiceOnce) {
  Control("reset", {JavaArg::Int(26)});
  HapticVibration::TriggerSelection();
  HapticVibration::TriggerSelection();
  EXPECT_EQ(Recorded(), (Strings{"getSystemService(java.lang.String \"vibrator\")", "hasVibrator()",
                                 "vibrate(createOneShot(long 30, int -1))", "vibrate(createOneShot(long 30, int -1))"}));
  EXPECT_EQ(AndroidVibrator::AndroidAPIVersion, 26);
  EXPECT_EQ(bridge_->LiveReferences(), 5u) << "the control class and four vibrator handles; the rest released";
}

// One trigger with the exact call expected at API level 25, where vibrate takes plain durations,
// and at 26, where it takes a VibrationEffect.
struct TriggerCase {
  const char* name;
  void (*trigger)();
  const char* api25;
  const char* api26;
};

TEST_F(JniTest, EachKindReachesTheRightMethodWithJavaTypes) {
  const TriggerCase cases[] = {
      {"selection", HapticVibration::TriggerSelection, "vibrate(long 30)", "vibrate(createOneShot(long 30, int -1))"},
      {"light", HapticVibration::TriggerLightImpact, "vibrate(long 4)", "vibrate(createOneShot(long 4, int -1))"},
      {"heavy", HapticVibration::TriggerHeavyImpact, "vibrate(long 40)", "vibrate(createOneShot(long 40, int -1))"},
      {"warning", HapticVibration::TriggerWarning, "vibrate(long 5)", "vibrate(createOneShot(long 5, int -1))"},
      {"success", HapticVibration::TriggerSuccess, "vibrate(long[] [0, 30, 30, 70, 70, 50], int -1)",
       "vibrate(createWaveform(long[] [0, 30, 30, 70, 70, 50], int -1))"},
      {"failure", HapticVibration::TriggerFailure, "vibrate(long[] [0, 40, 40, 60], int -1)",
       "vibrate(createWaveform(long[] [0, 40, 40, 60], int -1))"},
  };
  for (int api : {25, 26}) {
    // Clears the engine's statics so the second level starts afresh. The bridge and platform have
    // to be set after this and before Phone, whose Init uses them.
    Statics::ResetAll();
    JavaBridge::SetCurrent(bridge_.get());
    Device::OverridePlatform(RuntimePlatform::Android);
    Phone(api);
    for (const TriggerCase& c : cases) {
      c.trigger();
      // Each look drains the record, so a trigger that made two calls, or none, fails its own
      // case.
      EXPECT_EQ(Recorded(), Strings{api == 25 ? c.api25 : c.api26}) << c.name << " at API level " << api;
    }
    AndroidVibrator::Vibrate({0, 10, 20, 30}, {0, 255, 0, 128}, 1);
    EXPECT_EQ(Recorded(), Strings{api == 25 ? "vibrate(long[] [0, 10, 20, 30], int 1)"
                                            : "vibrate(createWaveform(long[] [0, 10, 20, 30], int[] [0, 255, 0, 128], int 1))"})
        << "amplitudes go over from 26 on, and are dropped below";
    AndroidVibrator::Cancel();
    EXPECT_EQ(Recorded(), Strings{"cancel()"});
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(JniTest, AFailedOneShotSwitchesVibrationOffSilently) {
  for (int api : {25, 26}) {
    Statics::ResetAll();
    JavaBridge::SetCurrent(bridge_.get());
    Device::OverridePlatform(RuntimePlatform::Android);
    Phone(api);
    Control("failOneShots", {JavaArg::String("vibration not permitted")});
    // A heavy impact is a one-shot at both levels: vibrate(long) at 25, createOneShot at 26. The
    // Java exception does not reach the caller; it clears HasVibrator instead.
    HapticVibration::TriggerHeavyImpact();
    EXPECT_FALSE(AndroidVibrator::HasVibrator) << "API level " << api;
    Recorded();
    // One pattern and one further one-shot, to show that the cleared flag stops both kinds.
    HapticVibration::TriggerSuccess();
    HapticVibration::TriggerLightImpact();
    EXPECT_TRUE(Recorded().empty()) << "nothing reaches Java any more at API level " << api;
  }
  EXPECT_TRUE(errors_.empty()) << "nothing is logged";
}

// Unlike a failed one-shot, a failed pattern leaves HasVibrator set, and the light impact
// afterwards still reaches Java.
TEST_F(JniTest, AFailedPatternIsLoggedWithTheDeviceAndChangesNothingElse) {
  Phone(26);
  Control("failPatterns", {JavaArg::String("bad timings")});
  HapticVibration::TriggerFailure();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "bad timings, Model: " + Device::Model() + ", OS: " + Device::OperatingSystem());
  EXPECT_TRUE(AndroidVibrator::HasVibrator);
  Recorded();
  HapticVibration::TriggerLightImpact();
  EXPECT_EQ(Recorded(), Strings{"vibrate(createOneShot(long 4, int -1))"});
}

TEST_F(JniTest, NoVibratorMeansNoVibrationCall) {
  Control("reset", {JavaArg::Int(26)});
  // Has to follow reset and come before the first trigger, because that trigger is what asks
  // hasVibrator. The second trigger neither asks again nor vibrates.
  Control("removeVibrator");
  HapticVibration::TriggerHeavyImpact();
  HapticVibration::TriggerSuccess();
  EXPECT_EQ(Recorded(), (Strings{"getSystemService(java.lang.String \"vibrator\")", "hasVibrator()"}));
}

}  // namespace

#endif
