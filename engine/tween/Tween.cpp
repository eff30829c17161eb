// The tween pool and its frame step.
//
//   Records and pool   one record per tween or sequence, in stable chunks
//   Freeing            kills are immediate, recycling waits until no callback runs
//   Values             reading start values and writing eased values
//   Timeline           delay, cycles, loops and callbacks (shared by tweens and sequences)
//   Sequences          driving the steps of a timeline
//   Handles            the checked handle calls
//   Facade             creation, kill by target, the frame step
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"

namespace Engine {

int TweenValue<int>::Unpack(const glm::vec4& v) { return static_cast<int>(std::lround(v.x)); }

namespace {

// ---- Records and pool -------------------------------------------------------

enum class Kind : uint8_t {
  Position, LocalPosition, PositionAxis, LocalPositionAxis, Rotation, LocalRotation, LocalScale,
  Custom, Callback, Sequence
};

constexpr double kEps = 1e-6;  // seconds; absorbs float drift of summed frame deltas
constexpr uint32_t kNone = UINT32_MAX;

// A step of a sequence; steps of one sequence form a list ordered by time.
struct SeqStep {
  float at = 0.0f;
  float length = 0.0f;
  TweenId child;           // a tween, or nothing for a callback step
  TweenCallback callback;
  bool fired = false;
  uint32_t next = kNone;
};

// Laid out for the frame step: the first two cache lines hold what every
// advance reads, the setter and the update callback come next, the rest is
// touched only at start, completion and kills.
struct alignas(64) Record {
  // Identity and timeline.
  uint32_t index = 0;
  uint32_t generation = 1;
  int born = 0;             // frame in which it was created: it first counts in the next one
  int loops = 1;
  int completedLoops = 0;
  float delay = 0.0f;
  float duration = 0.0f;    // one cycle (a sequence: its whole timeline)
  float invDuration = 0.0f;
  double delayElapsed = 0.0, elapsed = 0.0;
  double total = 0.0;       // everything advanced, delay included (a sequence reads its steps' totals)
  // Who it acts on.
  uint32_t subjectSlot = 0, subjectGeneration = 0;  // the object whose transform it moves
  uint32_t linkSlot = 0, linkGeneration = 0;        // SetTarget: dies with it
  TweenId parent;
  // State.
  Kind kind = Kind::Custom;
  Ease ease = Ease::Linear;
  LoopType loopType = LoopType::Restart;
  RotateMode rotateMode = RotateMode::Shortest;
  uint8_t axis = 0;
  bool alive = false;
  bool setUp = false;      // start values read
  bool started = false;    // OnStart delivered (again on each sequence loop)
  bool delayDone = false;
  bool complete = false;   // finished inside a sequence, waiting for its next loop
  bool paused = false;
  bool unscaled = false;
  bool relative = false;
  bool backwards = false;  // yoyo: the current cycle runs from end to start
  bool completing = false; // Kill(complete): the current cycle is the last
  bool useCurve = false;
  // Values: a is the start, b the change (end quaternion for the shortest rotation).
  glm::vec4 a{0.0f}, b{0.0f};
  Tweens::ValueSetter setter;
  TweenCallback onUpdate;
  // Cold.
  glm::vec4 a0{0.0f}, b0{0.0f};  // as first set up, for sequence restarts
  uint64_t targetKey = 0;
  Tweens::ValueGetter getter;
  TweenCallback onStart, onComplete;
  AnimationCurve curve;  // keeps its room across reuses of the record
  // Sequence steps.
  uint32_t firstStep = kNone;
  float built = 0.0f;   // end of the appended intervals
  float lastAt = 0.0f;  // start of the last placed step (Join)
  double drivenTo = 0.0; // the steps have been played up to here in this cycle

  // When its chunk is made: room for a short ease curve, so that SetEase with
  // a curve allocates nothing during play.
  void Prepare() { curve.Reserve(kCurveKeys); }
  static constexpr size_t kCurveKeys = 8;
};
static_assert(offsetof(Record, setter) == 128, "the hot part fills two cache lines");

// Fixed-size chunks keep element addresses stable while the pool grows, so a
// record stays valid while its callbacks create more tweens.
template <class T>
class ChunkPool {
 public:
  static constexpr uint32_t kChunk = 256;
  T& operator[](uint32_t i) { return chunks_[i / kChunk][i % kChunk]; }
  uint32_t Size() const { return size_; }
  uint32_t Acquire() {
    if (!free_.empty()) {
      const uint32_t i = free_.back();
      free_.pop_back();
      return i;
    }
    if (size_ % kChunk == 0) {
      chunks_.push_back(std::make_unique<T[]>(kChunk));
      if constexpr (requires(T& t) { t.Prepare(); })
        for (uint32_t k = 0; k < kChunk; ++k) chunks_.back()[k].Prepare();
      free_.reserve(chunks_.size() * kChunk);
    }
    return size_++;
  }
  void Release(uint32_t i) { free_.push_back(i); }
  size_t Capacity() const { return chunks_.size() * kChunk; }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::vector<uint32_t> free_;
  uint32_t size_ = 0;
};

struct State {
  ChunkPool<Record> records;
  ChunkPool<SeqStep> steps;
  std::vector<TweenId> active;  // creation order, which is update order
  std::vector<uint32_t> pendingFree;
  int busy = 0;  // callbacks may be running: recycle later
  size_t alive = 0;
  Ease defaultEase = kDefaultEase;
  State() {
    active.reserve(256);
    pendingFree.reserve(256);
  }
};

State& S() {
  static State s;
  return s;
}

Record* Find(State& s, TweenId id) {
  if (id.generation == 0 || id.index >= s.records.Size()) return nullptr;
  Record& r = s.records[id.index];
  return r.alive && r.generation == id.generation ? &r : nullptr;
}
Record* Find(TweenId id) { return Find(S(), id); }

TweenId IdOf(const Record& r) { return {r.index, r.generation}; }

void SetDuration(Record& r, float d) {
  r.duration = d;
  r.invDuration = d > 0.0f ? 1.0f / d : 0.0f;
}

uint64_t EntityKey(const Entity* e) {
  return (uint64_t{1} << 63) | (uint64_t{e->HandleSlot()} << 32) | e->HandleGeneration();
}
uint64_t PointerKey(const void* p) { return reinterpret_cast<uintptr_t>(p) & ~(uint64_t{1} << 63); }

bool LinkDead(const Record& r) {
  return r.linkGeneration != 0 && HandleRegistry::Resolve(r.linkSlot, r.linkGeneration) == nullptr;
}

Transform* SubjectTransform(const Record& r) {
  Entity* e = HandleRegistry::Resolve(r.subjectSlot, r.subjectGeneration);
  return e ? &static_cast<GameObject*>(e)->GetTransform() : nullptr;
}

// ---- Freeing ----------------------------------------------------------------

void Recycle(uint32_t index) {
  auto& s = S();
  Record& r = s.records[index];
  r.setter.Reset();
  r.getter.Reset();
  r.onStart.Reset();
  r.onUpdate.Reset();
  r.onComplete.Reset();
  for (uint32_t i = r.firstStep; i != kNone;) {
    SeqStep& st = s.steps[i];
    const uint32_t next = st.next;
    st.callback.Reset();
    s.steps.Release(i);
    i = next;
  }
  r.firstStep = kNone;
  s.records.Release(index);
}

void FlushFrees() {
  auto& s = S();
  for (size_t i = 0; i < s.pendingFree.size(); ++i) Recycle(s.pendingFree[i]);
  s.pendingFree.clear();
}

// Held while user callbacks may run; the outermost one recycles what died.
struct Busy {
  Busy() { ++S().busy; }
  ~Busy() {
    if (--S().busy == 0) FlushFrees();
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
};

// Dead at once (handles read as ended, no callback runs again); the slot is
// reused once no callback is running.
void KillRecord(Record& r) {
  if (!r.alive) return;
  auto& s = S();
  r.alive = false;
  if (++r.generation == 0) r.generation = 1;
  --s.alive;
  for (uint32_t i = r.firstStep; i != kNone; i = s.steps[i].next)
    if (Record* c = Find(s.steps[i].child)) KillRecord(*c);
  if (s.busy > 0)
    s.pendingFree.push_back(r.index);
  else
    Recycle(r.index);
}

// ---- Values -----------------------------------------------------------------

glm::quat ToQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
glm::vec4 FromQuat(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 Xyz(const glm::vec4& v) { return {v.x, v.y, v.z}; }

bool IsRotation(Kind k) { return k == Kind::Rotation || k == Kind::LocalRotation; }

// Reads the start value; b holds the requested end (or offset) until then.
void ReadStart(Record& r, Transform* t) {
  const glm::vec4 end = r.b;
  switch (r.kind) {
    case Kind::Position: r.a = glm::vec4(t->Position(), 0.0f); break;
    case Kind::LocalPosition: r.a = glm::vec4(t->LocalPosition(), 0.0f); break;
    case Kind::PositionAxis: r.a = glm::vec4(t->Position()[r.axis], 0.0f, 0.0f, 0.0f); break;
    case Kind::LocalPositionAxis: r.a = glm::vec4(t->LocalPosition()[r.axis], 0.0f, 0.0f, 0.0f); break;
    case Kind::LocalScale: r.a = glm::vec4(t->LocalScale(), 0.0f); break;
    case Kind::Rotation:
    case Kind::LocalRotation: {
      const glm::quat q = r.kind == Kind::Rotation ? t->Rotation() : t->LocalRotation();
      if (r.rotateMode == RotateMode::Beyond360) {
        r.a = glm::vec4(QuatToEuler(q), 0.0f);
        break;
      }
      r.a = FromQuat(q);
      if (r.rotateMode == RotateMode::Shortest) {
        const glm::quat delta = EulerToQuat(Xyz(end));
        r.b = FromQuat(r.relative ? q * delta : delta);
      }
      return;  // Add keeps its Euler offset in b
    }
    case Kind::Custom:
      if (r.getter) r.a = r.getter();
      break;
    case Kind::Callback:
    case Kind::Sequence: return;
  }
  r.b = r.relative ? end : end - r.a;
}

void SetUp(Record& r, Transform* t) {
  ReadStart(r, t);
  r.a0 = r.a;
  r.b0 = r.b;
  r.setUp = true;
}

void Write(Record& r, Transform* t, float e) {
  const glm::vec4 v = r.a + r.b * e;
  switch (r.kind) {
    case Kind::Position: t->SetPosition(Xyz(v)); break;
    case Kind::LocalPosition: t->SetLocalPosition(Xyz(v)); break;
    case Kind::PositionAxis: {
      glm::vec3 p = t->Position();
      p[r.axis] = v.x;
      t->SetPosition(p);
      break;
    }
    case Kind::LocalPositionAxis: {
      glm::vec3 p = t->LocalPosition();
      p[r.axis] = v.x;
      t->SetLocalPosition(p);
      break;
    }
    case Kind::LocalScale: t->SetLocalScale(Xyz(v)); break;
    case Kind::Rotation:
    case Kind::LocalRotation: {
      glm::quat q;
      if (r.rotateMode == RotateMode::Shortest)
        q = glm::slerp(ToQuat(r.a), ToQuat(r.b), e);
      else if (r.rotateMode == RotateMode::Beyond360)
        q = EulerToQuat(Xyz(v));
      else if (r.kind == Kind::Rotation)
        q = EulerToQuat(Xyz(r.b) * e) * ToQuat(r.a);
      else
        q = ToQuat(r.a) * EulerToQuat(Xyz(r.b) * e);
      if (r.kind == Kind::Rotation)
        t->SetRotation(q);
      else
        t->SetLocalRotation(q);
      break;
    }
    case Kind::Custom:
      if (r.setter) r.setter(v);
      break;
    case Kind::Callback:
    case Kind::Sequence: break;
  }
}

// Moves the start one cycle on, so the next cycle continues from this one's end.
void ShiftCycle(Record& r) {
  if (IsRotation(r.kind) && r.rotateMode != RotateMode::Beyond360) {
    const glm::quat a = ToQuat(r.a), b = ToQuat(r.b);
    if (r.rotateMode == RotateMode::Shortest) {
      r.a = r.b;
      r.b = FromQuat(glm::normalize(b * glm::inverse(a) * b));
    } else {
      const glm::quat d = EulerToQuat(Xyz(r.b));
      r.a = FromQuat(glm::normalize(r.kind == Kind::Rotation ? d * a : a * d));
    }
    return;
  }
  r.a += r.b;
}

// ---- Timeline ---------------------------------------------------------------

void Apply(Record& r, double time);
void Advance(Record& r, double dt);

bool Gone(Record& r) {
  if (!LinkDead(r)) return false;
  KillRecord(r);
  return true;
}

void Measure(Record& seq);

// Reads start values once and delivers OnStart; false if the tween died.
bool Begin(Record& r) {
  if (!r.setUp) {
    Transform* t = nullptr;
    if (r.subjectGeneration != 0 && !(t = SubjectTransform(r))) {
      KillRecord(r);
      return false;
    }
    if (Gone(r)) return false;
    if (r.kind == Kind::Sequence) Measure(r);
    SetUp(r, t);
  }
  r.started = true;
  if (r.onStart) r.onStart();
  return r.alive;
}

float Eased(const Record& r, float f) {
  if (!r.useCurve) return EaseValue(r.ease, f);
  const float t0 = r.curve.StartTime(), t1 = r.curve.EndTime();
  return r.curve.Evaluate(t0 + (t1 - t0) * f);
}

void Finish(Record& r) {
  r.elapsed = r.duration;
  Apply(r, r.duration);
  if (!r.alive) return;
  if (r.onUpdate) r.onUpdate();
  if (!r.alive) return;
  r.complete = true;
  if (r.onComplete) r.onComplete();
  if (r.alive && r.parent.generation == 0) KillRecord(r);
}

void Rewind(Record& r, bool incremental);

void Wrap(Record& r) {
  ++r.completedLoops;
  if (r.kind == Kind::Sequence) {
    Rewind(r, r.loopType == LoopType::Incremental);
    return;
  }
  if (r.loopType == LoopType::Yoyo) r.backwards = !r.backwards;
  if (r.loopType == LoopType::Incremental) ShiftCycle(r);
}

void Advance(Record& r, double dt) {
  r.total += dt;
  if (!r.delayDone) {
    r.delayElapsed += dt;
    if (r.delayElapsed + kEps < r.delay) return;
    dt = std::max(0.0, r.delayElapsed - r.delay);
    r.delayDone = true;
  }
  if (!r.started && !Begin(r)) return;
  r.elapsed += dt;
  while (r.elapsed + kEps >= r.duration) {
    const bool last = (r.loops >= 0 && r.completedLoops + 1 >= r.loops) || (r.completing && r.loops < 0);
    if (last) {
      Finish(r);
      return;
    }
    const double over = std::max(0.0, r.elapsed - r.duration);
    Apply(r, r.duration);
    if (!r.alive) return;
    Wrap(r);
    r.elapsed = over;
    if (r.duration <= 0.0f && !r.completing) break;  // an endless zero-length loop laps once a frame
  }
  Apply(r, r.elapsed);
  if (r.alive && r.onUpdate) r.onUpdate();
}

// ---- Sequences --------------------------------------------------------------

float LengthOf(Record& c);

// Recomputes the steps' lengths (their delays and loops may have been set
// after they were added) and so the timeline's end.
void Measure(Record& seq) {
  auto& s = S();
  float end = seq.built;
  for (uint32_t i = seq.firstStep; i != kNone; i = s.steps[i].next) {
    SeqStep& st = s.steps[i];
    if (Record* c = Find(st.child)) st.length = LengthOf(*c);
    end = std::max(end, st.at + st.length);
  }
  SetDuration(seq, end);
}

float LengthOf(Record& c) {
  if (c.kind == Kind::Sequence) Measure(c);
  return c.delay + c.duration * static_cast<float>(std::max(c.loops, 1));
}

// Plays every due step up to time, in list (that is, start time) order.
void DriveTo(Record& seq, double time) {
  auto& s = S();
  for (uint32_t i = seq.firstStep; i != kNone; i = s.steps[i].next) {
    SeqStep& st = s.steps[i];
    if (time + kEps < st.at) break;  // ordered by time: nothing later is due
    if (st.child.generation == 0) {
      if (!st.fired) {
        st.fired = true;
        if (st.callback) st.callback();
        if (!seq.alive) return;
      }
      continue;
    }
    Record* c = Find(s, st.child);
    if (!c || c->complete) continue;
    if (Gone(*c)) continue;
    const double target = std::min(time - st.at, static_cast<double>(st.length));
    Advance(*c, std::max(0.0, target - c->total));
    if (!seq.alive) return;
  }
}

// The first moment after from at which the step begins, starts playing
// (after its delay) or ends a cycle; infinity when none is left.
double NextMoment(const SeqStep& st, const Record* c, double from) {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  if (from + kEps < st.at) return st.at;
  if (!c) return kNever;
  const double rel = from - st.at;
  if (rel + kEps < c->delay) return st.at + c->delay;
  if (c->duration <= 0.0f) return kNever;
  const double k = std::floor((rel - c->delay + kEps) / c->duration) + 1.0;
  const double moment = st.at + c->delay + k * c->duration;
  return moment <= st.at + st.length + kEps ? moment : kNever;
}

// Plays the steps from where they were to time. A long frame (or a kill that
// completes) is cut at every moment where a step begins, starts or ends, so
// callbacks come in timeline order even across overlapping steps.
void DriveSteps(Record& seq, double time) {
  auto& s = S();
  double from = seq.drivenTo;
  for (;;) {
    double next = time;
    for (uint32_t i = seq.firstStep; i != kNone; i = s.steps[i].next) {
      const SeqStep& st = s.steps[i];
      if (st.at > next) break;  // ordered by time: later steps cannot come sooner
      const Record* c = st.child.generation != 0 ? Find(s, st.child) : nullptr;
      if (st.child.generation == 0 ? !st.fired : c && !c->complete) next = std::min(next, NextMoment(st, c, from));
    }
    DriveTo(seq, next);
    if (!seq.alive) return;
    seq.drivenTo = next;
    if (next >= time) return;
    from = next;
  }
}

// Puts a step back to its start for the sequence's next cycle. Incremental
// cycles first move its start to where this cycle left it.
void Rewind(Record& r, bool incremental) {
  auto& s = S();
  if (r.kind == Kind::Sequence) {
    r.drivenTo = 0.0;
    for (uint32_t i = r.firstStep; i != kNone; i = s.steps[i].next) {
      SeqStep& st = s.steps[i];
      st.fired = false;
      if (Record* c = Find(st.child)) {
        Rewind(*c, incremental);
        c->started = c->delayDone = c->complete = false;
        c->delayElapsed = c->elapsed = c->total = 0.0;
        c->completedLoops = 0;
      }
    }
    return;
  }
  if (!r.setUp) return;
  if (incremental) {
    if (!r.backwards) ShiftCycle(r);
    r.a0 = r.a;
    r.b0 = r.b;
  }
  r.a = r.a0;
  r.b = r.b0;
  r.backwards = false;
}

void Apply(Record& r, double time) {
  if (Gone(r)) return;
  if (r.kind == Kind::Sequence) {
    DriveSteps(r, time);
    return;
  }
  if (r.kind == Kind::Callback) return;
  Transform* t = nullptr;
  if (r.subjectGeneration != 0 && !(t = SubjectTransform(r))) {
    KillRecord(r);
    return;
  }
  float f = r.duration > 0.0f ? static_cast<float>(time) * r.invDuration : 1.0f;
  f = std::clamp(f, 0.0f, 1.0f);
  if (r.backwards) f = 1.0f - f;
  Write(r, t, Eased(r, f));
}

// Jumps to the end, delivering what is owed on the way, then kills.
void CompleteNow(Record& r) {
  if (!r.alive) return;
  r.delayDone = true;
  if (!r.started && !Begin(r)) return;
  r.completing = true;
  const double remaining =
      r.loops < 0 ? r.duration - r.elapsed
                  : static_cast<double>(r.duration) * (r.loops - r.completedLoops) - r.elapsed;
  Advance(r, std::max(0.0, remaining) + 1e-3);
  if (r.alive) KillRecord(r);
}

bool InsideSequence(const Record& r) { return r.parent.generation != 0; }

// Places child at `at` in seq's list (after steps of equal time).
void PlaceStep(Record& seq, float at, TweenId child, TweenCallback cb) {
  auto& s = S();
  const uint32_t i = s.steps.Acquire();
  SeqStep& st = s.steps[i];
  st.at = std::max(0.0f, at);
  st.child = child;
  st.callback = std::move(cb);
  st.fired = false;
  st.next = kNone;
  st.length = 0.0f;
  if (Record* c = Find(child)) st.length = LengthOf(*c);
  uint32_t* link = &seq.firstStep;
  while (*link != kNone && s.steps[*link].at <= st.at) link = &s.steps[*link].next;
  st.next = *link;
  *link = i;
  seq.lastAt = st.at;
  SetDuration(seq, std::max(seq.duration, st.at + st.length));
}

// The sequence if steps may still be added to it.
Record* OpenSequence(TweenId id) {
  Record* r = Find(id);
  if (!r || r->kind != Kind::Sequence) return nullptr;
  if (r->started || r->total > 0.0) {
    Log::Warning("tween: a sequence cannot change once it plays");
    return nullptr;
  }
  return r;
}

// The tween if it may join seq: fresh, free, and not seq or one of its owners.
Record* Adoptable(const Record& seq, TweenId id) {
  Record* c = Find(id);
  if (!c) return nullptr;
  for (const Record* p = &seq; p; p = Find(p->parent))
    if (p == c) return nullptr;
  if (InsideSequence(*c) || c->started || c->total > 0.0) {
    Log::Warning("tween: only a fresh tween outside any sequence can be added to one");
    return nullptr;
  }
  return c;
}

void AddStep(TweenId seqId, float at, bool append, const TweenHandle& tween) {
  Record* seq = OpenSequence(seqId);
  if (!seq) return;
  Record* c = Adoptable(*seq, tween.Id());
  if (!c) return;
  c->parent = IdOf(*seq);
  if (c->loops < 0) c->loops = 1;  // an endless step would never let the sequence go on
  // Without a target of its own a sequence belongs to its first step's, so
  // it is killed by target, and dies, with it.
  if (seq->targetKey == 0) {
    seq->targetKey = c->targetKey;
    seq->linkSlot = c->subjectGeneration != 0 ? c->subjectSlot : c->linkSlot;
    seq->linkGeneration = c->subjectGeneration != 0 ? c->subjectGeneration : c->linkGeneration;
  }
  PlaceStep(*seq, append ? seq->duration : at, tween.Id(), nullptr);
}

// ---- Facade helpers ----------------------------------------------------------

Record& NewRecord(Kind kind, float duration) {
  auto& s = S();
  const uint32_t index = s.records.Acquire();
  Record& r = s.records[index];
  const uint32_t generation = r.generation;
  // Reset the plain fields; the callables are already empty and the curve
  // keeps its key storage for the next user.
  AnimationCurve keptCurve = std::move(r.curve);
  r = Record();
  r.curve = std::move(keptCurve);
  r.index = index;
  r.generation = generation;
  r.alive = true;
  r.kind = kind;
  SetDuration(r, std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f);
  r.ease = s.defaultEase;
  r.born = Time::FrameCount();
  s.active.push_back(IdOf(r));
  ++s.alive;
  return r;
}

Tween TransformTween(Kind kind, Transform& t, const glm::vec4& end, float duration, uint8_t axis = 0) {
  Record& r = NewRecord(kind, duration);
  const GameObject* o = t.GetGameObject();
  r.subjectSlot = o->HandleSlot();
  r.subjectGeneration = o->HandleGeneration();
  r.targetKey = EntityKey(o);
  r.b = end;
  r.axis = axis;
  return Tween(IdOf(r));
}

Tween RotateTween(Kind kind, Transform& t, const glm::vec3& euler, float duration, RotateMode mode) {
  Tween tw = TransformTween(kind, t, glm::vec4(euler, 0.0f), duration);
  Find(tw.Id())->rotateMode = mode;
  return tw;
}

// Drops ended tweens from the update list; only while no pass walks it.
void Compact() {
  auto& s = S();
  if (s.busy > 0) return;
  size_t w = 0;
  for (size_t i = 0; i < s.active.size(); ++i)
    if (Find(s, s.active[i])) s.active[w++] = s.active[i];
  s.active.resize(w);
}

// A step whose sequence is killed as well goes with it.
template <class Match>
bool OwnerMatches(const Record& r, Match& match) {
  for (const Record* p = Find(r.parent); p; p = Find(p->parent))
    if (match(*p)) return true;
  return false;
}

template <class Match>
int KillWhere(Match&& match, bool complete) {
  auto& s = S();
  int killed = 0;
  {
    Busy busy;
    const size_t n = s.active.size();
    for (size_t i = 0; i < n; ++i) {
      Record* r = Find(s, s.active[i]);
      if (!r || !match(*r) || OwnerMatches(*r, match)) continue;
      ++killed;
      if (complete)
        CompleteNow(*r);
      else
        KillRecord(*r);
    }
  }
  Compact();
  return killed;
}

[[maybe_unused]] const int kPhaseHook =
    Runtime::AddHook(Phase::Tweens, [] { Tweens::Step(Time::DeltaTime(), Time::UnscaledDeltaTime()); });
[[maybe_unused]] const StaticReset kReset([] { Tweens::Reset(); });

}  // namespace

// ---- Handles ----------------------------------------------------------------

// Alive, and so is what it acts on (a target destroyed since the last tween
// phase already reads as ended).
static const Record* Live(TweenId id) {
  const Record* r = Find(id);
  if (!r || LinkDead(*r)) return nullptr;
  if (r->subjectGeneration != 0 && !HandleRegistry::Resolve(r->subjectSlot, r->subjectGeneration)) return nullptr;
  return r;
}

bool TweenHandle::IsActive() const { return Live(id_) != nullptr; }

bool TweenHandle::IsPlaying() const {
  const Record* r = Live(id_);
  return r && !r->paused && !r->complete;
}

float TweenHandle::ElapsedPercentage(bool includeLoops) const {
  const Record* r = Find(id_);
  if (!r || r->duration <= 0.0f) return r && r->complete ? 1.0f : 0.0f;
  if (includeLoops && r->loops > 0)
    return static_cast<float>((r->completedLoops * static_cast<double>(r->duration) + r->elapsed) /
                              (static_cast<double>(r->duration) * r->loops));
  return static_cast<float>(r->elapsed / r->duration);
}

float TweenHandle::Elapsed(bool includeLoops) const {
  const Record* r = Find(id_);
  if (!r) return 0.0f;
  return static_cast<float>(r->elapsed + (includeLoops ? r->completedLoops * static_cast<double>(r->duration) : 0.0));
}

float TweenHandle::Duration(bool includeLoops) const {
  const Record* r = Find(id_);
  if (!r) return 0.0f;
  if (!includeLoops) return r->duration;
  return r->loops < 0 ? std::numeric_limits<float>::infinity() : r->duration * static_cast<float>(r->loops);
}

int TweenHandle::CompletedLoops() const {
  const Record* r = Find(id_);
  return r ? r->completedLoops : 0;
}

void TweenHandle::Kill(bool complete) const {
  Record* r = Find(id_);
  if (!r) return;
  Busy busy;
  if (complete)
    CompleteNow(*r);
  else
    KillRecord(*r);
}

void TweenHandle::Pause() const {
  if (Record* r = Find(id_)) r->paused = true;
}

void TweenHandle::Play() const {
  if (Record* r = Find(id_)) r->paused = false;
}

TaskAwaiter TweenHandle::WaitForCompletion() const {
  return WaitUntil([id = id_] { return Find(id) == nullptr; });
}

template <class Self>
Self& TweenSettings<Self>::SetEase(Ease ease) {
  if (Record* r = Find(id_)) {
    r->ease = ease;
    r->useCurve = false;
  }
  return Derived();
}

template <class Self>
Self& TweenSettings<Self>::SetEase(const AnimationCurve& curve) {
  if (Record* r = Find(id_)) {
    r->curve = curve;
    r->useCurve = true;
  }
  return Derived();
}

template <class Self>
Self& TweenSettings<Self>::SetDelay(float seconds) {
  if (Record* r = Find(id_)) r->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  return Derived();
}

template <class Self>
Self& TweenSettings<Self>::SetLoops(int loops, LoopType type) {
  if (Record* r = Find(id_)) {
    r->loops = loops < 0 && !InsideSequence(*r) ? -1 : std::max(loops, 1);
    r->loopType = type;
  }
  return Derived();
}

template <class Self>
Self& TweenSettings<Self>::SetUnscaledTime(bool unscaled) {
  if (Record* r = Find(id_)) r->unscaled = unscaled;
  return Derived();
}

template <class Self>
Self& TweenSettings<Self>::SetRelative(bool relative) {
  if (Record* r = Find(id_)) r->relative = relative;
  return Derived();
}

template <class Self>
Self& TweenSettings<Self>::SetTarget(const Entity* target) {
  if (Record* r = Find(id_)) {
    r->targetKey = target ? EntityKey(target) : 0;
    r->linkSlot = target ? target->HandleSlot() : 0;
    r->linkGeneration = target ? target->HandleGeneration() : 0;
  }
  return Derived();
}

template <class Self>
Self& TweenSettings<Self>::SetTarget(const Transform* target) {
  return SetTarget(target ? static_cast<const Entity*>(target->GetGameObject()) : nullptr);
}

template <class Self>
Self& TweenSettings<Self>::SetId(const void* key) {
  if (Record* r = Find(id_)) r->targetKey = key ? PointerKey(key) : 0;
  return Derived();
}

template <class Self>
Self& TweenSettings<Self>::OnStart(TweenCallback cb) {
  if (Record* r = Find(id_)) r->onStart = std::move(cb);
  return Derived();
}

template <class Self>
Self& TweenSettings<Self>::OnUpdate(TweenCallback cb) {
  if (Record* r = Find(id_)) r->onUpdate = std::move(cb);
  return Derived();
}

template <class Self>
Self& TweenSettings<Self>::OnComplete(TweenCallback cb) {
  if (Record* r = Find(id_)) r->onComplete = std::move(cb);
  return Derived();
}

template class TweenSettings<Tween>;
template class TweenSettings<Sequence>;

Sequence& Sequence::Append(const TweenHandle& tween) {
  AddStep(id_, 0.0f, true, tween);
  return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
  if (const Record* r = Find(id_)) AddStep(id_, r->lastAt, false, tween);
  return *this;
}

Sequence& Sequence::Insert(float at, const TweenHandle& tween) {
  AddStep(id_, at, false, tween);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (Record* r = OpenSequence(id_)) {
    r->built = r->duration + std::max(0.0f, seconds);
    SetDuration(*r, r->built);
  }
  return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback cb) {
  if (Record* r = OpenSequence(id_)) PlaceStep(*r, r->duration, {}, std::move(cb));
  return *this;
}

Sequence& Sequence::InsertCallback(float at, TweenCallback cb) {
  if (Record* r = OpenSequence(id_)) {
    const float lastAt = r->lastAt;
    PlaceStep(*r, at, {}, std::move(cb));
    r->lastAt = lastAt;  // a callback is no step to Join
  }
  return *this;
}

// ---- Facade -----------------------------------------------------------------

Tween Tweens::Move(Transform& t, const glm::vec3& to, float d) {
  return TransformTween(Kind::Position, t, glm::vec4(to, 0.0f), d);
}
Tween Tweens::MoveX(Transform& t, float to, float d) { return TransformTween(Kind::PositionAxis, t, {to, 0, 0, 0}, d, 0); }
Tween Tweens::MoveY(Transform& t, float to, float d) { return TransformTween(Kind::PositionAxis, t, {to, 0, 0, 0}, d, 1); }
Tween Tweens::MoveZ(Transform& t, float to, float d) { return TransformTween(Kind::PositionAxis, t, {to, 0, 0, 0}, d, 2); }
Tween Tweens::LocalMove(Transform& t, const glm::vec3& to, float d) {
  return TransformTween(Kind::LocalPosition, t, glm::vec4(to, 0.0f), d);
}
Tween Tweens::LocalMoveX(Transform& t, float to, float d) {
  return TransformTween(Kind::LocalPositionAxis, t, {to, 0, 0, 0}, d, 0);
}
Tween Tweens::LocalMoveY(Transform& t, float to, float d) {
  return TransformTween(Kind::LocalPositionAxis, t, {to, 0, 0, 0}, d, 1);
}
Tween Tweens::LocalMoveZ(Transform& t, float to, float d) {
  return TransformTween(Kind::LocalPositionAxis, t, {to, 0, 0, 0}, d, 2);
}
Tween Tweens::Rotate(Transform& t, const glm::vec3& euler, float d, RotateMode mode) {
  return RotateTween(Kind::Rotation, t, euler, d, mode);
}
Tween Tweens::LocalRotate(Transform& t, const glm::vec3& euler, float d, RotateMode mode) {
  return RotateTween(Kind::LocalRotation, t, euler, d, mode);
}
Tween Tweens::Scale(Transform& t, const glm::vec3& to, float d) {
  return TransformTween(Kind::LocalScale, t, glm::vec4(to, 0.0f), d);
}
Tween Tweens::Scale(Transform& t, float uniform, float d) { return Scale(t, glm::vec3(uniform), d); }

Tween Tweens::Custom(ValueGetter getter, const glm::vec4& from, ValueSetter setter, const glm::vec4& end, float duration) {
  Record& r = NewRecord(Kind::Custom, duration);
  r.getter = std::move(getter);
  r.setter = std::move(setter);
  r.a = from;
  r.b = end;
  return Tween(IdOf(r));
}

Tween Tweens::DelayedCall(float delay, TweenCallback cb, bool unscaled) {
  Record& r = NewRecord(Kind::Callback, delay);
  r.onComplete = std::move(cb);
  r.unscaled = unscaled;
  r.ease = Ease::Linear;
  return Tween(IdOf(r));
}

Sequence Tweens::CreateSequence() {
  Record& r = NewRecord(Kind::Sequence, 0.0f);
  r.ease = Ease::Linear;
  return Sequence(IdOf(r));
}

void Tweens::Kill(const TweenHandle& tween, bool complete) { tween.Kill(complete); }

int Tweens::KillTarget(const Entity* target, bool complete) {
  if (!target) return 0;
  const uint64_t key = EntityKey(target);
  return KillWhere([key](const Record& r) { return r.targetKey == key; }, complete);
}

int Tweens::KillTarget(const Transform* target, bool complete) {
  return target ? KillTarget(static_cast<const Entity*>(target->GetGameObject()), complete) : 0;
}

int Tweens::KillId(const void* key, bool complete) {
  if (!key) return 0;
  const uint64_t k = PointerKey(key);
  return KillWhere([k](const Record& r) { return r.targetKey == k; }, complete);
}

int Tweens::KillAll(bool complete) {
  // Steps of a sequence end with it.
  return KillWhere([](const Record& r) { return !InsideSequence(r); }, complete);
}

size_t Tweens::ActiveCount() { return S().alive; }
Ease Tweens::DefaultEase() { return S().defaultEase; }
void Tweens::SetDefaultEase(Ease ease) { S().defaultEase = ease; }

void Tweens::Reserve(size_t count) {
  auto& s = S();
  std::vector<uint32_t> taken;
  taken.reserve(count);
  while (s.records.Capacity() < count) taken.push_back(s.records.Acquire());
  for (uint32_t i : taken) s.records.Release(i);
  if (s.active.capacity() < count) s.active.reserve(count);
  if (s.pendingFree.capacity() < count) s.pendingFree.reserve(count);
}

void Tweens::Step(float deltaTime, float unscaledDeltaTime) {
  auto& s = S();
  const int frame = Time::FrameCount();
  Busy busy;
  // Walks the list once, dropping ended tweens as it goes. Tweens created by
  // callbacks land past n and wait for the next phase.
  const size_t n = s.active.size();
  size_t kept = 0;
  constexpr size_t kAhead = 4;  // records are visited in list order, not address order
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n && s.active[i + kAhead].index < s.records.Size()) {
      const char* ahead = reinterpret_cast<const char*>(&s.records[s.active[i + kAhead].index]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
    const TweenId id = s.active[i];
    Record* r = Find(s, id);
    if (!r) continue;
    s.active[kept++] = id;
    if (InsideSequence(*r) || r->paused || r->born >= frame) continue;
    if (Gone(*r)) continue;
    Advance(*r, r->unscaled ? unscaledDeltaTime : deltaTime);
  }
  s.active.erase(s.active.begin() + static_cast<std::ptrdiff_t>(kept),
                 s.active.begin() + static_cast<std::ptrdiff_t>(n));
}

void Tweens::Reset() {
  auto& s = S();
  {
    Busy busy;
    for (uint32_t i = 0; i < s.records.Size(); ++i) KillRecord(s.records[i]);
  }
  if (s.busy == 0) s.active.clear();  // inside a pass, the pass drops them
  s.defaultEase = kDefaultEase;
}

}  // namespace Engine
