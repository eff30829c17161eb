#pragma once
// Internal: GL objects freed by their owners' destructors wait here until the
// renderer runs with a current context (or are dropped when none exists).
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace Engine {

class GpuResources {
 public:
  static void ReleaseMesh(Mesh::Gpu& gpu);
  static void ReleaseTexture(Texture2D::Gpu& gpu);
  static void ReleaseProgram(uint32_t program);
  // Deletes what waits (renderer, with the context current).
  static void Collect();
  // True while a GL context is current on this thread.
  static bool ContextCurrent();
  // Bumped when the renderer lets go of a context: older names are void.
  static uint32_t Generation();
  static void NextGeneration();
};

}  // namespace Engine
