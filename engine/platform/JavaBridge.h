#pragma once
// The bridge to the Java side of an Android build.
//
// Five calls are all a backend provides: find a class, read a static field,
// call an instance method, call a static method, release a reference. Java
// picks an overload by the argument types, so every argument says which Java
// type it goes over as: JavaArg::Long(4) is a long, JavaArg::Int(4) an int.
// The caller names the result type it expects, which is what a JNI backend
// needs to choose Call<Type>Method; the backend finds the method by reflection
// over the argument kinds (an object argument by its run-time class), turns a
// pending Java exception into JavaError, and keeps a global reference per
// JavaRef it hands out.
//
// There is no bridge on desktop: Current() is none there, and tests install a
// bridge of their own with SetCurrent.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

// A Java failure (an exception thrown on the Java side, a missing class,
// method or field, no bridge at all). what() is the Java message.
class JavaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A reference to a Java object or class held by the bridge; 0 is null.
struct JavaRef {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const JavaRef&) const = default;
};

enum class JavaType { Void, Boolean, Int, Long, IntArray, LongArray, String, Object };
// The Java spelling: "long", "long[]", "java.lang.String", "Object", ...
const char* JavaTypeName(JavaType t);

// One argument of a call, tagged with its Java type.
class JavaArg {
 public:
  static JavaArg Int(int32_t v) { return JavaArg(v); }
  static JavaArg Long(int64_t v) { return JavaArg(v); }
  static JavaArg IntArray(std::vector<int32_t> v) { return JavaArg(std::move(v)); }
  static JavaArg LongArray(std::vector<int64_t> v) { return JavaArg(std::move(v)); }
  static JavaArg String(std::string v) { return JavaArg(std::move(v)); }
  static JavaArg Object(JavaRef v) { return JavaArg(v); }

  JavaType Type() const;
  // Each accessor throws JavaError when the argument has another type.
  int32_t AsInt() const { return Get<int32_t>(); }
  int64_t AsLong() const { return Get<int64_t>(); }
  const std::vector<int32_t>& AsIntArray() const { return Get<std::vector<int32_t>>(); }
  const std::vector<int64_t>& AsLongArray() const { return Get<std::vector<int64_t>>(); }
  const std::string& AsString() const { return Get<std::string>(); }
  JavaRef AsObject() const { return Get<JavaRef>(); }
  // "long 4", "long[] {0, 30}", "java.lang.String \"vibrator\"", "Object #3".
  std::string Describe() const;

 private:
  using Value = std::variant<int32_t, int64_t, std::vector<int32_t>, std::vector<int64_t>, std::string, JavaRef>;
  explicit JavaArg(Value v) : value_(std::move(v)) {}
  template <class T>
  const T& Get() const;
  Value value_;
};

// A result of a call or a field read. Void results hold nothing.
class JavaValue {
 public:
  JavaValue() = default;
  static JavaValue Boolean(bool v) { return JavaValue(v); }
  static JavaValue Int(int32_t v) { return JavaValue(v); }
  static JavaValue Long(int64_t v) { return JavaValue(v); }
  static JavaValue String(std::string v) { return JavaValue(std::move(v)); }
  static JavaValue Object(JavaRef v) { return JavaValue(v); }

  JavaType Type() const;
  // Each accessor throws JavaError when the value has another type.
  bool AsBoolean() const { return Get<bool>(); }
  int32_t AsInt() const { return Get<int32_t>(); }
  int64_t AsLong() const { return Get<int64_t>(); }
  const std::string& AsString() const { return Get<std::string>(); }
  JavaRef AsObject() const { return Get<JavaRef>(); }

 private:
  using Value = std::variant<std::monostate, bool, int32_t, int64_t, std::string, JavaRef>;
  explicit JavaValue(Value v) : value_(std::move(v)) {}
  template <class T>
  const T& Get() const;
  Value value_;
};

template <class T>
const T& JavaArg::Get() const {
  if (auto* v = std::get_if<T>(&value_)) return *v;
  throw JavaError(std::string("argument is a ") + JavaTypeName(Type()));
}

template <class T>
const T& JavaValue::Get() const {
  if (auto* v = std::get_if<T>(&value_)) return *v;
  throw JavaError(std::string("result is a ") + JavaTypeName(Type()));
}

class JavaBridge {
 public:
  using Args = std::span<const JavaArg>;
  virtual ~JavaBridge() = default;

  // A handle to the class with this binary name ("android.os.Build$VERSION").
  virtual JavaRef FindClass(std::string_view className) = 0;
  // Reads a static field of cls as the given type.
  virtual JavaValue GetStaticField(JavaRef cls, std::string_view field, JavaType type) = 0;
  // Calls an instance method of obj; the result has the type asked for.
  virtual JavaValue Call(JavaRef obj, std::string_view method, JavaType result, Args args) = 0;
  // Calls a static method of cls.
  virtual JavaValue CallStatic(JavaRef cls, std::string_view method, JavaType result, Args args) = 0;
  // Gives a class or object reference back; null does nothing.
  virtual void Release(JavaRef ref) = 0;

  // Typed forms of the calls above.
  int32_t GetStaticInt(JavaRef cls, std::string_view field);
  JavaRef GetStaticObject(JavaRef cls, std::string_view field);
  void CallVoid(JavaRef obj, std::string_view method, std::initializer_list<JavaArg> args = {});
  bool CallBoolean(JavaRef obj, std::string_view method, std::initializer_list<JavaArg> args = {});
  JavaRef CallObject(JavaRef obj, std::string_view method, std::initializer_list<JavaArg> args = {});
  JavaRef CallStaticObject(JavaRef cls, std::string_view method, std::initializer_list<JavaArg> args = {});

  // The bridge of the running process: none on desktop.
  static JavaBridge* Current();
  // Throws JavaError when there is none.
  static JavaBridge& Require();
  // The Android backend installs itself; tests install a stand-in. Reset
  // through Engine::Statics puts back the platform's own (none on desktop).
  static void SetCurrent(JavaBridge* bridge);

  // The engine's Android activity class; its static field "currentActivity"
  // holds the running activity.
  static constexpr const char* kPlayerActivityClass = "org.ostra.engine.PlayerActivity";
};

// Releases a reference when it goes out of scope, also on a throw.
class ScopedJavaRef {
 public:
  ScopedJavaRef(JavaBridge& bridge, JavaRef ref) : bridge_(bridge), ref_(ref) {}
  ScopedJavaRef(const ScopedJavaRef&) = delete;
  ScopedJavaRef& operator=(const ScopedJavaRef&) = delete;
  ~ScopedJavaRef() {
    // A failed release must not replace the failure being unwound.
    try {
      bridge_.Release(ref_);
    } catch (const JavaError&) {
    }
  }
  JavaRef Get() const { return ref_; }

 private:
  JavaBridge& bridge_;
  JavaRef ref_;
};

}  // namespace Engine
