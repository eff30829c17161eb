#pragma once
// The engine's tweening library: animate transforms and plain values over
// time, with eases, curves, delays, loops, callbacks, sequences and delayed
// calls. Every tween lives in a pool and is named by a generation-checked
// handle, so a handle kept past the tween's end is harmless.
//
// Usage:
//   GameObject* crate = GameObject::Create("Crate");
//   GameObject* hammer = GameObject::Create("Hammer");
//   bool landed = false, smashed = false, showered = false;
//   Tweens::Move(crate->GetTransform(), {0, 0, 4}, 0.4f).SetEase(Ease::OutBack).OnComplete([&] { landed = true; });
//   Tweens::DelayedCall(1.2f, [&] { showered = true; }, /*unscaled=*/true);
//   Sequence s = Tweens::CreateSequence();
//   s.Append(Tweens::LocalRotate(hammer->GetTransform(), {0, 0, 90}, 0.2f).SetEase(Ease::OutBounce))
//    .AppendInterval(0.5f)
//    .Append(Tweens::LocalRotate(hammer->GetTransform(), {0, 0, 0}, 0.2f))
//    .OnComplete([&] { smashed = true; });
//   for (int frame = 0; frame < 90; ++frame) Runtime::Frame(1.0 / 60.0);  // 1.5 s
//
// In a task, `co_await s.WaitForCompletion();` waits for the sequence's end.
//
// Timing: tweens advance in the frame's tween phase (after Update and the
// frame's tasks). A tween created during a frame starts counting in the next
// tween phase; its start value is read when it starts, after its delay.
// Scaled tweens use Time::DeltaTime(), unscaled ones Time::UnscaledDeltaTime().
//
// Targets: a transform tween belongs to the transform's object and dies
// silently with it. Generic tweens name what they touch with SetTarget, which
// both groups them for KillTarget and ties their life to that object; without
// a target a getter or setter must not outlive what it captures:
//
//   Tweens::To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, 0.3f).SetTarget(g);
//
// Callbacks run on the main thread inside the tween phase (or inside a Kill
// that completes). A killed tween never calls back again. Callables with
// captures up to 48 bytes are stored without a heap allocation.
//
// Contents: value packing (TweenValue), handles (TweenHandle, Tween,
// Sequence), the facade (Tweens).
#include <cstdint>
#include <type_traits>
#include <utility>

#include <glm/glm.hpp>

#include "engine/core/Task.h"
#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/SmallFunction.h"

namespace Engine {

class Entity;
class Transform;

// The project-wide default ease; every tween starts with it.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

enum class LoopType : uint8_t {
  Restart,      // each cycle starts again from the start value
  Incremental,  // each cycle continues from where the last one ended
  Yoyo,         // cycles alternate forwards and backwards
};

enum class RotateMode : uint8_t {
  Shortest,   // to the target orientation the shortest way
  Beyond360,  // Euler angles run from the current ones to the target as written, past 360 if asked
  Add,        // the Euler target is a rotation added to the current one (about the local axes for
              // local rotation, the world axes for world rotation)
};

using TweenCallback = SmallFunction<void()>;

// How a value type travels through a tween: packed into a vec4 and back.
// Specialise for other types (a UI colour, say) to tween them with Tweens::To.
template <class T>
struct TweenValue;
template <>
struct TweenValue<float> {
  static glm::vec4 Pack(float v) { return {v, 0.0f, 0.0f, 0.0f}; }
  static float Unpack(const glm::vec4& v) { return v.x; }
};
template <>
struct TweenValue<int> {
  static glm::vec4 Pack(int v) { return {static_cast<float>(v), 0.0f, 0.0f, 0.0f}; }
  static int Unpack(const glm::vec4& v);  // rounds to the nearest integer
};
template <>
struct TweenValue<glm::vec2> {
  static glm::vec4 Pack(const glm::vec2& v) { return {v, 0.0f, 0.0f}; }
  static glm::vec2 Unpack(const glm::vec4& v) { return {v.x, v.y}; }
};
template <>
struct TweenValue<glm::vec3> {
  static glm::vec4 Pack(const glm::vec3& v) { return {v, 0.0f}; }
  static glm::vec3 Unpack(const glm::vec4& v) { return {v.x, v.y, v.z}; }
};
template <>
struct TweenValue<glm::vec4> {  // also colours (r, g, b, a)
  static glm::vec4 Pack(const glm::vec4& v) { return v; }
  static glm::vec4 Unpack(const glm::vec4& v) { return v; }
};

// A tween's pool slot and generation; generation 0 names nothing.
struct TweenId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const TweenId&) const = default;
};

// Queries and control shared by every kind of tween. All of them are safe on
// a handle whose tween has ended: they do nothing and report "not active".
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(TweenId id) : id_(id) {}
  TweenId Id() const { return id_; }
  bool operator==(const TweenHandle& o) const { return id_ == o.id_; }

  // Not yet completed nor killed, and its target still exists.
  bool IsActive() const;
  // Active, not paused and not yet complete (a tween in its delay plays).
  bool IsPlaying() const;
  // Elapsed fraction of the whole tween (all loops) or of the current cycle;
  // 0 during the delay.
  float ElapsedPercentage(bool includeLoops = true) const;
  // Seconds played, without the delay.
  float Elapsed(bool includeLoops = true) const;
  // Length of one cycle, or of all loops (infinite for endless loops).
  float Duration(bool includeLoops = true) const;
  int CompletedLoops() const;

  // Kills the tween; with complete it first jumps to its end, calling its
  // start (if still owed), update and completion callbacks.
  void Kill(bool complete = false) const;
  void Complete() const { Kill(true); }
  void Pause() const;
  void Play() const;

  // Awaitable in an engine task: resumes in the first frame after the tween
  // completed or was killed.
  TaskAwaiter WaitForCompletion() const;

 protected:
  TweenId id_;
};

// The chainable settings; each returns the handle for the next call.
template <class Self>
class TweenSettings : public TweenHandle {
 public:
  using TweenHandle::TweenHandle;
  Self& SetEase(Ease ease);
  // The curve is copied; it is read from its first to its last key's time.
  Self& SetEase(const AnimationCurve& curve);
  Self& SetDelay(float seconds);
  // loops: a count of cycles, or -1 for endless.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart);
  Self& SetUnscaledTime(bool unscaled = true);
  // The end value is an offset from the start value.
  Self& SetRelative(bool relative = true);
  // Groups the tween under target for KillTarget and kills it when target is destroyed.
  Self& SetTarget(const Entity* target);
  Self& SetTarget(const Transform* target);  // its object
  // Groups the tween under an opaque key (a material, a pool) for KillId.
  Self& SetId(const void* key);
  Self& OnStart(TweenCallback cb);     // once, when it starts playing (after its delay)
  Self& OnUpdate(TweenCallback cb);    // every frame it advances, after the value is set
  Self& OnComplete(TweenCallback cb);  // at the end, after the last update

 private:
  Self& Derived() { return static_cast<Self&>(*this); }
};

class Tween : public TweenSettings<Tween> {
 public:
  using TweenSettings<Tween>::TweenSettings;
};

// A timeline of tweens, intervals and callbacks that plays as one tween.
// Build it in the frame you create it: fully set up each tween before you
// add it (its delay and loops fix its length), and add nothing once it plays.
// A tween placed in a sequence follows the sequence's clock; its own
// callbacks still run (again on each loop of the sequence); endless loops
// become one cycle there. A sequence
// without a target of its own takes its first step's: it is killed by that
// target and dies with it. A sequence's ease is ignored, and Yoyo loops
// restart it.
class Sequence : public TweenSettings<Sequence> {
 public:
  using TweenSettings<Sequence>::TweenSettings;
  operator Tween() const { return Tween(id_); }

  Sequence& Append(const TweenHandle& tween);          // after everything so far
  Sequence& Join(const TweenHandle& tween);            // with the last placed step
  Sequence& Insert(float at, const TweenHandle& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(TweenCallback cb);
  Sequence& InsertCallback(float at, TweenCallback cb);
};

class Tweens {
 public:
  // ---- Transforms (the tween dies with the transform's object) -------------
  static Tween Move(Transform& t, const glm::vec3& to, float duration);
  static Tween MoveX(Transform& t, float to, float duration);
  static Tween MoveY(Transform& t, float to, float duration);
  static Tween MoveZ(Transform& t, float to, float duration);
  static Tween LocalMove(Transform& t, const glm::vec3& to, float duration);
  static Tween LocalMoveX(Transform& t, float to, float duration);
  static Tween LocalMoveY(Transform& t, float to, float duration);
  static Tween LocalMoveZ(Transform& t, float to, float duration);
  // Euler target in degrees (Z, then X, then Y, as Transform uses them).
  static Tween Rotate(Transform& t, const glm::vec3& euler, float duration, RotateMode mode = RotateMode::Shortest);
  static Tween LocalRotate(Transform& t, const glm::vec3& euler, float duration,
                           RotateMode mode = RotateMode::Shortest);
  static Tween Scale(Transform& t, const glm::vec3& to, float duration);  // local scale
  static Tween Scale(Transform& t, float uniform, float duration);

  // ---- Plain values ----------------------------------------------------------
  // From getter()'s value when the tween starts to end, written through setter
  // every frame. The value type is the getter's: float, int, glm::vec2/3/4 or
  // any type with a TweenValue specialisation.
  template <class G, class S>
  static Tween To(G getter, S setter, std::invoke_result_t<G&> end, float duration);
  // From from to to, written through setter every frame.
  template <class T, class S>
  static Tween Value(T from, std::type_identity_t<T> to, float duration, S setter);

  // Calls cb once after delay seconds of scaled (or real) time.
  static Tween DelayedCall(float delay, TweenCallback cb, bool unscaled = false);
  static Sequence CreateSequence();

  // ---- Control ---------------------------------------------------------------
  static void Kill(const TweenHandle& tween, bool complete = false);
  // Each returns how many tweens it killed; a sequence killed with its steps counts once.
  static int KillTarget(const Entity* target, bool complete = false);
  static int KillTarget(const Transform* target, bool complete = false);
  static int KillId(const void* key, bool complete = false);
  static int KillAll(bool complete = false);
  // Active tweens (those inside sequences included).
  static size_t ActiveCount();
  static Ease DefaultEase();
  // Replaces the project-wide default for tweens created from now on (Statics
  // reset puts kDefaultEase back).
  static void SetDefaultEase(Ease ease);
  // Grows the pool so that count tweens exist without allocating.
  static void Reserve(size_t count);

  // ---- Engine internals ------------------------------------------------------
  // The frame's tween phase (hooked into Runtime's Phase::Tweens).
  static void Step(float deltaTime, float unscaledDeltaTime);
  // Kills every tween without callbacks.
  static void Reset();

  // The type-erased form behind To and Value (no getter: from is the start).
  using ValueSetter = SmallFunction<void(const glm::vec4&)>;
  using ValueGetter = SmallFunction<glm::vec4()>;
  static Tween Custom(ValueGetter getter, const glm::vec4& from, ValueSetter setter, const glm::vec4& end,
                      float duration);
};

template <class G, class S>
Tween Tweens::To(G getter, S setter, std::invoke_result_t<G&> end, float duration) {
  using T = std::decay_t<std::invoke_result_t<G&>>;
  return Custom(ValueGetter([g = std::move(getter)]() mutable { return TweenValue<T>::Pack(g()); }), glm::vec4(0.0f),
                ValueSetter([s = std::move(setter)](const glm::vec4& v) mutable { s(TweenValue<T>::Unpack(v)); }),
                TweenValue<T>::Pack(end), duration);
}

template <class T, class S>
Tween Tweens::Value(T from, std::type_identity_t<T> to, float duration, S setter) {
  return Custom(ValueGetter(), TweenValue<T>::Pack(from),
                ValueSetter([s = std::move(setter)](const glm::vec4& v) mutable { s(TweenValue<T>::Unpack(v)); }),
                TweenValue<T>::Pack(to), duration);
}

}  // namespace Engine
