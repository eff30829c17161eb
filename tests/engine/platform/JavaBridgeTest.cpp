/*
 * Checks how callers use the Java bridge: finding the current one, passing typed arguments, and
 * giving handles back. Tests that need a Java side build a RecordingJavaBridge on the stack, then
 * install it with SetCurrent or hand it straight to a ScopedJavaRef. They judge the result by its
 * log of calls and its table of live handles. The installed pointer is shared static state, which
 * Statics::ResetAll clears.
 */
#include "engine/platform/JavaBridge.h"

#include "tests/engine/platform/RecordingJavaBridge.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class JavaBridgeTest : public TestSupport::EngineTest {};

// How the vibrator layer uses the bridge: a class handle, a static field, an
// instance call with a typed argument, and the handles given back.
TEST_F(JavaBridgeTest, UsageReadsAStaticFieldAndCallsAMethod) {
  TestSupport::RecordingJavaBridge java(25);
  JavaBridge::SetCurrent(&java);
  JavaBridge& bridge = JavaBridge::Require();
  {
    // The inner block ends this handle's life before the later calls, which is why its Release is
    // third in the expected log.
    ScopedJavaRef version(bridge, bridge.FindClass("android.os.Build$VERSION"));
    EXPECT_EQ(bridge.GetStaticInt(version.Get(), "SDK_INT"), 25);
  }
  JavaRef activity = bridge.GetStaticObject(bridge.FindClass(JavaBridge::kPlayerActivityClass), "currentActivity");
  JavaRef vibrator = bridge.CallObject(activity, "getSystemService", {JavaArg::String("vibrator")});
  // The recorder has a one-argument vibrate for a long but none for an int, so JavaArg::Int(4)
  // would throw NoSuchMethodError here.
  bridge.CallVoid(vibrator, "vibrate", {JavaArg::Long(4)});
  // The whole list is compared, so an extra, missing or reordered call fails the test. Owners
  // appear under the part of the class name after the last dot.
  EXPECT_EQ(java.calls, (std::vector<std::string>{
                            "FindClass android.os.Build$VERSION",
                            "GetStatic Build$VERSION.SDK_INT int",
                            "Release Build$VERSION",
                            "FindClass org.ostra.engine.PlayerActivity",
                            "GetStatic PlayerActivity.currentActivity Object",
                            "activity.getSystemService(java.lang.String \"vibrator\")",
                            "vibrator.vibrate(long 4)",
                        }));
  EXPECT_EQ(java.LiveCount("Build$VERSION"), 0);
}

TEST_F(JavaBridgeTest, ArgumentsKeepTheirJavaType) {
  struct Case {
    JavaArg arg;
    JavaType type;
    const char* text;
  };
  // No bridge takes part, so an object argument can describe itself only by its handle number.
  const Case cases[] = {
      {JavaArg::Int(4), JavaType::Int, "int 4"},
      {JavaArg::Long(4), JavaType::Long, "long 4"},
      {JavaArg::IntArray({-1, 255}), JavaType::IntArray, "int[] {-1, 255}"},
      {JavaArg::LongArray({0, 30}), JavaType::LongArray, "long[] {0, 30}"},
      {JavaArg::String("vibrator"), JavaType::String, "java.lang.String \"vibrator\""},
      {JavaArg::Object({7}), JavaType::Object, "Object #7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.arg.Type(), c.type) << c.text;
    EXPECT_EQ(c.arg.Describe(), c.text);
  }
  // Reading an argument as another type is a bridge error, not a silent cast.
  EXPECT_THROW((void)JavaArg::Int(4).AsLong(), JavaError);
  // A default JavaValue holds no result, as after a void call, so reading it throws too.
  EXPECT_THROW((void)JavaValue().AsBoolean(), JavaError);
  EXPECT_EQ(JavaValue::Long(5).AsLong(), 5);
}

TEST_F(JavaBridgeTest, DesktopHasNoBridgeAndTheResetPutsItBack) {
  EXPECT_EQ(JavaBridge::Current(), nullptr);
  EXPECT_THROW(JavaBridge::Require(), JavaError);
  TestSupport::RecordingJavaBridge java;
  JavaBridge::SetCurrent(&java);
  EXPECT_EQ(JavaBridge::Current(), &java);
  // The recorder itself is still alive here; the reset only drops the pointer to it.
  Statics::ResetAll();
  EXPECT_EQ(JavaBridge::Current(), nullptr);
}

TEST_F(JavaBridgeTest, ScopedReferenceIsReleasedWhenTheCallThrows) {
  TestSupport::RecordingJavaBridge java;
  // The failure is keyed to the field, so FindClass still succeeds and a live handle exists when
  // the read throws.
  java.Fail("SDK_INT", "java.lang.IllegalStateException: no field today");
  try {
    // Declared inside the try block, so unwinding destroys it, and releases the handle, before the
    // catch body runs.
    ScopedJavaRef version(java, java.FindClass("android.os.Build$VERSION"));
    (void)java.GetStaticInt(version.Get(), "SDK_INT");
    FAIL() << "the read should throw";
  } catch (const JavaError& e) {
    EXPECT_STREQ(e.what(), "java.lang.IllegalStateException: no field today");
  }
  EXPECT_EQ(java.LiveCount("Build$VERSION"), 0);
}

}  // namespace
