#pragma once
// Game (scaled) time and real (unscaled) time. Only the engine reads a clock:
// the platform hands each frame its real delta, exactly 1/60 s headless.

namespace Engine {

class Time {
 public:
  static float time();                 // scaled seconds since start
  static float deltaTime();            // scaled delta of this frame (or of this physics step inside FixedUpdate)
  static float unscaledTime();         // real seconds since start
  static float unscaledDeltaTime();
  static double realtimeSinceStartup();
  static float timeScale();
  static void SetTimeScale(float scale);
  // Sets both at once, as slow motion does: one trace line when either changes,
  // none when both are as they were. A step of 0 or less keeps the current step.
  static void SetScaleAndStep(float scale, float fixedDt);
  static float fixedDeltaTime();       // physics step length
  static void SetFixedDeltaTime(float dt);
  static float fixedTime();
  static float maximumDeltaTime();     // cap on the scaled time one frame feeds to physics
  static int frameCount();
  static int FrameIndex();  // like frameCount, but -1 before the first frame
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static bool InFixedStep();

  // Engine internals.
  static void Advance(double realDt);
  static void BeginFixedStep();
  static void EndFixedStep();
  static void Reset();
};

}  // namespace Engine
