// The renderer: each frame, every camera's visible mesh renderers sorted into
// instanced batches, a shadow pass, the sky and the screen-space overlay.
//
// Index of this file (each section starts at its "// ---- NAME" marker):
//   Overlay     quads and texts gathered in screen space for the last pass
//   State       callback lists, draw items, batches, the GL objects, the frame's state
//   GL helpers  shaders and programs, mesh and texture upload, the shadow map, uniforms
//   Planning    what a camera sees, sorted and merged into instanced batches
//   Drawing     the shadow pass, the sky, each camera's batches, the overlay
//   Renderer    the public entry points: install, the frame, callbacks, registration
#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Statics.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuResources.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Prefetch.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/StaticBatch.h"

namespace Engine {

// ---- Overlay ----------------------------------------------------------------

void Overlay::AddQuad(const glm::vec2 c[4], const glm::vec4& uv, const glm::vec4& color, const Texture2D* texture,
                      const Material* material) {
  const uint32_t quad = static_cast<uint32_t>(vertices_.size() / 4);
  vertices_.push_back({c[0], {uv.x, uv.y}, color});
  vertices_.push_back({c[1], {uv.x, uv.w}, color});
  vertices_.push_back({c[2], {uv.z, uv.w}, color});
  vertices_.push_back({c[3], {uv.z, uv.y}, color});
  if (!runs_.empty() && runs_.back().texture == texture && runs_.back().material == material)
    ++runs_.back().quadCount;
  else
    runs_.push_back({texture, material, quad, 1});
}

void Overlay::AddRect(const glm::vec2& min, const glm::vec2& max, const glm::vec4& color, const Texture2D* texture,
                      const Material* material, const glm::vec4& uv) {
  const glm::vec2 c[4] = {min, {min.x, max.y}, max, {max.x, min.y}};
  AddQuad(c, uv, color, texture, material);
}

void Overlay::Clear() {
  vertices_.clear();
  runs_.clear();
}

namespace {

// ---- State ------------------------------------------------------------------

// Callbacks in ascending order; equal orders keep their registration order.
template <class Fn>
struct CallbackList {
  struct Entry {
    int id, order;
    Fn fn;
  };
  std::vector<Entry> entries;
  int Add(Fn fn, int order, int id) {
    auto at = std::upper_bound(entries.begin(), entries.end(), order,
                               [](int o, const Entry& e) { return o < e.order; });
    entries.insert(at, Entry{id, order, std::move(fn)});
    return id;
  }
  void Remove(int id) {
    std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
  }
};

// Small, as the sort moves them: the world matrix stays in State::models.
struct DrawItem {
  const Material* material;
  MaterialKey key;
  const Mesh* mesh;
  uint32_t first, count;
  uint32_t model;        // index into State::models
  uint32_t shadowBatch;  // index into the shadow pass's batches
  uint32_t order;        // collection order, the last tie-breaker
  uint32_t segment;      // of the pool
  float distance;
  bool castShadows;
  bool shadowOwner;        // the pool's item that casts its shadows
  bool ownBuffer;          // drawn from the pool's buffer, not the frame's
  StaticPool* pool;        // the still members drawn, or null
  MeshRenderer* renderer;  // or null for a pool
};

// Instances [instanceFirst, instanceFirst + instanceCount) of one index range
// of a mesh; the shadow pass's batches have no material.
struct Batch {
  const Material* material;
  const Mesh* mesh;
  uint32_t first, count;
  uint32_t instanceFirst, instanceCount;
  StaticPool* pool;  // whose instance buffer it draws, or null for the frame's
  bool Holds(const DrawItem& it) const {
    return !pool && !it.ownBuffer && mesh == it.mesh && first == it.first && count == it.count;
  }
};

struct GlState {
  bool ready = false;
  GLuint instanceVbo = 0;
  size_t instanceBytes = 0;
  GLuint skyVao = 0, skyVbo = 0;
  GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
  size_t overlayVertexBytes = 0;
  uint32_t overlayQuadCapacity = 0;
  GLuint white = 0;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 2048;
  int shadowAllocated = 0;
};

// What the opaque order depends on, per item in collection order: when a
// camera collects the same sequence as last frame, last frame's order holds.
struct SortInput {
  const Material* material;
  MaterialKey key;
  const Mesh* mesh;
  uint32_t first, count;
  const StaticPool* pool;
  uint32_t segment;
  bool operator==(const SortInput&) const = default;
};
struct OrderCache {
  const Camera* camera = nullptr;
  std::vector<SortInput> input;
  std::vector<uint32_t> order;  // sorted position -> collection index
};

struct State {
  std::vector<MeshRenderer*> renderers;  // with holes where some left
  size_t holes = 0;
  std::vector<OrderCache> orders;  // one per camera drawn lately
  size_t orderRoom = 0;            // what each of them has room for
  glm::mat4 lastToLight{0.0f};
  uint32_t lightGen = 1;  // changes with the light's turn
  // The shadow light's turn for this camera, and the light-space box of the
  // casters drawn by themselves, grown as they are collected.
  bool castersWanted = false;
  glm::mat4 toLight{1.0f};
  glm::vec3 castLo{0.0f}, castHi{0.0f};
  bool anyCast = false;
  std::vector<DrawItem> sorted;
  CallbackList<std::function<void()>> pre;
  CallbackList<std::function<void(Overlay&)>> overlaySources;
  int nextId = 0;
  bool installed = false;
  std::vector<Camera*> cameras;
  std::vector<DrawItem> opaque, transparent;
  std::vector<glm::mat4> models;  // one per renderer collected for the camera
  std::vector<Batch> batches, transparentBatches, shadowBatches;
  std::vector<Instance> instances;
  std::vector<uint32_t> quadIndices;
  std::vector<uint8_t> scratchPixels;
  Overlay overlay;
  RenderStats stats, last;
  GlState gl;
  State() {
    renderers.reserve(1024);
    opaque.reserve(1024);
    sorted.reserve(1024);
    orders.reserve(8);
    transparent.reserve(256);
    batches.reserve(256);
    transparentBatches.reserve(256);
    shadowBatches.reserve(256);
    instances.reserve(1024);
    models.reserve(1024);
  }
};

State& S() {
  static State s;
  return s;
}

// ---- GL helpers -------------------------------------------------------------

// Logs why a shader or program failed; true when it is fine.
using StatusFn = void (*)(GLuint, GLenum, GLint*);
using LogFn = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);
bool Succeeded(GLuint obj, GLenum status, StatusFn getStatus, LogFn getLog, const std::string& what) {
  GLint ok = 0;
  getStatus(obj, status, &ok);
  if (ok) return true;
  char log[2048] = {};
  getLog(obj, sizeof log, nullptr, log);
  Log::Error("shader " + what + ": " + log);
  return false;
}

GLuint Compile(GLenum type, const std::string& src, const std::string& name) {
  GLuint sh = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(sh, 1, &p, nullptr);
  glCompileShader(sh);
  if (Succeeded(sh, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, name + " does not compile")) return sh;
  glDeleteShader(sh);
  return 0;
}

GLuint Link(const std::string& vs, const std::string& fs, const std::string& name) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, name), f = Compile(GL_FRAGMENT_SHADER, fs, name);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, v);
  glAttachShader(prog, f);
  glLinkProgram(prog);
  glDeleteShader(v);
  glDeleteShader(f);
  if (Succeeded(prog, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, name + " does not link")) return prog;
  glDeleteProgram(prog);
  return 0;
}

GLuint ProgramOf(Shader& sh) {
  if (sh.programGeneration != GpuResources::Generation()) {
    sh.program = 0;
    sh.programGeneration = GpuResources::Generation();
  }
  if (sh.program == 0) {
    const GLuint p = Renderer::LinkProgram(sh);
    sh.program = p ? static_cast<int>(p) : -1;
  }
  return sh.program > 0 ? static_cast<GLuint>(sh.program) : 0;
}

GLint U(GLuint prog, const char* name) { return glGetUniformLocation(prog, name); }

void UploadMesh(const Mesh& m) {
  Mesh::Gpu& g = m.GpuState();
  if (g.generation != GpuResources::Generation()) g = {};
  if (!g.vao) {
    g.generation = GpuResources::Generation();
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    for (GLuint a = 4; a < 9; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
  if (g.uploaded == m.Version()) return;
  glBindVertexArray(g.vao);
  const size_t vb = m.Vertices().size() * sizeof(Vertex), ib = m.Indices().size() * sizeof(uint32_t);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  // Grow only: a refilled dynamic mesh reuses its buffers.
  if (vb > g.vboBytes) {
    g.vboBytes = std::max(vb, g.vboBytes * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vboBytes), nullptr, GL_DYNAMIC_DRAW);
  }
  if (vb) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), m.Vertices().data());
  if (ib > g.iboBytes) {
    g.iboBytes = std::max(ib, g.iboBytes * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.iboBytes), nullptr, GL_DYNAMIC_DRAW);
  }
  if (ib) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), m.Indices().data());
  g.uploaded = m.Version();
}

GLuint TextureOf(const Texture2D* t) {
  auto& gl = S().gl;
  if (!t) return gl.white;
  Texture2D::Gpu& g = t->GpuState();
  if (g.generation != GpuResources::Generation()) g = {};
  if (!g.id) {
    g.generation = GpuResources::Generation();
    glGenTextures(1, &g.id);
  }
  if (g.uploaded != t->Version()) {
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Images keep their top row first; GL's v runs up, so send the rows bottom first.
    auto& flipped = S().scratchPixels;
    const size_t row = static_cast<size_t>(t->Width()) * 4;
    flipped.resize(t->Pixels().size());
    for (int y = 0; y < t->Height(); ++y)
      std::copy_n(t->Pixels().data() + static_cast<size_t>(t->Height() - 1 - y) * row, row,
                  flipped.data() + static_cast<size_t>(y) * row);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width(), t->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    const GLint f = t->linearFilter ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.uploaded = t->Version();
  }
  return g.id;
}

void EnsureGl() {
  auto& gl = S().gl;
  if (gl.ready) return;
  gl.ready = true;
  glGenBuffers(1, &gl.instanceVbo);
  glGenVertexArrays(1, &gl.skyVao);
  glGenBuffers(1, &gl.skyVbo);
  glBindVertexArray(gl.skyVao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.skyVbo);
  const float tri[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
  glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

  glGenVertexArrays(1, &gl.overlayVao);
  glGenBuffers(1, &gl.overlayVbo);
  glGenBuffers(1, &gl.overlayIbo);
  glBindVertexArray(gl.overlayVao);
  glBindBuffer(GL_ARRAY_BUFFER, gl.overlayVbo);
  const GLsizei stride = sizeof(Overlay::Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Overlay::Vertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Overlay::Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Overlay::Vertex, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.overlayIbo);
  glBindVertexArray(0);

  glGenTextures(1, &gl.white);
  glBindTexture(GL_TEXTURE_2D, gl.white);
  const uint8_t px[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

}

void EnsureShadowMap() {
  auto& gl = S().gl;
  if (gl.shadowAllocated == gl.shadowSize && gl.shadowFbo) return;
  if (!gl.shadowTex) glGenTextures(1, &gl.shadowTex);
  if (!gl.shadowFbo) glGenFramebuffers(1, &gl.shadowFbo);
  glBindTexture(GL_TEXTURE_2D, gl.shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, gl.shadowSize, gl.shadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, gl.shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gl.shadowTex, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.shadowAllocated = gl.shadowSize;
}

void SetMaterialUniforms(GLuint prog, const Material& m) {
  glUniform4fv(U(prog, "_Color"), 1, glm::value_ptr(m.Color()));
  for (auto& f : m.Floats()) glUniform1f(U(prog, f.name.c_str()), f.value);
  for (auto& c : m.Colors()) glUniform4fv(U(prog, c.name.c_str()), 1, glm::value_ptr(c.value));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, TextureOf(m.MainTexture().get()));
  glUniform1i(U(prog, "_MainTex"), 0);
}

// ---- Planning ---------------------------------------------------------------

// A large pool's segment is a call of its own, drawn from the pool's buffer;
// a small pool's records are copied into the frame's, and draw in one call
// with whatever else shares their mesh range and key.
constexpr size_t kCopiedPool = 64;  // records

bool SameBatch(const DrawItem& a, const DrawItem& b) {
  return !a.ownBuffer && !b.ownBuffer && a.key == b.key && a.mesh == b.mesh && a.first == b.first &&
         a.count == b.count;
}

// One draw item per material slot of a mesh drawn with this model matrix.
// A renderer's sphere in light space, kept by it while it, its mesh and the
// light stay where they are, grows the casters' box. Done as the renderer is
// collected, while it and its transform are at hand.
void GrowCasterBounds(MeshRenderer& r, const Mesh& mesh, const glm::mat4& m) {
  auto& s = S();
  MeshRenderer::ShadowBounds& c = r.shadowBounds;
  const uint32_t moves = r.GetTransform().MoveCount();
  if (c.moves != moves || c.lightGen != s.lightGen || c.mesh != &mesh || c.meshVersion != mesh.Version()) {
    const glm::vec3 bmin = mesh.BoundsMin(), bmax = mesh.BoundsMax();
    const glm::vec3 centre = 0.5f * (bmin + bmax);
    const float radius = 0.5f * glm::length(bmax - bmin);
    const float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
    const glm::vec3 p = glm::vec3(s.toLight * (m * glm::vec4(centre, 1.0f)));
    c = {moves, s.lightGen, &mesh, mesh.Version(), p - glm::vec3(radius * scale), p + glm::vec3(radius * scale)};
  }
  s.castLo = glm::min(s.castLo, c.lo);
  s.castHi = glm::max(s.castHi, c.hi);
  s.anyCast = true;
}

void AddItems(const Mesh* mesh, const std::shared_ptr<Material>* mats, size_t matCount, const glm::mat4& model,
              bool castShadows, const glm::vec3& eye, MeshRenderer* renderer) {
  auto& s = S();
  bool casts = false;
  const uint32_t modelIndex = static_cast<uint32_t>(s.models.size());
  s.models.push_back(model);
  const size_t slots = mesh->SubMeshes().empty() ? 1 : mesh->SubMeshes().size();
  for (size_t i = 0; i < slots && i < matCount; ++i) {
    const Material* mat = mats[i].get();
    if (!mat || !mat->GetShader() || mat->GetShader()->Kind() != ShaderKind::World) continue;
    DrawItem it;
    it.material = mat;
    it.key = KeyOf(*mat);
    it.mesh = mesh;
    if (mesh->SubMeshes().empty()) {
      it.first = 0;
      it.count = static_cast<uint32_t>(mesh->Indices().size());
    } else {
      it.first = mesh->SubMeshes()[i].firstIndex;
      it.count = mesh->SubMeshes()[i].indexCount;
    }
    if (it.count == 0) continue;
    it.castShadows = castShadows && !mat->Transparent();
    it.model = modelIndex;
    // Only blended items sort by distance.
    it.distance = mat->Transparent() ? glm::length(glm::vec3(model[3]) - eye) : 0.0f;
    it.pool = nullptr;
    it.segment = 0;
    it.shadowOwner = false;
    it.ownBuffer = false;
    it.renderer = renderer;
    auto& list = mat->Transparent() ? s.transparent : s.opaque;
    it.order = static_cast<uint32_t>(list.size());
    list.push_back(it);
    casts = casts || it.castShadows;
  }
  if (casts && renderer && s.castersWanted) GrowCasterBounds(*renderer, *mesh, model);
}

bool DrawsBefore(const DrawItem& a, const DrawItem& b) {
  const std::less<const void*> less;
  if (a.key.queue != b.key.queue) return a.key.queue < b.key.queue;
  if (a.key.shader != b.key.shader) return less(a.key.shader, b.key.shader);
  if (a.key.look != b.key.look) return less(a.key.look, b.key.look);
  if (a.key.cullBack != b.key.cullBack) return a.key.cullBack;
  if (a.mesh != b.mesh) return less(a.mesh, b.mesh);
  if (a.first != b.first) return a.first < b.first;
  if (a.count != b.count) return a.count < b.count;
  if (a.material->Id() != b.material->Id()) return a.material->Id() < b.material->Id();
  return a.order < b.order;
}

// Sorts the opaque items by batch key (a full order). The sort runs only when
// the camera's collected sequence differs from last frame's; otherwise the
// items are placed in the order kept from then.
void SortOpaque(const Camera& cam) {
  auto& s = S();
  constexpr size_t kCameras = 8;
  OrderCache* cache = nullptr;
  for (OrderCache& c : s.orders)
    if (c.camera == &cam) cache = &c;
  if (!cache) {
    // A camera new to the renderer (one comes with every level) takes over
    // the oldest cache and its room.
    if (s.orders.size() < kCameras) {
      s.orders.emplace_back();
      s.orders.back().input.reserve(s.orderRoom);
      s.orders.back().order.reserve(s.orderRoom);
    } else {
      std::rotate(s.orders.begin(), s.orders.begin() + 1, s.orders.end());
    }
    cache = &s.orders.back();
    cache->camera = &cam;
    cache->input.clear();
  }
  const size_t n = s.opaque.size();
  bool same = cache->input.size() == n;
  for (size_t i = 0; i < n && same; ++i) {
    const DrawItem& it = s.opaque[i];
    same = cache->input[i] == SortInput{it.material, it.key, it.mesh, it.first, it.count, it.pool, it.segment};
  }
  if (!same) {
    // Every cache grows together, so whichever a camera gets has the room.
    if (n > s.orderRoom) {
      s.orderRoom = std::max(n, 2 * s.orderRoom);
      for (OrderCache& c : s.orders) {
        c.input.reserve(s.orderRoom);
        c.order.reserve(s.orderRoom);
      }
    }
    cache->input.resize(n);
    cache->order.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const DrawItem& it = s.opaque[i];
      cache->input[i] = {it.material, it.key, it.mesh, it.first, it.count, it.pool, it.segment};
      cache->order[i] = static_cast<uint32_t>(i);
    }
    std::sort(cache->order.begin(), cache->order.end(),
              [&](uint32_t a, uint32_t b) { return DrawsBefore(s.opaque[a], s.opaque[b]); });
  }
  s.sorted.resize(n);
  for (size_t i = 0; i < n; ++i) s.sorted[i] = s.opaque[cache->order[i]];
  s.opaque.swap(s.sorted);
}

// The frame's walks fetch ahead (see Prefetch.h) the renderers, then what
// they point to (game object and transform, material list); a list that
// fits the caches gains nothing by it.
constexpr size_t kFetchFrom = 2048;  // items in a walk

void CloseHoles() {
  auto& s = S();
  std::erase(s.renderers, nullptr);
  for (size_t i = 0; i < s.renderers.size(); ++i) s.renderers[i]->registryIndex = i;
  s.holes = 0;
}

void Collect(const Camera& cam) {
  auto& s = S();
  s.opaque.clear();
  s.transparent.clear();
  s.models.clear();
  const glm::vec3 eye = cam.GetTransform().Position();
  // First, as a member whose material turned blended draws itself from now on.
  StaticBatches::Refresh();
  // The walk closes the list's holes as it goes (see Renderer::Unregister).
  auto& list = s.renderers;
  const size_t count = list.size();
  const size_t fetched = count >= kFetchFrom ? count : 0;
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i + 2 * kFetchAhead < fetched) Prefetch(list[i + 2 * kFetchAhead], sizeof(MeshRenderer));
    if (i + kFetchAhead < fetched)
      if (const MeshRenderer* ahead = list[i + kFetchAhead]) {
        Prefetch(ahead->GetGameObject(), sizeof(GameObject));
        __builtin_prefetch(ahead->SharedMaterials().Data());
      }
    MeshRenderer* r = list[i];
    if (!r) continue;
    if (kept != i) {
      list[kept] = r;
      r->registryIndex = kept;
    }
    ++kept;
    const Mesh* mesh = r->GetMesh().get();
    if (!mesh || mesh->Indices().empty() || !cam.Renders(r->GetGameObject()->Layer())) continue;
    const auto& mats = r->SharedMaterials();
    AddItems(mesh, mats.Data(), mats.Size(), r->GetTransform().LocalToWorld(), r->castShadows, eye, r);
  }
  list.resize(kept);
  s.holes = 0;
  // Still members: an item per segment of each pool, whose instances are
  // the pool's own records; the first casts the whole pool's shadows.
  for (const auto& p : StaticBatches::Pools()) {
    if (p->records.empty() || !cam.Renders(p->layer)) continue;
    bool owner = p->castShadows;
    for (uint32_t g = 0; g < p->segments.size(); ++g) {
      const StaticPool::Segment& seg = p->segments[g];
      if (seg.begin == seg.end) continue;
      DrawItem it{};
      it.material = seg.material.get();
      it.key = seg.key;
      it.mesh = p->mesh.get();
      it.first = p->first;
      it.count = p->count;
      it.order = static_cast<uint32_t>(s.opaque.size());
      it.castShadows = p->castShadows;
      it.pool = p.get();
      it.segment = g;
      it.shadowOwner = owner;
      it.ownBuffer = p->records.size() > kCopiedPool;
      owner = false;
      s.opaque.push_back(it);
    }
  }
  SortOpaque(cam);
  // std::sort with a full order: stable_sort would allocate every frame.
  std::sort(s.transparent.begin(), s.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.material->renderQueueOffset != b.material->renderQueueOffset)
      return a.material->renderQueueOffset < b.material->renderQueueOffset;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.order < b.order;
  });
}

void MakeBatches(const std::vector<DrawItem>& items, std::vector<Batch>& out) {
  auto& s = S();
  out.clear();
  const size_t fetched = items.size() >= kFetchFrom ? items.size() : 0;
  for (size_t i = 0; i < items.size(); ++i) {
    // Sorted, the items read the matrices out of their collection order.
    if (i + kFetchAhead < fetched && !items[i + kFetchAhead].pool)
      Prefetch(&s.models[items[i + kFetchAhead].model], sizeof(glm::mat4));
    const DrawItem& it = items[i];
    if (it.ownBuffer) {
      const StaticPool::Segment& seg = it.pool->segments[it.segment];
      const uint32_t n = seg.end - seg.begin;
      out.push_back({it.material, it.mesh, it.first, it.count, seg.begin, n, it.pool});
      s.stats.triangles += static_cast<int>(it.count / 3 * n);
      s.stats.instances += static_cast<int>(n);
      continue;
    }
    if (out.empty() || !SameBatch(items[i - 1], it))
      out.push_back({it.material, it.mesh, it.first, it.count, static_cast<uint32_t>(s.instances.size()), 0, nullptr});
    if (it.pool) {
      const StaticPool::Segment& seg = it.pool->segments[it.segment];
      const uint32_t n = seg.end - seg.begin;
      s.instances.insert(s.instances.end(), it.pool->records.begin() + seg.begin, it.pool->records.begin() + seg.end);
      out.back().instanceCount += n;
      s.stats.triangles += static_cast<int>(it.count / 3 * n);
      s.stats.instances += static_cast<int>(n);
      continue;
    }
    s.instances.push_back({s.models[it.model], it.material->Color()});
    ++out.back().instanceCount;
    s.stats.triangles += static_cast<int>(it.count / 3);
    ++s.stats.instances;
  }
}

// The depth shader reads positions and the model matrix only: every opaque
// caster of one mesh range joins one call, whatever its material, and a
// large pool's records are one call of their own. Casters are counted per range,
// then placed; a board has a handful of ranges, so the lookup is a short
// scan that mostly hits the previous item's range.
void MakeShadowBatches() {
  auto& s = S();
  auto& out = s.shadowBatches;
  out.clear();
  uint32_t last = 0;
  for (DrawItem& it : s.opaque) {
    if (!it.castShadows) continue;
    if (it.ownBuffer) {
      if (it.shadowOwner)
        out.push_back({nullptr, it.mesh, it.first, it.count, 0, static_cast<uint32_t>(it.pool->records.size()), it.pool});
      continue;
    }
    if (out.empty() || !out[last].Holds(it)) {
      last = 0;
      while (last < out.size() && !out[last].Holds(it)) ++last;
      if (last == out.size()) out.push_back({nullptr, it.mesh, it.first, it.count, 0, 0, nullptr});
    }
    it.shadowBatch = last;
    if (it.pool) {
      const StaticPool::Segment& seg = it.pool->segments[it.segment];
      out[last].instanceCount += seg.end - seg.begin;
    } else {
      ++out[last].instanceCount;
    }
  }
  uint32_t at = static_cast<uint32_t>(s.instances.size());
  for (Batch& b : out) {
    if (b.pool) continue;
    b.instanceFirst = at;
    at += b.instanceCount;
    b.instanceCount = 0;
  }
  s.instances.resize(at);
  for (const DrawItem& it : s.opaque) {
    if (!it.castShadows || it.ownBuffer) continue;
    Batch& b = out[it.shadowBatch];
    if (!it.pool) {
      s.instances[b.instanceFirst + b.instanceCount++] = {s.models[it.model], glm::vec4(1.0f)};
      continue;
    }
    const StaticPool::Segment& seg = it.pool->segments[it.segment];
    for (uint32_t k = seg.begin; k < seg.end; ++k)
      s.instances[b.instanceFirst + b.instanceCount++] = {it.pool->records[k].model, glm::vec4(1.0f)};
  }
}

// ---- Drawing ----------------------------------------------------------------

struct Frame {
  glm::mat4 viewProj;
  glm::vec3 eye;
  glm::mat4 shadowMatrix{1.0f};
  bool shadows = false;
  float shadowTexel = 0.0f;
  float shadowStrength = 0.0f;
  glm::vec3 lightDir{0, -1, 0};
  glm::vec3 lightColor{0.0f};
};

void BindInstances(GLuint buffer, uint32_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  const size_t at = static_cast<size_t>(first) * sizeof(Instance);
  for (GLuint a = 0; a < 4; ++a)
    glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(at + offsetof(Instance, model) + a * sizeof(glm::vec4)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(at + offsetof(Instance, tint)));
}

// A pool's instance buffer, with the records changed since the last upload.
GLuint UploadPool(StaticPool& p) {
  Mesh::Gpu& g = p.gpu;
  if (g.generation != GpuResources::Generation()) g = {};
  if (!g.vbo) {
    g.generation = GpuResources::Generation();
    glGenBuffers(1, &g.vbo);
  }
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  const size_t bytes = p.records.size() * sizeof(Instance);
  if (bytes > g.vboBytes) {
    // Room for all the pool was made for: members only leave or trade places.
    g.vboBytes = std::max(bytes, p.records.capacity() * sizeof(Instance));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vboBytes), nullptr, GL_DYNAMIC_DRAW);
    p.dirtyBegin = 0;
    p.dirtyEnd = static_cast<uint32_t>(p.records.size());
  }
  const uint32_t end = std::min(p.dirtyEnd, static_cast<uint32_t>(p.records.size()));
  if (p.dirtyBegin < end)
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(p.dirtyBegin * sizeof(Instance)),
                    static_cast<GLsizeiptr>((end - p.dirtyBegin) * sizeof(Instance)), p.records.data() + p.dirtyBegin);
  p.dirtyBegin = p.dirtyEnd = 0;
  return g.vbo;
}

// Uploads the mesh if it changed and issues the batch's instanced call.
void SubmitInstanced(const Batch& b) {
  UploadMesh(*b.mesh);
  const GLuint instances = b.pool ? UploadPool(*b.pool) : S().gl.instanceVbo;
  glBindVertexArray(b.mesh->GpuState().vao);
  BindInstances(instances, b.instanceFirst);
  glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.count), GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(static_cast<size_t>(b.first) * sizeof(uint32_t)),
                          static_cast<GLsizei>(b.instanceCount));
}

void DrawBatch(const Batch& b, const Frame& f) {
  Shader& sh = *b.material->GetShader();
  const GLuint prog = ProgramOf(sh);
  if (!prog) return;
  glUseProgram(prog);
  glUniformMatrix4fv(U(prog, "uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
  glUniformMatrix4fv(U(prog, "uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(f.shadowMatrix));
  glUniform3fv(U(prog, "uCameraPos"), 1, glm::value_ptr(f.eye));
  glUniform4fv(U(prog, "uFogColor"), 1, glm::value_ptr(RenderSettings::fogColor));
  glUniform3f(U(prog, "uFogParams"), RenderSettings::fogStartDistance, RenderSettings::fogEndDistance,
              RenderSettings::fog ? 1.0f : 0.0f);
  glUniform3fv(U(prog, "uLightDir"), 1, glm::value_ptr(f.lightDir));
  glUniform3fv(U(prog, "uLightColor"), 1, glm::value_ptr(f.lightColor));
  glUniform3f(U(prog, "uShadowParams"), f.shadowStrength, f.shadowTexel, f.shadows ? 1.0f : 0.0f);
  glUniform3fv(U(prog, "uAmbientSky"), 1, glm::value_ptr(RenderSettings::ambientSkyColor));
  glUniform3fv(U(prog, "uAmbientEquator"), 1, glm::value_ptr(RenderSettings::ambientEquatorColor));
  glUniform3fv(U(prog, "uAmbientGround"), 1, glm::value_ptr(RenderSettings::ambientGroundColor));
  SetMaterialUniforms(prog, *b.material);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, S().gl.shadowTex);
  glUniform1i(U(prog, "uShadowMap"), 1);
  if (b.material->cull == CullMode::Back)
    glEnable(GL_CULL_FACE);
  else
    glDisable(GL_CULL_FACE);
  SubmitInstanced(b);
}

// Fits the light's box around every shadow caster.
bool PlanShadows(Frame& f) {
  auto& s = S();
  Light* light = Light::Main();
  f.lightDir = glm::vec3(0, -1, 0);
  f.lightColor = glm::vec3(0.0f);
  if (!light || !light->IsActiveAndEnabled()) return false;
  f.lightDir = glm::normalize(light->Direction());
  f.lightColor = light->color * light->intensity;
  if (!light->shadows || light->shadowStrength <= 0.0f) return false;
  const glm::mat4& toLight = s.toLight;
  glm::vec3 lo = s.castLo, hi = s.castHi;
  bool any = s.anyCast;
  // The renderers drawn by themselves grew the box as they were collected.
  for (const DrawItem& it : s.opaque)
    if (it.pool && it.shadowOwner && it.castShadows) any = it.pool->LightBounds(toLight, lo, hi) || any;
  if (!any) return false;
  // Keep the box within reach of the camera so one map keeps its detail.
  const glm::mat4 proj = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, lo.z - 1.0f, hi.z + 1.0f);
  f.shadowMatrix = proj * toLight;
  f.shadows = true;
  f.shadowStrength = light->shadowStrength;
  f.shadowTexel = 1.0f / static_cast<float>(s.gl.shadowSize);
  return true;
}

void DrawShadowPass(const Frame& f) {
  auto& s = S();
  static const std::shared_ptr<Shader> depth = Shader::Find("ShadowDepth");
  const GLuint prog = ProgramOf(*depth);
  if (!prog) return;
  EnsureShadowMap();
  glBindFramebuffer(GL_FRAMEBUFFER, s.gl.shadowFbo);
  glViewport(0, 0, s.gl.shadowSize, s.gl.shadowSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(prog);
  glUniformMatrix4fv(U(prog, "uViewProj"), 1, GL_FALSE, glm::value_ptr(f.shadowMatrix));
  for (const Batch& b : s.shadowBatches) SubmitInstanced(b);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void DrawSky(const Camera& cam, const Material& sky) {
  auto& s = S();
  const GLuint prog = ProgramOf(*sky.GetShader());
  if (!prog) return;
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(prog);
  const glm::mat4 inv = glm::inverse(cam.ViewProjection());
  glUniformMatrix4fv(U(prog, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  SetMaterialUniforms(prog, sky);
  glBindVertexArray(s.gl.skyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

bool SkyUsable(const Camera& cam) {
  return cam.clearFlags == CameraClear::Skybox && RenderSettings::skybox && RenderSettings::skybox->GetShader() &&
         RenderSettings::skybox->GetShader()->Kind() == ShaderKind::Sky;
}

// Whether the shadow light casts this frame, and its turn, before the
// casters are collected.
void PrepareLight() {
  auto& s = S();
  Light* light = Light::Main();
  s.castersWanted = light && light->IsActiveAndEnabled() && light->shadows && light->shadowStrength > 0.0f;
  s.castLo = glm::vec3(1e30f);
  s.castHi = glm::vec3(-1e30f);
  s.anyCast = false;
  if (!s.castersWanted) return;
  s.toLight = glm::transpose(glm::mat4_cast(light->GetTransform().Rotation()));  // rotation only
  if (s.toLight != s.lastToLight) {
    s.lastToLight = s.toLight;
    ++s.lightGen;
  }
}

void RenderCamera(const Camera& cam, bool gl) {
  auto& s = S();
  PrepareLight();
  Collect(cam);
  s.instances.clear();
  MakeBatches(s.opaque, s.batches);
  MakeBatches(s.transparent, s.transparentBatches);
  MakeShadowBatches();

  Frame f;
  f.viewProj = cam.ViewProjection();
  f.eye = cam.GetTransform().Position();
  const bool shadows = PlanShadows(f);
  const int shadowCalls = shadows ? static_cast<int>(s.shadowBatches.size()) : 0;
  const bool sky = SkyUsable(cam);
  s.stats.shadowDrawCalls += shadowCalls;
  s.stats.drawCalls += shadowCalls + (sky ? 1 : 0) + static_cast<int>(s.batches.size() + s.transparentBatches.size());
  if (!gl) return;

  glBindBuffer(GL_ARRAY_BUFFER, s.gl.instanceVbo);
  const size_t bytes = s.instances.size() * sizeof(Instance);
  if (bytes > s.gl.instanceBytes) {
    s.gl.instanceBytes = std::max(bytes, s.gl.instanceBytes * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.gl.instanceBytes), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), s.instances.data());

  if (shadows) DrawShadowPass(f);
  glViewport(0, 0, Screen::Width(), Screen::Height());
  glDepthMask(GL_TRUE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  switch (cam.clearFlags) {
    case CameraClear::Skybox:
    case CameraClear::SolidColor: {
      const glm::vec4 bg = cam.clearFlags == CameraClear::Skybox && RenderSettings::fog && !sky
                               ? RenderSettings::fogColor
                               : cam.backgroundColor;
      glClearColor(bg.r, bg.g, bg.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClear::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClear::Nothing: break;
  }
  if (sky) DrawSky(cam, *RenderSettings::skybox);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  for (const Batch& b : s.batches) DrawBatch(b, f);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const Batch& b : s.transparentBatches) DrawBatch(b, f);
  glDepthMask(GL_TRUE);
}

void DrawOverlay(bool gl) {
  auto& s = S();
  const Overlay& o = s.overlay;
  s.stats.overlayDrawCalls = static_cast<int>(o.Runs().size());
  s.stats.drawCalls += s.stats.overlayDrawCalls;
  if (!gl || o.Runs().empty()) return;
  const uint32_t quads = static_cast<uint32_t>(o.Vertices().size() / 4);
  glBindVertexArray(s.gl.overlayVao);
  if (quads > s.gl.overlayQuadCapacity) {
    s.gl.overlayQuadCapacity = std::max(quads, s.gl.overlayQuadCapacity * 2);
    s.quadIndices.resize(static_cast<size_t>(s.gl.overlayQuadCapacity) * 6);
    for (uint32_t q = 0; q < s.gl.overlayQuadCapacity; ++q) {
      const uint32_t v = q * 4;
      const uint32_t idx[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
      std::copy(idx, idx + 6, s.quadIndices.begin() + static_cast<std::ptrdiff_t>(q) * 6);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.gl.overlayIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.quadIndices.size() * sizeof(uint32_t)),
                 s.quadIndices.data(), GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, s.gl.overlayVbo);
  const size_t bytes = o.Vertices().size() * sizeof(Overlay::Vertex);
  if (bytes > s.gl.overlayVertexBytes) {
    s.gl.overlayVertexBytes = std::max(bytes, s.gl.overlayVertexBytes * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.gl.overlayVertexBytes), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), o.Vertices().data());

  glViewport(0, 0, Screen::Width(), Screen::Height());
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  static const std::shared_ptr<Shader> ui = Shader::Find("UI");
  for (const Overlay::Run& r : o.Runs()) {
    Shader* sh = r.material && r.material->GetShader() && r.material->GetShader()->Kind() == ShaderKind::Screen
                     ? r.material->GetShader().get()
                     : ui.get();
    const GLuint prog = ProgramOf(*sh);
    if (!prog) continue;
    glUseProgram(prog);
    glUniform2f(U(prog, "uScreenSize"), static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    if (r.material) SetMaterialUniforms(prog, *r.material);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureOf(r.texture));
    glUniform1i(U(prog, "_MainTex"), 0);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.quadCount * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(r.firstQuad) * 6 * sizeof(uint32_t)));
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

const StaticReset reset_([] {
  // Scene-owned callbacks die with their owners; keep the hook itself.
  S().stats = {};
  S().last = {};
});

}  // namespace

// ---- Renderer ---------------------------------------------------------------

void Renderer::Install() {
  auto& s = S();
  if (s.installed) return;
  s.installed = true;
  Runtime::AddHook(Phase::Render, [] { RenderFrame(); });
}

void Renderer::RenderFrame() {
  auto& s = S();
  s.stats = {};
  // By index: a callback may add or remove callbacks.
  for (size_t i = 0; i < s.pre.entries.size(); ++i) s.pre.entries[i].fn();
  const bool gl = GpuResources::ContextCurrent();
  if (gl) {
    GpuResources::Collect();
    EnsureGl();
  }
  s.cameras.clear();
  for (Camera* c : Camera::AllCameras())
    if (c->IsActiveAndEnabled()) s.cameras.push_back(c);
  // Insertion sort: stable, and no allocation for a handful of cameras.
  for (size_t i = 1; i < s.cameras.size(); ++i)
    for (size_t j = i; j > 0 && s.cameras[j]->depth < s.cameras[j - 1]->depth; --j)
      std::swap(s.cameras[j], s.cameras[j - 1]);
  if (gl && s.cameras.empty()) {
    glViewport(0, 0, Screen::Width(), Screen::Height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* c : s.cameras) RenderCamera(*c, gl);
  if (s.holes) CloseHoles();  // no camera walked the renderers this frame
  s.overlay.Clear();
  for (size_t i = 0; i < s.overlaySources.entries.size(); ++i) s.overlaySources.entries[i].fn(s.overlay);
  DrawOverlay(gl);
  s.last = s.stats;
}

const RenderStats& Renderer::LastFrame() { return S().last; }

bool Renderer::GraphicsAvailable() { return GpuResources::ContextCurrent(); }

int Renderer::AddPreRender(std::function<void()> fn, int order) {
  return S().pre.Add(std::move(fn), order, ++S().nextId);
}

void Renderer::RemovePreRender(int id) { S().pre.Remove(id); }

int Renderer::AddOverlaySource(std::function<void(Overlay&)> fn, int order) {
  return S().overlaySources.Add(std::move(fn), order, ++S().nextId);
}

void Renderer::RemoveOverlaySource(int id) { S().overlaySources.Remove(id); }

void Renderer::SetShadowMapSize(int size) { S().gl.shadowSize = std::clamp(size, 256, 4096); }

unsigned Renderer::LinkProgram(const Shader& shader) {
  return Link(shader.VertexSource(), shader.FragmentSource(), shader.Name());
}

void Renderer::ReleaseGraphics() {
  auto& s = S();
  if (s.gl.ready && GpuResources::ContextCurrent()) {
    GpuResources::Collect();
    GLuint buffers[] = {s.gl.instanceVbo, s.gl.skyVbo, s.gl.overlayVbo, s.gl.overlayIbo};
    glDeleteBuffers(4, buffers);
    GLuint arrays[] = {s.gl.skyVao, s.gl.overlayVao};
    glDeleteVertexArrays(2, arrays);
    GLuint textures[] = {s.gl.white, s.gl.shadowTex};
    glDeleteTextures(2, textures);
    if (s.gl.shadowFbo) glDeleteFramebuffers(1, &s.gl.shadowFbo);
  }
  const int shadowSize = s.gl.shadowSize;
  s.gl = {};
  s.gl.shadowSize = shadowSize;
  GpuResources::NextGeneration();
}

void Renderer::Register(MeshRenderer* r) {
  Install();
  // Boards built and dropped with no frame between must not grow the list.
  if (S().holes > 1024 && S().holes > S().renderers.size() / 2) CloseHoles();
  auto& v = S().renderers;
  r->registryIndex = v.size();
  v.push_back(r);
}

// Leaves a hole, which the next frame's walk closes: filling it from the back
// would touch another renderer each time, a cache miss each when a board's
// thousands of still renderers leave the list at once.
void Renderer::Unregister(MeshRenderer* r) {
  auto& v = S().renderers;
  const size_t i = r->registryIndex;
  if (i >= v.size() || v[i] != r) return;
  v[i] = nullptr;
  ++S().holes;
  r->registryIndex = SIZE_MAX;
}

size_t Renderer::RendererCount() { return S().renderers.size() - S().holes; }

const std::vector<MeshRenderer*>& Renderer::Registered() { return S().renderers; }

}  // namespace Engine
