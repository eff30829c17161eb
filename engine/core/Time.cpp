/*
 * Keeps the game's clocks in one static state that the getters read. Advance moves the real clocks
 * and, by the time scale, the scaled one. BeginFixedStep moves the physics clock and raises a flag
 * that makes ScaledTime and DeltaTime answer with physics values until EndFixedStep lowers it.
 */
#include "engine/core/Time.h"

#include "engine/core/Trace.h"

namespace Engine {

namespace {
struct TimeState {
  double time = 0, unscaledTime = 0, realtime = 0, fixedTime = 0;
  float deltaTime = 0, unscaledDeltaTime = 0, frameDeltaTime = 0;
  float timeScale = 1.0f, fixedDeltaTime = 0.02f, maximumDeltaTime = 1.0f / 3.0f;
  // A frameCount of -1 means no frame has run yet; Advance tests for it.
  int frameCount = -1, targetFrameRate = -1;
  bool inFixed = false;
};
TimeState& T() {
  static TimeState t;
  return t;
}
void TraceScale() {
  if (Trace::On()) Trace::Begin("time_scale").Num("scale", T().timeScale).Num("fixed_dt", T().fixedDeltaTime);
}
}  // namespace

float Time::ScaledTime() { return static_cast<float>(T().inFixed ? T().fixedTime : T().time); }
float Time::DeltaTime() { return T().inFixed ? T().fixedDeltaTime : T().deltaTime; }
float Time::UnscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::UnscaledDeltaTime() { return T().unscaledDeltaTime; }
double Time::RealtimeSinceStartup() { return T().realtime; }
float Time::TimeScale() { return T().timeScale; }
float Time::FixedDeltaTime() { return T().fixedDeltaTime; }
float Time::FixedTime() { return static_cast<float>(T().fixedTime); }
float Time::MaximumDeltaTime() { return T().maximumDeltaTime; }
int Time::FrameCount() { return T().frameCount < 0 ? 0 : T().frameCount; }
int Time::FrameIndex() { return T().frameCount; }
int Time::TargetFrameRate() { return T().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }
bool Time::InFixedStep() { return T().inFixed; }

void Time::SetTimeScale(float scale) {
  if (scale < 0.0f) scale = 0.0f;
  if (scale == T().timeScale) return;
  T().timeScale = scale;
  TraceScale();
}

void Time::SetFixedDeltaTime(float dt) {
  if (dt > 0.0f) T().fixedDeltaTime = dt;
}

// With a step of 0.02, the call (0, 0) stops scaled time and leaves the step at 0.02.
void Time::SetScaleAndStep(float scale, float fixedDt) {
  if (scale < 0.0f) scale = 0.0f;
  if (fixedDt <= 0.0f) fixedDt = T().fixedDeltaTime;  // a stopped clock keeps the last step
  if (scale == T().timeScale && fixedDt == T().fixedDeltaTime) return;
  T().timeScale = scale;
  T().fixedDeltaTime = fixedDt;
  TraceScale();
}

void Time::Advance(double realDt) {
  auto& t = T();
  // The first frame is at time zero; later frames advance by their real delta.
  if (t.frameCount < 0) realDt = 0.0;
  ++t.frameCount;
  t.realtime += realDt;
  t.unscaledTime += realDt;
  t.unscaledDeltaTime = static_cast<float>(realDt);
  t.deltaTime = static_cast<float>(realDt * t.timeScale);
  // Adds the float that DeltaTime reports, so both agree: a realDt of 0.02 at scale 0.5 adds 0.01.
  t.time += t.deltaTime;
}

void Time::BeginFixedStep() {
  T().inFixed = true;
  // Moves before the step's work, so the first step at 0.02 reads 0.02, not 0.
  T().fixedTime += T().fixedDeltaTime;
}

void Time::EndFixedStep() { T().inFixed = false; }

// The next Advance counts as the first frame again and adds no time.
void Time::Reset() { T() = TimeState{}; }

}  // namespace Engine
