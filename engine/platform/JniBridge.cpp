/*
 * Carries calls into Java by asking Java reflection for a matching public member and then using
 * that member through JNI. The classes and method ids this needs are looked up once, by the
 * constructor, and shared by later calls. A field read or method call takes the calling thread's
 * JNIEnv, opens a frame for local references, turns JavaRef ids into JNI objects, and stores an
 * object result as a global reference before the frame closes. Instance and static calls meet in
 * one routine that picks the overload, converts the arguments and dispatches on the real return
 * type. The reference table is guarded by a mutex.
 */
#include "engine/platform/JniBridge.h"

#include <string>
#include <vector>

namespace Engine {

namespace {

constexpr jint kStatic = 0x0008;  // java.lang.reflect.Modifier.STATIC

// Frees every local reference a call made, also on a throw.
class LocalFrame {
 public:
  // Asks for room for at least 32 local references. Whatever must outlive the frame has to go
  // through Adopt first, because the destructor pops the frame with no result to carry out.
  explicit LocalFrame(JNIEnv* env) : env_(env) { env_->PushLocalFrame(32); }
  ~LocalFrame() { env_->PopLocalFrame(nullptr); }
  // A copy would pop a second frame, one that belongs to somebody else.
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
};

// A null Java string comes back as an empty one, so callers cannot tell the two apart.
std::string ToUtf8(JNIEnv* env, jstring s) {
  if (!s) return {};
  const char* chars = env->GetStringUTFChars(s, nullptr);
  std::string out = chars ? chars : "";
  if (chars) env->ReleaseStringUTFChars(s, chars);
  return out;
}

}  // namespace

// Classes and methods of java.lang and java.lang.reflect, looked up once.
struct JniBridge::Reflection {
  // These are global references, since local ones would not survive the call that made them. They
  // also keep the classes loaded, which keeps the method ids below valid.
  jclass classClass, methodClass, fieldClass, throwableClass, stringClass;
  jclass intType, longType, booleanType, voidType, byteType, charType, shortType, floatType, doubleType;
  jclass intArray, longArray;
  jmethodID getMethods, getField, isPrimitive, getName;
  jmethodID methodName, parameterTypes, returnType, modifiers;
  jmethodID fieldType;
  jmethodID message, describe;

  explicit Reflection(JNIEnv* env) {
    auto global = [env](jobject o) { return static_cast<jclass>(env->NewGlobalRef(o)); };
    auto cls = [&](const char* name) {
      jclass local = env->FindClass(name);
      jclass g = global(local);
      env->DeleteLocalRef(local);
      return g;
    };
    classClass = cls("java/lang/Class");
    methodClass = cls("java/lang/reflect/Method");
    fieldClass = cls("java/lang/reflect/Field");
    throwableClass = cls("java/lang/Throwable");
    stringClass = cls("java/lang/String");
    // Array classes are looked up by descriptor: "[I" is int[] and "[J" is long[].
    intArray = cls("[I");
    longArray = cls("[J");
    // FindClass cannot find a primitive type by name, so its Class object is read from the TYPE
    // field of the box class: Integer.TYPE is int.class.
    auto primitive = [&](const char* box) {
      jclass b = env->FindClass(box);
      jobject t = env->GetStaticObjectField(b, env->GetStaticFieldID(b, "TYPE", "Ljava/lang/Class;"));
      jclass g = global(t);
      env->DeleteLocalRef(t);
      env->DeleteLocalRef(b);
      return g;
    };
    intType = primitive("java/lang/Integer");
    longType = primitive("java/lang/Long");
    booleanType = primitive("java/lang/Boolean");
    voidType = primitive("java/lang/Void");
    byteType = primitive("java/lang/Byte");
    charType = primitive("java/lang/Character");
    shortType = primitive("java/lang/Short");
    floatType = primitive("java/lang/Float");
    doubleType = primitive("java/lang/Double");
    // The last argument is a JNI signature: the parameters in brackets, then the result. Here
    // there are no parameters and the result is an array of Method.
    getMethods = env->GetMethodID(classClass, "getMethods", "()[Ljava/lang/reflect/Method;");
    getField = env->GetMethodID(classClass, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
    isPrimitive = env->GetMethodID(classClass, "isPrimitive", "()Z");
    getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
    methodName = env->GetMethodID(methodClass, "getName", "()Ljava/lang/String;");
    parameterTypes = env->GetMethodID(methodClass, "getParameterTypes", "()[Ljava/lang/Class;");
    returnType = env->GetMethodID(methodClass, "getReturnType", "()Ljava/lang/Class;");
    modifiers = env->GetMethodID(methodClass, "getModifiers", "()I");
    fieldType = env->GetMethodID(fieldClass, "getType", "()Ljava/lang/Class;");
    message = env->GetMethodID(throwableClass, "getMessage", "()Ljava/lang/String;");
    describe = env->GetMethodID(throwableClass, "toString", "()Ljava/lang/String;");
  }

  // Method ids need no release. A class field added above must be added to this list too, or its
  // global reference stays behind.
  void Free(JNIEnv* env) const {
    for (jclass c : {classClass, methodClass, fieldClass, throwableClass, stringClass, intType, longType, booleanType,
                     voidType, byteType, charType, shortType, floatType, doubleType, intArray, longArray})
      env->DeleteGlobalRef(c);
  }

  // A pending Java exception becomes a JavaError carrying its message.
  void Check(JNIEnv* env) const {
    if (!env->ExceptionCheck()) return;
    jthrowable t = env->ExceptionOccurred();
    // Cleared before anything else, because ordinary JNI calls are not allowed while an exception
    // is pending, and getMessage below is one.
    env->ExceptionClear();
    std::string text = ToUtf8(env, static_cast<jstring>(env->CallObjectMethod(t, message)));
    if (env->ExceptionCheck()) env->ExceptionClear();
    // An exception without a message falls back to toString, which at least names its class: a
    // bare NullPointerException gives "java.lang.NullPointerException". Either call may throw in
    // turn, and that second exception is dropped.
    if (text.empty()) text = ToUtf8(env, static_cast<jstring>(env->CallObjectMethod(t, describe)));
    if (env->ExceptionCheck()) env->ExceptionClear();
    throw JavaError(text.empty() ? "Java exception" : text);
  }

  bool Same(JNIEnv* env, jobject a, jclass b) const { return env->IsSameObject(a, b); }

  // Whether a parameter of type param takes this argument.
  bool Accepts(JNIEnv* env, jclass param, const JavaArg& arg, jclass argClass) const {
    switch (arg.Type()) {
      case JavaType::Int: return Same(env, param, intType);
      case JavaType::Long: return Same(env, param, longType);
      case JavaType::IntArray: return Same(env, param, intArray);
      case JavaType::LongArray: return Same(env, param, longArray);
      case JavaType::String: return env->IsAssignableFrom(stringClass, param);
      case JavaType::Object:
        if (!argClass) return !env->CallBooleanMethod(param, isPrimitive);  // null fits any reference type
        return env->IsAssignableFrom(argClass, param);
      default: return false;
    }
  }

  // Whether a method returning ret can give the asked result.
  bool Fits(JNIEnv* env, jclass ret, JavaType result) const {
    switch (result) {
      case JavaType::Void: return true;  // whatever it returns is dropped
      case JavaType::Boolean: return Same(env, ret, booleanType);
      case JavaType::Int: return Same(env, ret, intType);
      case JavaType::Long: return Same(env, ret, longType);
      case JavaType::String: return env->IsAssignableFrom(ret, stringClass) || env->IsAssignableFrom(stringClass, ret);
      default: return !env->CallBooleanMethod(ret, isPrimitive);
    }
  }

  std::string ClassName(JNIEnv* env, jclass c) const {
    return ToUtf8(env, static_cast<jstring>(env->CallObjectMethod(c, getName)));
  }
};

// vm_ is declared before reflect_ and so is set first; Env() relies on that here.
JniBridge::JniBridge(JavaVM* vm) : vm_(vm), reflect_(new Reflection(Env())) {}

JniBridge::~JniBridge() {
  JNIEnv* env = Env();
  for (auto& [id, obj] : refs_) env->DeleteGlobalRef(obj);
  reflect_->Free(env);
  delete reflect_;
}

// A JNIEnv belongs to one thread, so it is fetched for each call and not kept in a member. It
// stays null when the attach fails or the VM lacks this JNI version, and that becomes the
// JavaError.
JNIEnv* JniBridge::Env() const {
  JNIEnv* env = nullptr;
  if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_EDETACHED)
    vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
  if (!env) throw JavaError("no JNI environment on this thread");
  return env;
}

// A null reference gives a null object, but an id no longer in the table throws. The lock is not
// recursive, so callers must not hold mutex_.
jobject JniBridge::Object(JavaRef ref) const {
  if (!ref) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = refs_.find(ref.id);
  if (it == refs_.end()) throw JavaError("released or unknown reference #" + std::to_string(ref.id));
  return it->second;
}

JavaRef JniBridge::Adopt(jobject obj) {
  if (!obj) return {};
  jobject g = Env()->NewGlobalRef(obj);
  std::lock_guard<std::mutex> lock(mutex_);
  // Ids start at 1, leaving 0 for null, and are not reused. A stale JavaRef therefore fails in
  // Object instead of reaching a newer object.
  const uint64_t id = nextId_++;
  refs_.emplace(id, g);
  return JavaRef{id};
}

// Releasing the same reference twice does nothing the second time, since its entry is already
// gone. Only the table is touched under the lock; the JNI call comes after it.
void JniBridge::Release(JavaRef ref) {
  if (!ref) return;
  jobject g = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = refs_.find(ref.id);
    if (it == refs_.end()) return;
    g = it->second;
    refs_.erase(it);
  }
  Env()->DeleteGlobalRef(g);
}

size_t JniBridge::LiveReferences() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refs_.size();
}

JavaRef JniBridge::FindClass(std::string_view className) {
  JNIEnv* env = Env();
  LocalFrame frame(env);
  std::string path(className);
  // JNI wants slashes between packages but keeps the dollar sign of a nested class:
  // "android.os.Build$VERSION" becomes "android/os/Build$VERSION".
  for (char& c : path)
    if (c == '.') c = '/';
  jclass cls = env->FindClass(path.c_str());
  // A failed lookup leaves a Java exception pending, which has to be turned into a JavaError
  // before Adopt makes further JNI calls.
  reflect_->Check(env);
  return Adopt(cls);
}

JavaValue JniBridge::GetStaticField(JavaRef clsRef, std::string_view field, JavaType type) {
  JNIEnv* env = Env();
  LocalFrame frame(env);
  auto cls = static_cast<jclass>(Object(clsRef));
  if (!cls) throw JavaError("static field " + std::string(field) + " of a null class");
  const Reflection& r = *reflect_;
  jstring name = env->NewStringUTF(std::string(field).c_str());
  // getField sees public fields only, inherited ones included, and throws on the Java side when
  // there is none.
  jobject reflected = env->CallObjectMethod(cls, r.getField, name);
  r.Check(env);
  auto fieldType = static_cast<jclass>(env->CallObjectMethod(reflected, r.fieldType));
  jfieldID id = env->FromReflectedField(reflected);
  // Void needs its own test because Fits accepts every type for it, and a field read has to yield
  // a value.
  if (!r.Fits(env, fieldType, type) || type == JavaType::Void)
    throw JavaError("field " + std::string(field) + " is a " + r.ClassName(env, fieldType) + ", not " +
                    JavaTypeName(type));
  JavaValue value;
  switch (type) {
    case JavaType::Boolean: value = JavaValue::Boolean(env->GetStaticBooleanField(cls, id)); break;
    case JavaType::Int: value = JavaValue::Int(env->GetStaticIntField(cls, id)); break;
    case JavaType::Long: value = JavaValue::Long(env->GetStaticLongField(cls, id)); break;
    case JavaType::String:
      value = JavaValue::String(ToUtf8(env, static_cast<jstring>(env->GetStaticObjectField(cls, id))));
      break;
    // A field holding null gives a null JavaRef and adds no table entry.
    default: value = JavaValue::Object(Adopt(env->GetStaticObjectField(cls, id))); break;
  }
  r.Check(env);
  return value;
}

JavaValue JniBridge::Call(JavaRef obj, std::string_view method, JavaType result, Args args) {
  JNIEnv* env = Env();
  LocalFrame frame(env);
  jobject target = Object(obj);
  if (!target) throw JavaError("method " + std::string(method) + " called on null");
  // The lookup starts from the object's run-time class, not from the type a Java caller would have
  // declared.
  return Invoke(env, target, env->GetObjectClass(target), false, method, result, args);
}

JavaValue JniBridge::CallStatic(JavaRef cls, std::string_view method, JavaType result, Args args) {
  JNIEnv* env = Env();
  LocalFrame frame(env);
  auto c = static_cast<jclass>(Object(cls));
  if (!c) throw JavaError("static method " + std::string(method) + " of a null class");
  return Invoke(env, nullptr, c, true, method, result, args);
}

// A null target means a static call, and the dispatch below relies on it; cls is then the class to
// call on.
JavaValue JniBridge::Invoke(JNIEnv* env, jobject target, jclass cls, bool isStatic, std::string_view method,
                            JavaType result, Args args) {
  const Reflection& r = *reflect_;
  // The run-time class of each object argument.
  std::vector<jclass> argClasses(args.size(), nullptr);
  // A null object leaves a null entry here, which Accepts takes as fitting any reference type.
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i].Type() == JavaType::Object)
      if (jobject o = Object(args[i].AsObject())) argClasses[i] = env->GetObjectClass(o);

  auto methods = static_cast<jobjectArray>(env->CallObjectMethod(cls, r.getMethods));
  r.Check(env);
  jobject best = nullptr;
  jobjectArray bestParams = nullptr;
  jclass bestReturn = nullptr;
  const jsize count = env->GetArrayLength(methods);
  for (jsize m = 0; m < count; ++m) {
    jobject candidate = env->GetObjectArrayElement(methods, m);
    const bool nameMatches =
        ToUtf8(env, static_cast<jstring>(env->CallObjectMethod(candidate, r.methodName))) == method &&
        ((env->CallIntMethod(candidate, r.modifiers) & kStatic) != 0) == isStatic;
    // Parameters are fetched only once name and static-ness match; a null params then fails every
    // later test for this candidate.
    auto params = nameMatches ? static_cast<jobjectArray>(env->CallObjectMethod(candidate, r.parameterTypes)) : nullptr;
    bool ok = params && env->GetArrayLength(params) == static_cast<jsize>(args.size());
    for (size_t i = 0; ok && i < args.size(); ++i) {
      auto p = static_cast<jclass>(env->GetObjectArrayElement(params, static_cast<jsize>(i)));
      ok = r.Accepts(env, p, args[i], argClasses[i]);
      env->DeleteLocalRef(p);
    }
    auto ret = ok ? static_cast<jclass>(env->CallObjectMethod(candidate, r.returnType)) : nullptr;
    ok = ok && r.Fits(env, ret, result);
    // Of two that fit, keep the one whose parameters the other's accept.
    if (ok && best) {
      // For a String argument, f(CharSequence) replaces f(Object) because CharSequence is
      // assignable to Object; met in the other order, f(CharSequence) stays. Identical parameter
      // lists pass too, so the later one wins, and of two unrelated lists the earlier stays.
      bool moreSpecific = true;
      for (size_t i = 0; moreSpecific && i < args.size(); ++i) {
        auto a = static_cast<jclass>(env->GetObjectArrayElement(params, static_cast<jsize>(i)));
        auto b = static_cast<jclass>(env->GetObjectArrayElement(bestParams, static_cast<jsize>(i)));
        moreSpecific = env->IsAssignableFrom(a, b);
        env->DeleteLocalRef(a);
        env->DeleteLocalRef(b);
      }
      ok = moreSpecific;
    }
    if (ok) {
      best = candidate;
      bestParams = params;
      bestReturn = ret;
    } else {
      // Dropped at once, as these would otherwise stay until the whole call's frame is popped, and
      // a class can have many public methods.
      env->DeleteLocalRef(candidate);
      if (params) env->DeleteLocalRef(params);
      if (ret) env->DeleteLocalRef(ret);
    }
  }
  if (!best) {
    // Builds the signature as asked for, such as "vibrate(long[], long)", so the message shows the
    // argument types that found no match.
    std::string sig = std::string(method) + "(";
    for (size_t i = 0; i < args.size(); ++i) sig += (i ? ", " : "") + std::string(JavaTypeName(args[i].Type()));
    throw JavaError("no public " + std::string(isStatic ? "static " : "") + "method " + r.ClassName(env, cls) + "." +
                    sig + ") returning " + JavaTypeName(result));
  }
  jmethodID id = env->FromReflectedMethod(best);

  // jvalue is a union, so the member written must match the parameter type: i for int, j for long,
  // l for any reference. Accepts has already made sure that the argument and parameter types
  // agree.
  std::vector<jvalue> values(args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    const JavaArg& a = args[i];
    switch (a.Type()) {
      case JavaType::Int: values[i].i = a.AsInt(); break;
      case JavaType::Long: values[i].j = a.AsLong(); break;
      case JavaType::IntArray: {
        const auto& v = a.AsIntArray();
        jintArray arr = env->NewIntArray(static_cast<jsize>(v.size()));
        env->SetIntArrayRegion(arr, 0, static_cast<jsize>(v.size()), v.data());
        values[i].l = arr;
        break;
      }
      case JavaType::LongArray: {
        const auto& v = a.AsLongArray();
        jlongArray arr = env->NewLongArray(static_cast<jsize>(v.size()));
        static_assert(sizeof(jlong) == sizeof(int64_t));
        env->SetLongArrayRegion(arr, 0, static_cast<jsize>(v.size()), reinterpret_cast<const jlong*>(v.data()));
        values[i].l = arr;
        break;
      }
      case JavaType::String: values[i].l = env->NewStringUTF(a.AsString().c_str()); break;
      default: values[i].l = Object(a.AsObject()); break;
    }
  }
  // The method must not be called with an exception from the conversions still pending.
  r.Check(env);

  // Called by what the method really returns; a Void result drops it.
  const jvalue* v = values.data();
  JavaValue out;
  auto is = [&](jclass t) { return r.Same(env, bestReturn, t); };
  if (is(r.voidType)) {
    target ? env->CallVoidMethodA(target, id, v) : env->CallStaticVoidMethodA(cls, id, v);
  } else if (is(r.booleanType)) {
    const bool b = target ? env->CallBooleanMethodA(target, id, v) : env->CallStaticBooleanMethodA(cls, id, v);
    out = JavaValue::Boolean(b);
  } else if (is(r.intType)) {
    out = JavaValue::Int(target ? env->CallIntMethodA(target, id, v) : env->CallStaticIntMethodA(cls, id, v));
  } else if (is(r.longType)) {
    out = JavaValue::Long(target ? env->CallLongMethodA(target, id, v) : env->CallStaticLongMethodA(cls, id, v));
  } else if (is(r.byteType)) {
    target ? env->CallByteMethodA(target, id, v) : env->CallStaticByteMethodA(cls, id, v);
  } else if (is(r.charType)) {
    target ? env->CallCharMethodA(target, id, v) : env->CallStaticCharMethodA(cls, id, v);
  } else if (is(r.shortType)) {
    target ? env->CallShortMethodA(target, id, v) : env->CallStaticShortMethodA(cls, id, v);
  } else if (is(r.floatType)) {
    target ? env->CallFloatMethodA(target, id, v) : env->CallStaticFloatMethodA(cls, id, v);
  } else if (is(r.doubleType)) {
    target ? env->CallDoubleMethodA(target, id, v) : env->CallStaticDoubleMethodA(cls, id, v);
  } else {
    jobject o = target ? env->CallObjectMethodA(target, id, v) : env->CallStaticObjectMethodA(cls, id, v);
    // The returned object means nothing if the method threw, so this comes before any use of it.
    r.Check(env);
    if (result == JavaType::String) return JavaValue::String(ToUtf8(env, static_cast<jstring>(o)));
    if (result == JavaType::Object) return JavaValue::Object(Adopt(o));
    return out;
  }
  r.Check(env);
  // A boolean, int or long may have been stored above although Void was asked for; the caller then
  // gets an empty value.
  if (result == JavaType::Void) return JavaValue();
  return out;
}

}  // namespace Engine
