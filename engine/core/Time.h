#pragma once
// Game (scaled) time and real (unscaled) time. Only the engine reads a clock:
// the platform hands each frame its real delta, exactly 1/60 s headless.

namespace Engine {

class Time {
 public:
  static float ScaledTime();           // scaled seconds since start
  static float DeltaTime();            // scaled delta of this frame (or of this physics step inside FixedUpdate)
  static float UnscaledTime();         // real seconds since start
  static float UnscaledDeltaTime();
  static double RealtimeSinceStartup();
  static float TimeScale();
  static void SetTimeScale(float scale);
  // Sets both at once, as slow motion does: one trace line when either changes,
  // none when both are as they were. A step of 0 or less keeps the current step.
  static void SetScaleAndStep(float scale, float fixedDt);
  static float FixedDeltaTime();       // physics step length
  static void SetFixedDeltaTime(float dt);
  static float FixedTime();
  static float MaximumDeltaTime();     // cap on the scaled time one frame feeds to physics
  static int FrameCount();
  static int FrameIndex();  // like FrameCount, but -1 before the first frame
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool InFixedStep();

 private:
  // Driven by the frame loop and reset with the statics.
  friend class Runtime;
  friend class Statics;
  static void Advance(double realDt);
  static void BeginFixedStep();
  static void EndFixedStep();
  static void Reset();
};

}  // namespace Engine
