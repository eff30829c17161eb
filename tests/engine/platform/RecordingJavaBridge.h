#pragma once
// A stand-in for the Java side of an Android build: the few Android classes
// the vibrator layer reaches, with their real method signatures, and a log of
// every call made through the bridge.
//
// Like Java, it chooses a method by the argument types: a call whose
// arguments or result type match no method fails with NoSuchMethodError, so
// an int sent where Java wants a long is caught. VibrationEffect exists from
// API level 26 only.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/JavaBridge.h"

namespace TestSupport {

class RecordingJavaBridge : public Engine::JavaBridge {
 public:
  using JavaType = Engine::JavaType;
  using JavaRef = Engine::JavaRef;
  using JavaValue = Engine::JavaValue;

  explicit RecordingJavaBridge(int sdk = 26) : sdkInt(sdk) { DefineAndroid(); }

  // What the device answers.
  int sdkInt;
  bool hasVibrator = true;
  // Methods (or fields, or class names) that throw, with the Java message.
  std::map<std::string, std::string> failures;

  // Every call, one readable line each: "vibrator.vibrate(long 4)".
  std::vector<std::string> calls;
  // References handed out and not yet released, by description.
  std::map<uint64_t, std::string> live;

  void Fail(const std::string& member, const std::string& message) { failures[member] = message; }
  // Calls after the first n (to look at one trigger after the set-up calls).
  std::vector<std::string> CallsSince(size_t n) const { return {calls.begin() + static_cast<long>(n), calls.end()}; }
  int LiveCount(const std::string& what) const {
    int n = 0;
    for (auto& [id, d] : live) n += d == what;
    return n;
  }

  JavaRef FindClass(std::string_view className) override {
    const std::string name(className);
    calls.push_back("FindClass " + name);
    ThrowIfFailing(name);
    if (!classes_.count(name) || (name == "android.os.VibrationEffect" && sdkInt < 26))
      throw Engine::JavaError("java.lang.ClassNotFoundException: " + name);
    return New(Short(name));
  }

  JavaValue GetStaticField(JavaRef cls, std::string_view field, JavaType type) override {
    const std::string owner = Describe(cls);
    calls.push_back("GetStatic " + owner + "." + std::string(field) + " " + Engine::JavaTypeName(type));
    ThrowIfFailing(std::string(field));
    if (owner == "PlayerActivity" && field == "currentActivity" && type == JavaType::Object)
      return JavaValue::Object(New("activity"));
    if (owner == "Build$VERSION" && field == "SDK_INT" && type == JavaType::Int) return JavaValue::Int(sdkInt);
    throw Engine::JavaError("java.lang.NoSuchFieldError: " + std::string(field));
  }

  JavaValue Call(JavaRef obj, std::string_view method, JavaType result, Args args) override {
    return Invoke(obj, method, result, args, false);
  }

  JavaValue CallStatic(JavaRef cls, std::string_view method, JavaType result, Args args) override {
    return Invoke(cls, method, result, args, true);
  }

  void Release(JavaRef ref) override {
    if (!ref) return;
    calls.push_back("Release " + Describe(ref));
    live.erase(ref.id);
  }

 private:
  struct Method {
    std::string owner, name;
    std::vector<JavaType> params;
    JavaType result;
    bool isStatic;
    int minApi;
    std::function<JavaValue(Args)> body;
  };

  void DefineAndroid() {
    using T = JavaType;
    auto none = [](Args) { return JavaValue(); };
    auto effect = [this](Args) { return JavaValue::Object(New("effect")); };
    classes_ = {Engine::JavaBridge::kPlayerActivityClass, "android.os.Build$VERSION", "android.os.VibrationEffect"};
    methods_ = {
        {"activity", "getSystemService", {T::String}, T::Object, false, 1,
         [this](Args a) {
           return a[0].AsString() == "vibrator" ? JavaValue::Object(New("vibrator")) : JavaValue::Object({});
         }},
        {"vibrator", "hasVibrator", {}, T::Boolean, false, 1, [this](Args) { return JavaValue::Boolean(hasVibrator); }},
        {"vibrator", "vibrate", {T::Long}, T::Void, false, 1, none},
        {"vibrator", "vibrate", {T::LongArray, T::Int}, T::Void, false, 1, none},
        {"vibrator", "vibrate", {T::Object}, T::Void, false, 26, none},
        {"vibrator", "cancel", {}, T::Void, false, 1, none},
        {"VibrationEffect", "createOneShot", {T::Long, T::Int}, T::Object, true, 26, effect},
        {"VibrationEffect", "createWaveform", {T::LongArray, T::Int}, T::Object, true, 26, effect},
        {"VibrationEffect", "createWaveform", {T::LongArray, T::IntArray, T::Int}, T::Object, true, 26, effect},
    };
  }

  JavaValue Invoke(JavaRef target, std::string_view method, JavaType result, Args args, bool isStatic) {
    const std::string owner = Describe(target);
    std::string line = owner + "." + std::string(method) + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + DescribeArg(args[i]);
    calls.push_back(line + ")");
    ThrowIfFailing(std::string(method));
    for (const Method& m : methods_) {
      if (m.owner != owner || m.name != method || m.isStatic != isStatic || m.result != result ||
          sdkInt < m.minApi || m.params.size() != args.size())
        continue;
      bool fits = true;
      for (size_t i = 0; i < args.size(); ++i) fits = fits && args[i].Type() == m.params[i];
      if (fits) return m.body(args);
    }
    throw Engine::JavaError("java.lang.NoSuchMethodError: " + line + ")");
  }

  void ThrowIfFailing(const std::string& member) {
    auto it = failures.find(member);
    if (it != failures.end()) throw Engine::JavaError(it->second);
  }

  JavaRef New(const std::string& what) {
    const JavaRef r{nextId_++};
    live[r.id] = what;
    return r;
  }

  std::string Describe(JavaRef r) const {
    auto it = live.find(r.id);
    return it == live.end() ? "null" : it->second;
  }

  std::string DescribeArg(const Engine::JavaArg& a) const {
    return a.Type() == JavaType::Object ? Describe(a.AsObject()) : a.Describe();
  }

  static std::string Short(const std::string& className) { return className.substr(className.rfind('.') + 1); }

  std::set<std::string> classes_;
  std::vector<Method> methods_;
  uint64_t nextId_ = 1;
};

}  // namespace TestSupport
