/*
 * Gives the engine one current Java bridge and turns its general calls into typed ones. The typed
 * helpers pass the wanted Java type to GetStaticField, Call or CallStatic, then unwrap the
 * JavaValue that comes back with the matching accessor. Arguments and values carry no separate
 * type tag: the index of the alternative they hold is looked up in a table.
 */
#include "engine/platform/JavaBridge.h"

#include "engine/core/Statics.h"

namespace Engine {

namespace {

// Desktop builds have no Java side; the Android backend answers here.
JavaBridge* PlatformBridge() { return nullptr; }

// Returned by reference so that SetCurrent and the reset can assign through it. The static is set
// on first use, so initializers in other files may call this early.
JavaBridge*& CurrentBridge() {
  static JavaBridge* bridge = PlatformBridge();
  return bridge;
}

const StaticReset resetBridge([] { CurrentBridge() = PlatformBridge(); });

// Variant index to Java type, in the order of the alternatives.
constexpr JavaType kArgTypes[] = {JavaType::Int,       JavaType::Long,   JavaType::IntArray,
                                  JavaType::LongArray, JavaType::String, JavaType::Object};
// Not interchangeable with the table above: index 3 is Long here but LongArray there.
constexpr JavaType kValueTypes[] = {JavaType::Void, JavaType::Boolean, JavaType::Int,
                                    JavaType::Long, JavaType::String,  JavaType::Object};

// Elements 1, 2, 3 give "{1, 2, 3}"; an empty vector gives "{}".
template <class T>
std::string Join(const std::vector<T>& v) {
  std::string s = "{";
  for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
  return s + "}";
}

}  // namespace

const char* JavaTypeName(JavaType t) {
  switch (t) {
    case JavaType::Void: return "void";
    case JavaType::Boolean: return "boolean";
    case JavaType::Int: return "int";
    case JavaType::Long: return "long";
    case JavaType::IntArray: return "int[]";
    case JavaType::LongArray: return "long[]";
    case JavaType::String: return "java.lang.String";
    case JavaType::Object: return "Object";
  }
  // Reached only by a value outside the cases above.
  return "?";
}

JavaType JavaArg::Type() const { return kArgTypes[value_.index()]; }

// An int argument of 5 reads "int 5"; an object with id 7 reads "Object #7".
std::string JavaArg::Describe() const {
  std::string s = JavaTypeName(Type());
  s += ' ';
  switch (Type()) {
    case JavaType::Int: return s + std::to_string(AsInt());
    case JavaType::Long: return s + std::to_string(AsLong());
    case JavaType::IntArray: return s + Join(AsIntArray());
    case JavaType::LongArray: return s + Join(AsLongArray());
    case JavaType::String: return s + '"' + AsString() + '"';
    // Only Object lands here, since kArgTypes holds no Void or Boolean.
    default: return s + '#' + std::to_string(AsObject().id);
  }
}

JavaType JavaValue::Type() const { return kValueTypes[value_.index()]; }

int32_t JavaBridge::GetStaticInt(JavaRef cls, std::string_view field) {
  return GetStaticField(cls, field, JavaType::Int).AsInt();
}

JavaRef JavaBridge::GetStaticObject(JavaRef cls, std::string_view field) {
  return GetStaticField(cls, field, JavaType::Object).AsObject();
}

void JavaBridge::CallVoid(JavaRef obj, std::string_view method, std::initializer_list<JavaArg> args) {
  Call(obj, method, JavaType::Void, args);
}

bool JavaBridge::CallBoolean(JavaRef obj, std::string_view method, std::initializer_list<JavaArg> args) {
  return Call(obj, method, JavaType::Boolean, args).AsBoolean();
}

JavaRef JavaBridge::CallObject(JavaRef obj, std::string_view method, std::initializer_list<JavaArg> args) {
  return Call(obj, method, JavaType::Object, args).AsObject();
}

JavaRef JavaBridge::CallStaticObject(JavaRef cls, std::string_view method, std::initializer_list<JavaArg> args) {
  return CallStatic(cls, method, JavaType::Object, args).AsObject();
}

JavaBridge* JavaBridge::Current() { return CurrentBridge(); }

// Throws where Current would return null.
JavaBridge& JavaBridge::Require() {
  if (!CurrentBridge()) throw JavaError("no Java bridge on this platform");
  return *CurrentBridge();
}

// Keeps the bare pointer and never deletes it, so the bridge must outlive its use here.
void JavaBridge::SetCurrent(JavaBridge* bridge) { CurrentBridge() = bridge; }

}  // namespace Engine
