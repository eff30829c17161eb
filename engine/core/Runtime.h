#pragma once
// The frame loop and the bookkeeping behind the lifecycle calls.
//
// Frame order: time advances; input is read; zero or more physics steps
// (FixedUpdate, physics, trigger calls, tasks waiting for a step); Start of every
// component not yet started, repeated until none is left; Update; tasks waiting
// for a frame or a time; tweens and delayed calls; LateUpdate; end-of-frame
// destruction and scene activation; render.
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

enum class Phase {
  Input,        // after time advanced
  PhysicsStep,  // after each FixedUpdate pass: the physics world steps and raises triggers
  Tweens,       // after Update and the frame's tasks
  Render,       // last
  Count
};

class Runtime {
 public:
  // Runs one frame that advanced realDt seconds of real time.
  static void Frame(double realDt);
  // Phase hooks for engine modules (physics, tweens, render); called in
  // registration order. Returns an id for RemoveHook.
  static int AddHook(Phase phase, std::function<void()> fn);
  static void RemoveHook(int id);
  // Number of components the loop knows (for tests and benchmarks).
  static size_t ComponentCount();
  // Destroys every scene and clears the loop's state.
  static void Reset();
  // Applies pending destruction now (tests, shutdown).
  static void FlushDestroyed();
  // Draws the current state again without advancing (for a last screenshot).
  static void RenderOnly();
  // Asks the host loop to stop after this frame.
  static void Quit();
  static bool QuitRequested();
};

}  // namespace Engine
