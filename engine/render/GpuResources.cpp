/*
 * Defers the deletion of GL objects until a context is there to delete them. The release methods
 * queue names and make no GL call, so destructors can use them at any time; Collect empties the
 * queues and needs the context current. The generation number tells names of the present context
 * from older ones.
 */
#include "engine/render/GpuResources.h"

#include <SDL.h>
#include <GLES3/gl3.h>

#include <vector>

namespace Engine {

namespace {
struct Graveyard {
  std::vector<GLuint> buffers, arrays, textures, programs;
  uint32_t generation = 1;
};
// Never destroyed: meshes and textures held by other statics release into it
// during exit.
Graveyard& G() {
  static Graveyard* g = new Graveyard;
  return *g;
}
}  // namespace

void GpuResources::ReleaseMesh(Mesh::Gpu& gpu) {
  // A name from an earlier context may by now belong to another object, so it must not be queued.
  if (gpu.generation != G().generation) return;
  if (gpu.vao) G().arrays.push_back(gpu.vao);
  if (gpu.vbo) G().buffers.push_back(gpu.vbo);
  if (gpu.ibo) G().buffers.push_back(gpu.ibo);
  gpu = {};
}

void GpuResources::ReleaseTexture(Texture2D::Gpu& gpu) {
  if (gpu.generation == G().generation && gpu.id) G().textures.push_back(gpu.id);
  gpu = {};
}

// A program comes without a generation, so the caller must not pass one that belongs to an earlier
// context.
void GpuResources::ReleaseProgram(uint32_t program) { G().programs.push_back(program); }

void GpuResources::Collect() {
  auto& g = G();
  if (!g.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(g.buffers.size()), g.buffers.data());
  if (!g.arrays.empty()) glDeleteVertexArrays(static_cast<GLsizei>(g.arrays.size()), g.arrays.data());
  if (!g.textures.empty()) glDeleteTextures(static_cast<GLsizei>(g.textures.size()), g.textures.data());
  for (GLuint p : g.programs) glDeleteProgram(p);
  g.buffers.clear();
  g.arrays.clear();
  g.textures.clear();
  g.programs.clear();
}

bool GpuResources::ContextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

uint32_t GpuResources::Generation() { return G().generation; }

void GpuResources::NextGeneration() {
  auto& g = G();
  // The context that owned the waiting names is going away with them.
  g.buffers.clear();
  g.arrays.clear();
  g.textures.clear();
  g.programs.clear();
  ++g.generation;
}

}  // namespace Engine
