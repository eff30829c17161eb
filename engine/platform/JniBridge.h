#pragma once
// The Java bridge over JNI: what an Android build installs with
// JavaBridge::SetCurrent, and what the bridge's tests run against an embedded
// desktop JVM.
//
// Methods and fields are found by reflection: every public method of the
// object's (or class's) type with the asked name, the right static-ness, one
// parameter per argument that accepts the argument's Java type (int, long,
// int[], long[], a String, an object by its run-time class) and a return type
// that fits the asked result. Among several, the most specific wins. A Java
// exception, a missing class, method or field becomes a JavaError whose text
// is the Java message. Every reference handed out is a global reference, kept
// until Release (or the bridge's end); each call's local references are freed
// before it returns.
//
// Calls may come from any thread attached to the VM; a thread that is not
// attached yet is attached on its first call. Classes are looked up with the
// calling thread's class loader, so on Android the first lookups of the
// app's own classes belong on the main thread.
#include <jni.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "engine/platform/JavaBridge.h"

namespace Engine {

class JniBridge : public JavaBridge {
 public:
  explicit JniBridge(JavaVM* vm);
  ~JniBridge() override;
  JniBridge(const JniBridge&) = delete;
  JniBridge& operator=(const JniBridge&) = delete;

  JavaRef FindClass(std::string_view className) override;
  JavaValue GetStaticField(JavaRef cls, std::string_view field, JavaType type) override;
  JavaValue Call(JavaRef obj, std::string_view method, JavaType result, Args args) override;
  JavaValue CallStatic(JavaRef cls, std::string_view method, JavaType result, Args args) override;
  void Release(JavaRef ref) override;

  // References handed out and not released yet.
  size_t LiveReferences() const;
  // The JNI object behind a reference (a local view, valid while the reference lives).
  jobject Object(JavaRef ref) const;
  // Hands out a reference to obj (a new global reference; obj stays the caller's).
  JavaRef Adopt(jobject obj);

 private:
  struct Reflection;
  JNIEnv* Env() const;
  JavaValue Invoke(JNIEnv* env, jobject target, jclass cls, bool isStatic, std::string_view method, JavaType result,
                   Args args);

  JavaVM* vm_;
  Reflection* reflect_;
  mutable std::mutex mutex_;
  std::unordered_map<uint64_t, jobject> refs_;
  uint64_t nextId_ = 1;
};

}  // namespace Engine
