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
#include <cstring>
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

constexpr uint32_t kNone = UINT32_MAX;

// Small, as the sort moves them: the world matrix stays in the plan's models.
struct DrawItem {
  const Material* material;
  MaterialKey key;
  const Mesh* mesh;
  uint32_t first, count;
  uint32_t model;           // index into the plan's models
  uint32_t shadowBatch;     // index into the shadow pass's batches
  uint32_t order;           // collection order, the last tie-breaker
  uint32_t segment;         // of the pool
  uint32_t instance;        // its first instance of the main pass
  uint32_t shadowInstance;  // and of the shadow pass, or kNone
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

// What one camera draws: the opaque items in draw order and the blended ones
// back to front, their batches and the shadow pass's, and the instances they
// read: the opaque batches', the shadow pass's, then the blended ones' (last,
// since they come and go as refilled meshes empty and fill).
struct Plan {
  std::vector<DrawItem> opaque, transparent;
  std::vector<glm::mat4> models;  // one per renderer collected, as the plan was made
  std::vector<Batch> batches, transparentBatches, shadowBatches;
  std::vector<Instance> instances;
  std::vector<StaticPool*> shadowPools;  // whose casters the light's box takes in, in draw order
  int triangles = 0, drawn = 0;          // of the opaque batches
  // The light-space box of the casters drawing themselves, and the pools'
  // (kept while the pools and the light's turn stay).
  glm::vec3 castLo{1e30f}, castHi{-1e30f};
  bool anyCast = false;
  glm::vec3 poolLo{1e30f}, poolHi{-1e30f};
  bool anyPool = false, poolsKept = false;
  glm::mat4 poolsLight{0.0f};

  void Reserve() {
    opaque.reserve(1024);
    transparent.reserve(256);
    models.reserve(1024);
    batches.reserve(256);
    transparentBatches.reserve(256);
    shadowBatches.reserve(256);
    instances.reserve(2048);
    shadowPools.reserve(64);
  }
  void Clear() {
    opaque.clear();
    transparent.clear();
    models.clear();
    batches.clear();
    transparentBatches.clear();
    shadowBatches.clear();
    instances.clear();
    shadowPools.clear();
    triangles = drawn = 0;
    castLo = glm::vec3(1e30f);
    castHi = glm::vec3(-1e30f);
    anyCast = false;
    poolsKept = false;
  }
};

// What the opaque order depends on, per item in collection order: when a
// view collects the same sequence as when it last sorted, that order holds.
struct SortInput {
  const Material* material;
  MaterialKey key;
  const Mesh* mesh;
  uint32_t first, count;
  const StaticPool* pool;
  uint32_t segment;
  bool operator==(const SortInput&) const = default;
};

// A renderer drawing itself, as a view saw it.
struct Watched {
  MeshRenderer* renderer;
  const Transform* transform;
  const GameObject* object;
  const Mesh* mesh;  // null when it has none
  uint64_t meshVersion;
  uint32_t moves;  // its transform's, when its matrix was read
  int layer;
  bool castShadows;
  uint32_t model;              // in the view's models, or kNone when not collected
  uint32_t places, placesEnd;  // its opaque items
  uint32_t caster;             // in the view's casters, or kNone
};
// An opaque item of a renderer drawing itself: what it draws and where its
// instances are.
struct Place {
  uint32_t slot, first, count;
  uint32_t instance, shadowInstance;
};
// A caster's box in light space. One that moved since the view was made is
// taken as moving from then on: the box of the others is kept as one.
struct Caster {
  uint32_t watched;
  bool moving;
  glm::vec3 lo, hi;
};
// A material as it drew.
struct MaterialSeen {
  const Material* material;
  const Shader* shader;
  MaterialKey key;  // when its shader draws the world
  glm::vec4 colour;
  bool transparent;
};
struct PoolSeen {
  const StaticPool* pool;
  const Mesh* mesh;
  uint32_t first, count;
  size_t records, segments;
  int layer;
  bool castShadows;
};
struct SegmentSeen {
  const Material* material;
  MaterialKey key;
  uint32_t begin, end;
};
// A small pool's segment, whose records the frame's instances hold.
struct Copied {
  const StaticPool* pool;
  uint32_t segment, instance, shadowInstance;
};

// The plan of one culling mask, kept from frame to frame with what it was
// made from. A renderer that moved gets its instances rewritten, a mesh
// refilled with the same ranges its caster box, a material's new colour its
// instances' tints; the blended items are collected and sorted every frame.
// Anything else (a renderer registered, unregistered or given another mesh
// or material, a layer, shadow casting, a material's key or blending, a
// static pool's segments) makes the plan again.
struct View : Plan {
  uint32_t mask = 0;
  uint64_t built = 0;  // the renderers' structure it was made from (0: none)
  uint64_t used = 0;   // the frame it last drew
  uint32_t keptInstances = 0;  // the opaque and shadow ones
  std::vector<Watched> watched;  // every registered renderer, in order
  std::vector<Place> places;
  std::vector<uint32_t> blended;  // watched renderers holding a blended material
  std::vector<Caster> casters;
  std::vector<uint32_t> movingCasters, changedCasters;
  glm::vec3 stillLo{1e30f}, stillHi{-1e30f};
  bool anyStill = false, stillValid = false;
  std::vector<MaterialSeen> materials;
  std::vector<PoolSeen> pools;
  std::vector<SegmentSeen> segments;
  std::vector<Copied> copied;
  std::vector<glm::mat4> blendedModels;
  bool castersValid = false;
  uint32_t castersLightGen = 0;
  // The opaque order last sorted, and what it was sorted from.
  std::vector<SortInput> input;
  std::vector<uint32_t> order;

  void Reserve() {
    Plan::Reserve();
    watched.reserve(1024);
    places.reserve(1024);
    blended.reserve(64);
    casters.reserve(1024);
    movingCasters.reserve(256);
    changedCasters.reserve(256);
    materials.reserve(256);
    pools.reserve(64);
    segments.reserve(256);
    copied.reserve(64);
    blendedModels.reserve(256);
    input.reserve(1024);
    order.reserve(1024);
  }
};

struct State {
  std::vector<MeshRenderer*> renderers;  // with holes where some left
  size_t holes = 0;
  // Registrations held back (Renderer::RegistrationHold), null where one
  // left; a held renderer's registryIndex is kHeld plus its place here.
  std::vector<MeshRenderer*> held;
  uint32_t holds = 0;
  // Changes when a renderer registers or leaves, or one registered gets
  // another mesh or material: every view is then made again.
  uint64_t structure = 1;
  uint64_t frame = 0;
  std::vector<View> views;  // one per culling mask drawn lately
  glm::mat4 lastToLight{0.0f};
  uint32_t lightGen = 1;  // changes with the light's turn
  // The shadow light's turn this frame, and whether it casts.
  bool castersWanted = false;
  glm::mat4 toLight{1.0f};
  std::vector<DrawItem> sorted;
  std::vector<const Material*> seen;
  CallbackList<std::function<void()>> pre;
  CallbackList<std::function<void(Overlay&)>> overlaySources;
  int nextId = 0;
  bool installed = false;
  bool recording = false;
  std::vector<DrawPlan> recorded;
  std::vector<Camera*> cameras;
  std::vector<uint32_t> quadIndices;
  std::vector<uint8_t> scratchPixels;
  Overlay overlay;
  RenderStats stats, last;
  GlState gl;
  State() {
    renderers.reserve(1024);
    sorted.reserve(1024);
    seen.reserve(1024);
    views.reserve(kViews);
  }
  static constexpr size_t kViews = 8;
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

// The frame's walks fetch ahead (see Prefetch.h) the renderers, then what
// they point to (game object and transform, material list); a list that
// fits the caches gains nothing by it.
constexpr size_t kFetchFrom = 2048;  // items in a walk

bool SameBatch(const DrawItem& a, const DrawItem& b) {
  return !a.ownBuffer && !b.ownBuffer && a.key == b.key && a.mesh == b.mesh && a.first == b.first &&
         a.count == b.count;
}

bool Renders(uint32_t mask, int layer) { return layer >= 0 && layer < 32 && (mask >> layer) & 1u; }

bool DrawsWorld(const Material* m) { return m && m->GetShader() && m->GetShader()->Kind() == ShaderKind::World; }

// The material slots a mesh draws with: one per sub-mesh, or one for all.
size_t UsedSlots(const Mesh& mesh, size_t materials) {
  return std::min(mesh.SubMeshes().empty() ? size_t{1} : mesh.SubMeshes().size(), materials);
}

// The item of one material slot of a mesh; false when the slot draws nothing.
bool SlotItem(const Mesh& mesh, size_t slot, const Material* mat, bool castShadows, DrawItem& it) {
  if (!DrawsWorld(mat)) return false;
  it = {};
  it.material = mat;
  it.key = KeyOf(*mat);
  it.mesh = &mesh;
  if (mesh.SubMeshes().empty()) {
    it.count = static_cast<uint32_t>(mesh.Indices().size());
  } else {
    it.first = mesh.SubMeshes()[slot].firstIndex;
    it.count = mesh.SubMeshes()[slot].indexCount;
  }
  it.castShadows = castShadows && !mat->Transparent();
  it.instance = it.shadowInstance = kNone;
  return it.count != 0;
}

// A mesh's bounding sphere.
void LocalSphere(const Mesh& mesh, glm::vec3& centre, float& radius) {
  const glm::vec3 bmin = mesh.BoundsMin(), bmax = mesh.BoundsMax();
  centre = 0.5f * (bmin + bmax);
  radius = 0.5f * glm::length(bmax - bmin);
}

// A renderer's bounding sphere in light space, as a box.
void CasterBox(const glm::vec3& centre, float radius, const glm::mat4& m, const glm::mat4& toLight, glm::vec3& lo,
               glm::vec3& hi) {
  const float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
  const glm::vec3 p = glm::vec3(toLight * (m * glm::vec4(centre, 1.0f)));
  lo = p - glm::vec3(radius * scale);
  hi = p + glm::vec3(radius * scale);
}

// The box as the renderer keeps it while it, its mesh and the light stay,
// and its mesh's sphere while the mesh does.
const MeshRenderer::ShadowBounds& CasterBounds(MeshRenderer& r, const Mesh& mesh, const glm::mat4& m, const State& s) {
  MeshRenderer::ShadowBounds& c = r.shadowBounds;
  const uint32_t moves = r.GetTransform().MoveCount();
  const bool sameMesh = c.mesh == &mesh && c.meshVersion == mesh.Version();
  if (sameMesh && c.moves == moves && c.lightGen == s.lightGen) return c;
  if (!sameMesh) {
    c.mesh = &mesh;
    c.meshVersion = mesh.Version();
    LocalSphere(mesh, c.centre, c.radius);
  }
  c.moves = moves;
  c.lightGen = s.lightGen;
  CasterBox(c.centre, c.radius, m, s.toLight, c.lo, c.hi);
  return c;
}

// Grows the box (lo, hi) by another.
void Grow(glm::vec3& lo, glm::vec3& hi, const glm::vec3& byLo, const glm::vec3& byHi) {
  lo = glm::min(lo, byLo);
  hi = glm::max(hi, byHi);
}

void GrowCast(Plan& p, const glm::vec3& lo, const glm::vec3& hi) {
  Grow(p.castLo, p.castHi, lo, hi);
  p.anyCast = true;
}

float DistanceTo(const glm::mat4& m, const glm::vec3& eye) { return glm::length(glm::vec3(m[3]) - eye); }

// Still members: an item per segment of each pool, whose instances are the
// pool's own records; the first casts the whole pool's shadows.
void AddPoolItems(Plan& p, uint32_t mask) {
  for (const auto& pool : StaticBatches::Pools()) {
    if (pool->records.empty() || !Renders(mask, pool->layer)) continue;
    bool owner = pool->castShadows;
    for (uint32_t g = 0; g < pool->segments.size(); ++g) {
      const StaticPool::Segment& seg = pool->segments[g];
      if (seg.begin == seg.end) continue;
      DrawItem it{};
      it.material = seg.material.get();
      it.key = seg.key;
      it.mesh = pool->mesh.get();
      it.first = pool->first;
      it.count = pool->count;
      it.order = static_cast<uint32_t>(p.opaque.size());
      it.castShadows = pool->castShadows;
      it.pool = pool.get();
      it.segment = g;
      it.shadowOwner = owner;
      it.ownBuffer = pool->records.size() > kCopiedPool;
      it.instance = it.shadowInstance = kNone;
      owner = false;
      p.opaque.push_back(it);
    }
  }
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

// Back to front within each queue. std::sort with a full order: stable_sort
// would allocate every frame.
void SortBlended(std::vector<DrawItem>& items) {
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.material->renderQueueOffset != b.material->renderQueueOffset)
      return a.material->renderQueueOffset < b.material->renderQueueOffset;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.order < b.order;
  });
}

void FindShadowPools(Plan& p) {
  for (const DrawItem& it : p.opaque)
    if (it.pool && it.shadowOwner && it.castShadows) p.shadowPools.push_back(it.pool);
}

void MakeBatches(std::vector<DrawItem>& items, const std::vector<glm::mat4>& models, std::vector<Batch>& out,
                 std::vector<Instance>& instances, int& triangles, int& drawn) {
  out.clear();
  const size_t fetched = items.size() >= kFetchFrom ? items.size() : 0;
  for (size_t i = 0; i < items.size(); ++i) {
    // Sorted, the items read the matrices out of their collection order.
    if (i + kFetchAhead < fetched && !items[i + kFetchAhead].pool)
      Prefetch(&models[items[i + kFetchAhead].model], sizeof(glm::mat4));
    DrawItem& it = items[i];
    if (it.ownBuffer) {
      const StaticPool::Segment& seg = it.pool->segments[it.segment];
      const uint32_t n = seg.end - seg.begin;
      out.push_back({it.material, it.mesh, it.first, it.count, seg.begin, n, it.pool});
      triangles += static_cast<int>(it.count / 3 * n);
      drawn += static_cast<int>(n);
      continue;
    }
    if (out.empty() || !SameBatch(items[i - 1], it))
      out.push_back({it.material, it.mesh, it.first, it.count, static_cast<uint32_t>(instances.size()), 0, nullptr});
    it.instance = static_cast<uint32_t>(instances.size());
    if (it.pool) {
      const StaticPool::Segment& seg = it.pool->segments[it.segment];
      const uint32_t n = seg.end - seg.begin;
      instances.insert(instances.end(), it.pool->records.begin() + seg.begin, it.pool->records.begin() + seg.end);
      out.back().instanceCount += n;
      triangles += static_cast<int>(it.count / 3 * n);
      drawn += static_cast<int>(n);
      continue;
    }
    instances.push_back({models[it.model], it.material->Color()});
    ++out.back().instanceCount;
    triangles += static_cast<int>(it.count / 3);
    ++drawn;
  }
}

// The depth shader reads positions and the model matrix only: every opaque
// caster of one mesh range joins one call, whatever its material, and a
// large pool's records are one call of their own. Casters are counted per range,
// then placed; a board has a handful of ranges, so the lookup is a short
// scan that mostly hits the previous item's range.
void MakeShadowBatches(Plan& p) {
  auto& out = p.shadowBatches;
  out.clear();
  uint32_t last = 0;
  for (DrawItem& it : p.opaque) {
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
  uint32_t at = static_cast<uint32_t>(p.instances.size());
  for (Batch& b : out) {
    if (b.pool) continue;
    b.instanceFirst = at;
    at += b.instanceCount;
    b.instanceCount = 0;
  }
  p.instances.resize(at);
  for (DrawItem& it : p.opaque) {
    if (!it.castShadows || it.ownBuffer) continue;
    Batch& b = out[it.shadowBatch];
    it.shadowInstance = b.instanceFirst + b.instanceCount;
    if (!it.pool) {
      p.instances[b.instanceFirst + b.instanceCount++] = {p.models[it.model], glm::vec4(1.0f)};
      continue;
    }
    const StaticPool::Segment& seg = it.pool->segments[it.segment];
    for (uint32_t k = seg.begin; k < seg.end; ++k)
      p.instances[b.instanceFirst + b.instanceCount++] = {it.pool->records[k].model, glm::vec4(1.0f)};
  }
}

// Everything a camera draws, collected from nothing: what the kept views
// must always equal. toLight is null when no light casts.
void PlanAfresh(const Camera& cam, Plan& p, const glm::mat4* toLight) {
  p.Clear();
  const glm::vec3 eye = cam.GetTransform().Position();
  for (MeshRenderer* r : S().renderers) {
    const Mesh* mesh = r ? r->GetMesh().get() : nullptr;
    if (!mesh || mesh->Indices().empty() || !cam.Renders(r->GetGameObject()->Layer())) continue;
    const uint32_t model = static_cast<uint32_t>(p.models.size());
    const glm::mat4& m = r->GetTransform().LocalToWorld();
    p.models.push_back(m);
    const auto& mats = r->SharedMaterials();
    bool casts = false;
    for (size_t i = 0, n = UsedSlots(*mesh, mats.Size()); i < n; ++i) {
      DrawItem it;
      if (!SlotItem(*mesh, i, mats[i].get(), r->castShadows, it)) continue;
      it.model = model;
      it.renderer = r;
      auto& list = it.material->Transparent() ? p.transparent : p.opaque;
      if (it.material->Transparent()) it.distance = DistanceTo(m, eye);
      it.order = static_cast<uint32_t>(list.size());
      list.push_back(it);
      casts = casts || it.castShadows;
    }
    if (casts && toLight) {
      glm::vec3 centre, lo, hi;
      float radius;
      LocalSphere(*mesh, centre, radius);
      CasterBox(centre, radius, m, *toLight, lo, hi);
      GrowCast(p, lo, hi);
    }
  }
  AddPoolItems(p, cam.cullingMask);
  std::sort(p.opaque.begin(), p.opaque.end(), DrawsBefore);
  FindShadowPools(p);
  SortBlended(p.transparent);
  MakeBatches(p.opaque, p.models, p.batches, p.instances, p.triangles, p.drawn);
  MakeShadowBatches(p);
  int triangles = 0, drawn = 0;
  MakeBatches(p.transparent, p.models, p.transparentBatches, p.instances, triangles, drawn);
  p.triangles += triangles;
  p.drawn += drawn;
}

// ---- Kept views ----

void CloseHoles() {
  auto& s = S();
  std::erase(s.renderers, nullptr);
  for (size_t i = 0; i < s.renderers.size(); ++i) s.renderers[i]->registryIndex = i;
  s.holes = 0;
}

// Sorts the view's opaque items by batch key (a full order). The sort runs
// only when the collected sequence differs from the one last sorted;
// otherwise the items are placed in the order kept from then.
void SortKept(View& v) {
  auto& s = S();
  const size_t n = v.opaque.size();
  bool same = v.input.size() == n;
  for (size_t i = 0; i < n && same; ++i) {
    const DrawItem& it = v.opaque[i];
    same = v.input[i] == SortInput{it.material, it.key, it.mesh, it.first, it.count, it.pool, it.segment};
  }
  if (!same) {
    v.input.resize(n);
    v.order.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const DrawItem& it = v.opaque[i];
      v.input[i] = {it.material, it.key, it.mesh, it.first, it.count, it.pool, it.segment};
      v.order[i] = static_cast<uint32_t>(i);
    }
    std::sort(v.order.begin(), v.order.end(),
              [&](uint32_t a, uint32_t b) { return DrawsBefore(v.opaque[a], v.opaque[b]); });
  }
  s.sorted.resize(n);
  for (size_t i = 0; i < n; ++i) s.sorted[i] = v.opaque[v.order[i]];
  v.opaque.swap(s.sorted);
}

void SeePools(View& v) {
  v.pools.clear();
  v.segments.clear();
  for (const auto& p : StaticBatches::Pools()) {
    v.pools.push_back({p.get(), p->mesh.get(), p->first, p->count, p->records.size(), p->segments.size(), p->layer,
                       p->castShadows});
    for (const StaticPool::Segment& g : p->segments) v.segments.push_back({g.material.get(), g.key, g.begin, g.end});
  }
}

bool PoolsAsSeen(const View& v) {
  const auto& pools = StaticBatches::Pools();
  if (pools.size() != v.pools.size()) return false;
  const SegmentSeen* seen = v.segments.data();
  for (size_t i = 0; i < pools.size(); ++i) {
    const StaticPool& p = *pools[i];
    const PoolSeen& was = v.pools[i];
    if (&p != was.pool || p.mesh.get() != was.mesh || p.first != was.first || p.count != was.count ||
        p.records.size() != was.records || p.segments.size() != was.segments || p.layer != was.layer ||
        p.castShadows != was.castShadows)
      return false;
    for (const StaticPool::Segment& g : p.segments) {
      if (g.material.get() != seen->material || !(g.key == seen->key) || g.begin != seen->begin || g.end != seen->end)
        return false;
      ++seen;
    }
  }
  return true;
}

void SeeMaterials(View& v) {
  auto& seen = S().seen;
  std::sort(seen.begin(), seen.end(), std::less<const Material*>());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  v.materials.clear();
  for (const Material* m : seen)
    v.materials.push_back({m, m->GetShader().get(), DrawsWorld(m) ? KeyOf(*m) : MaterialKey{}, m->Color(),
                           m->Transparent()});
  seen.clear();
}

// False when a material draws otherwise than when the view was made; a new
// colour alone is painted on the opaque instances.
bool MaterialsAsSeen(View& v) {
  bool repaint = false;
  for (MaterialSeen& was : v.materials) {
    const Material& m = *was.material;
    if (m.GetShader().get() != was.shader || m.Transparent() != was.transparent) return false;
    if (DrawsWorld(&m) && !(KeyOf(m) == was.key)) return false;
    // Bit for bit, as the instances carry it.
    if (std::memcmp(&m.Color(), &was.colour, sizeof was.colour) != 0) {
      was.colour = m.Color();
      repaint = true;
    }
  }
  if (repaint)
    for (const DrawItem& it : v.opaque)
      if (!it.pool) v.instances[it.instance].tint = it.material->Color();
  return true;
}

// After a refill of w's mesh: whether its opaque items keep their slots and
// index ranges.
bool SameRanges(const View& v, const Watched& w) {
  if (!Renders(v.mask, w.layer)) return true;
  const Mesh& mesh = *w.mesh;
  if (mesh.Indices().empty()) return w.places == w.placesEnd;
  const auto& mats = w.renderer->SharedMaterials();
  uint32_t k = w.places;
  for (size_t i = 0, n = UsedSlots(mesh, mats.Size()); i < n; ++i) {
    DrawItem it;
    if (!SlotItem(mesh, i, mats[i].get(), w.castShadows, it) || it.material->Transparent()) continue;
    if (k == w.placesEnd) return false;
    const Place& p = v.places[k++];
    if (p.slot != i || p.first != it.first || p.count != it.count) return false;
  }
  return k == w.placesEnd;
}

// False when a renderer's layer, shadow casting or opaque ranges changed;
// one that moved has its instances rewritten.
bool RenderersAsSeen(View& v) {
  for (Watched& w : v.watched) {
    if (w.object->Layer() != w.layer || w.renderer->castShadows != w.castShadows) return false;
    bool changed = false;
    if (w.mesh && w.mesh->Version() != w.meshVersion) {
      if (!SameRanges(v, w)) return false;
      w.meshVersion = w.mesh->Version();
      changed = true;  // its bounds may have too
    }
    if (w.model != kNone && w.transform->MoveCount() != w.moves) {
      // The instances only: the view's models serve its making.
      const glm::mat4& m = w.transform->LocalToWorld();
      w.moves = w.transform->MoveCount();
      for (uint32_t k = w.places; k < w.placesEnd; ++k) {
        const Place& p = v.places[k];
        v.instances[p.instance].model = m;
        if (p.shadowInstance != kNone) v.instances[p.shadowInstance].model = m;
      }
      changed = true;
    }
    if (changed && w.caster != kNone) v.changedCasters.push_back(w.caster);
  }
  return true;
}

// Makes the view's plan from the registered renderers and the pools, and
// notes what it was made from. The walk closes the list's holes as it goes
// (see Renderer::Unregister).
void Build(View& v) {
  auto& s = S();
  v.Clear();
  v.watched.clear();
  v.places.clear();
  v.blended.clear();
  v.casters.clear();
  v.movingCasters.clear();
  v.changedCasters.clear();
  v.copied.clear();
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
    Watched w{r, &r->GetTransform(), r->GetGameObject(), mesh, mesh ? mesh->Version() : 0, 0,
              r->GetGameObject()->Layer(), r->castShadows, kNone, static_cast<uint32_t>(v.places.size()), 0, kNone};
    const auto& mats = r->SharedMaterials();
    bool blended = false;
    for (size_t k = 0; k < mats.Size(); ++k)
      if (const Material* m = mats[k].get()) {
        s.seen.push_back(m);
        blended = blended || (DrawsWorld(m) && m->Transparent());
      }
    const uint32_t index = static_cast<uint32_t>(v.watched.size());
    if (blended) v.blended.push_back(index);
    if (mesh && !mesh->Indices().empty() && Renders(v.mask, w.layer)) {
      const glm::mat4& m = w.transform->LocalToWorld();
      w.moves = w.transform->MoveCount();
      w.model = static_cast<uint32_t>(v.models.size());
      v.models.push_back(m);
      bool casts = false;
      for (size_t k = 0, n = UsedSlots(*mesh, mats.Size()); k < n; ++k) {
        DrawItem it;
        if (!SlotItem(*mesh, k, mats[k].get(), w.castShadows, it) || it.material->Transparent()) continue;
        it.model = w.model;
        it.renderer = r;
        it.order = static_cast<uint32_t>(v.opaque.size());
        v.opaque.push_back(it);
        v.places.push_back({static_cast<uint32_t>(k), it.first, it.count, kNone, kNone});
        casts = casts || it.castShadows;
      }
      if (casts) {
        w.caster = static_cast<uint32_t>(v.casters.size());
        v.casters.push_back({index, false, {}, {}});
      }
    }
    w.placesEnd = static_cast<uint32_t>(v.places.size());
    v.watched.push_back(w);
  }
  list.resize(kept);
  s.holes = 0;
  AddPoolItems(v, v.mask);
  SeePools(v);
  SeeMaterials(v);
  SortKept(v);
  FindShadowPools(v);
  MakeBatches(v.opaque, v.models, v.batches, v.instances, v.triangles, v.drawn);
  MakeShadowBatches(v);
  v.keptInstances = static_cast<uint32_t>(v.instances.size());
  for (const DrawItem& it : v.opaque) {
    if (!it.pool) {
      Place& p = v.places[it.order];
      p.instance = it.instance;
      p.shadowInstance = it.shadowInstance;
    } else if (!it.ownBuffer) {
      v.copied.push_back({it.pool, it.segment, it.instance, it.shadowInstance});
    }
  }
  v.castersValid = false;
  v.stillValid = false;
  v.built = s.structure;
}

// The light-space box of the view's casters: the still ones' kept as one,
// the moving ones' grown into it every frame, each caster's box kept by its
// renderer while it, its mesh and the light stay.
void UpdateCasters(View& v) {
  auto& s = S();
  if (!s.castersWanted) {
    v.castersValid = false;
    v.changedCasters.clear();
    v.castLo = glm::vec3(1e30f);
    v.castHi = glm::vec3(-1e30f);
    v.anyCast = false;
    return;
  }
  auto take = [&v, &s](Caster& c) {
    const Watched& w = v.watched[c.watched];
    const MeshRenderer::ShadowBounds& b = CasterBounds(*w.renderer, *w.mesh, w.transform->LocalToWorld(), s);
    c.lo = b.lo;
    c.hi = b.hi;
  };
  if (!v.castersValid || v.castersLightGen != s.lightGen) {
    for (Caster& c : v.casters) take(c);
    v.castersValid = true;
    v.castersLightGen = s.lightGen;
    v.stillValid = false;
  } else {
    for (uint32_t i : v.changedCasters) {
      Caster& c = v.casters[i];
      take(c);
      if (c.moving) continue;
      c.moving = true;
      v.movingCasters.push_back(i);
      v.stillValid = false;
    }
  }
  v.changedCasters.clear();
  if (!v.stillValid) {
    v.stillLo = glm::vec3(1e30f);
    v.stillHi = glm::vec3(-1e30f);
    v.anyStill = false;
    for (const Caster& c : v.casters)
      if (!c.moving) {
        Grow(v.stillLo, v.stillHi, c.lo, c.hi);
        v.anyStill = true;
      }
    v.stillValid = true;
  }
  glm::vec3 lo = v.stillLo, hi = v.stillHi;
  for (uint32_t i : v.movingCasters) Grow(lo, hi, v.casters[i].lo, v.casters[i].hi);
  v.castLo = lo;
  v.castHi = hi;
  v.anyCast = v.anyStill || !v.movingCasters.empty();
}

// Brings the view's plan up to date with the scene: patched where that is
// enough, made again where it is not.
void Update(View& v) {
  auto& s = S();
  if (v.built != s.structure || !PoolsAsSeen(v) || !MaterialsAsSeen(v) || !RenderersAsSeen(v)) {
    Build(v);
  } else {
    // A small pool's records change in place: a member's new colour, members
    // trading places between segments whose ranges stay.
    for (const Copied& c : v.copied) {
      const StaticPool::Segment& seg = c.pool->segments[c.segment];
      const Instance* records = c.pool->records.data();
      std::copy(records + seg.begin, records + seg.end, v.instances.begin() + c.instance);
      if (c.shadowInstance == kNone) continue;
      for (uint32_t k = seg.begin; k < seg.end; ++k) v.instances[c.shadowInstance + (k - seg.begin)].model = records[k].model;
    }
  }
  UpdateCasters(v);
}

// The blended items of this frame, back to front from cam, and their batches
// after the kept instances.
void PlanBlended(View& v, const Camera& cam, int& triangles, int& drawn) {
  v.transparent.clear();
  v.blendedModels.clear();
  const glm::vec3 eye = cam.GetTransform().Position();
  for (uint32_t i : v.blended) {
    const Watched& w = v.watched[i];
    const Mesh* mesh = w.mesh;
    if (!mesh || mesh->Indices().empty() || !Renders(v.mask, w.layer)) continue;
    const auto& mats = w.renderer->SharedMaterials();
    const glm::mat4& m = w.transform->LocalToWorld();
    uint32_t model = kNone;
    for (size_t k = 0, n = UsedSlots(*mesh, mats.Size()); k < n; ++k) {
      DrawItem it;
      if (!SlotItem(*mesh, k, mats[k].get(), w.castShadows, it) || !it.material->Transparent()) continue;
      if (model == kNone) {
        model = static_cast<uint32_t>(v.blendedModels.size());
        v.blendedModels.push_back(m);
      }
      it.model = model;
      it.renderer = w.renderer;
      it.distance = DistanceTo(m, eye);
      it.order = static_cast<uint32_t>(v.transparent.size());
      v.transparent.push_back(it);
    }
  }
  SortBlended(v.transparent);
  v.instances.resize(v.keptInstances);
  MakeBatches(v.transparent, v.blendedModels, v.transparentBatches, v.instances, triangles, drawn);
}

// The view of cam's culling mask; a mask new to the renderer takes over the
// view drawn longest ago, and its room.
View& ViewFor(const Camera& cam) {
  auto& s = S();
  View* view = nullptr;
  for (View& v : s.views)
    if (v.mask == cam.cullingMask) view = &v;
  if (!view) {
    if (s.views.size() < State::kViews) {
      s.views.emplace_back();
      s.views.back().Reserve();
      view = &s.views.back();
    } else {
      view = &*std::min_element(s.views.begin(), s.views.end(),
                                [](const View& a, const View& b) { return a.used < b.used; });
    }
    view->mask = cam.cullingMask;
    view->built = 0;
  }
  view->used = s.frame;
  return *view;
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

// Fits the light's box around every shadow caster of the plan.
bool PlanShadows(Frame& f, Plan& p) {
  auto& s = S();
  Light* light = Light::Main();
  f.lightDir = glm::vec3(0, -1, 0);
  f.lightColor = glm::vec3(0.0f);
  if (!light || !light->IsActiveAndEnabled()) return false;
  f.lightDir = glm::normalize(light->Direction());
  f.lightColor = light->color * light->intensity;
  if (!light->shadows || light->shadowStrength <= 0.0f) return false;
  const glm::mat4& toLight = s.toLight;
  if (!p.poolsKept || p.poolsLight != toLight) {
    p.poolLo = glm::vec3(1e30f);
    p.poolHi = glm::vec3(-1e30f);
    p.anyPool = false;
    for (StaticPool* pool : p.shadowPools) p.anyPool = pool->LightBounds(toLight, p.poolLo, p.poolHi) || p.anyPool;
    p.poolsLight = toLight;
    p.poolsKept = true;
  }
  glm::vec3 lo = p.castLo, hi = p.castHi;
  if (p.anyPool) Grow(lo, hi, p.poolLo, p.poolHi);
  if (!p.anyCast && !p.anyPool) return false;
  // Keep the box within reach of the camera so one map keeps its detail.
  const glm::mat4 proj = glm::orthoLH_NO(lo.x, hi.x, lo.y, hi.y, lo.z - 1.0f, hi.z + 1.0f);
  f.shadowMatrix = proj * toLight;
  f.shadows = true;
  f.shadowStrength = light->shadowStrength;
  f.shadowTexel = 1.0f / static_cast<float>(s.gl.shadowSize);
  return true;
}

void DrawShadowPass(const Frame& f, const Plan& p) {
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
  for (const Batch& b : p.shadowBatches) SubmitInstanced(b);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The depth of the large still pools (a board's blocks, drawn from their own
// buffers) laid down before any colour, so what they cover (the ground under
// the board, the parts of the surroundings behind it) fails the depth test
// instead of being shaded and then painted over. One depth-only call each.
size_t DepthFirstCalls(const Plan& p) {
  return static_cast<size_t>(std::count_if(p.batches.begin(), p.batches.end(), [](const Batch& b) { return b.pool; }));
}

void DrawDepthFirst(const Frame& f, const Plan& p, int calls) {
  if (calls == 0) return;
  static const std::shared_ptr<Shader> depth = Shader::Find("ShadowDepth");
  const GLuint prog = ProgramOf(*depth);
  if (!prog) return;
  glUseProgram(prog);
  glUniformMatrix4fv(U(prog, "uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  for (const Batch& b : p.batches) {
    if (!b.pool) continue;
    if (b.material->cull == CullMode::Back)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    SubmitInstanced(b);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Drawn after the opaque batches, at the far plane, where they left the
// cleared depth: the pixels they cover are not shaded twice.
void DrawSky(const Camera& cam, const Material& sky) {
  auto& s = S();
  const GLuint prog = ProgramOf(*sky.GetShader());
  if (!prog) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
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
  if (!s.castersWanted) return;
  s.toLight = glm::transpose(glm::mat4_cast(light->GetTransform().Rotation()));  // rotation only
  if (s.toLight != s.lastToLight) {
    s.lastToLight = s.toLight;
    ++s.lightGen;
  }
}

// The plan in plain values, for tests.
DrawPlan Describe(const Plan& p, const Frame& f, bool shadows, int triangles, int drawn) {
  DrawPlan d;
  auto calls = [](const std::vector<Batch>& batches, std::vector<DrawPlan::Call>& out) {
    for (const Batch& b : batches)
      out.push_back({b.material, b.mesh, b.first, b.count, b.instanceFirst, b.instanceCount, b.pool});
  };
  calls(p.batches, d.opaque);
  calls(p.transparentBatches, d.blended);
  calls(p.shadowBatches, d.shadow);
  for (const Instance& i : p.instances) {
    d.models.push_back(i.model);
    d.tints.push_back(i.tint);
  }
  d.shadows = shadows;
  d.shadowMatrix = f.shadowMatrix;
  d.triangles = triangles;
  d.instances = drawn;
  return d;
}

Frame FrameOf(const Camera& cam) {
  Frame f;
  f.viewProj = cam.ViewProjection();
  f.eye = cam.GetTransform().Position();
  return f;
}

void RenderCamera(const Camera& cam, bool gl) {
  auto& s = S();
  PrepareLight();
  View& v = ViewFor(cam);
  // First, as a member whose material turned blended draws itself from now on.
  StaticBatches::Refresh();
  Update(v);
  int triangles = v.triangles, drawn = v.drawn;
  PlanBlended(v, cam, triangles, drawn);
  s.stats.triangles += triangles;
  s.stats.instances += drawn;

  Frame f = FrameOf(cam);
  const bool shadows = PlanShadows(f, v);
  const int shadowCalls = shadows ? static_cast<int>(v.shadowBatches.size()) : 0;
  const bool sky = SkyUsable(cam);
  s.stats.shadowDrawCalls += shadowCalls;
  const int depthFirstCalls = static_cast<int>(DepthFirstCalls(v));
  s.stats.depthFirstDrawCalls += depthFirstCalls;
  s.stats.drawCalls += shadowCalls + depthFirstCalls + (sky ? 1 : 0) +
                       static_cast<int>(v.batches.size() + v.transparentBatches.size());
  if (s.recording) s.recorded.push_back(Describe(v, f, shadows, triangles, drawn));
  if (!gl) return;

  glBindBuffer(GL_ARRAY_BUFFER, s.gl.instanceVbo);
  const size_t bytes = v.instances.size() * sizeof(Instance);
  if (bytes > s.gl.instanceBytes) {
    s.gl.instanceBytes = std::max(bytes, s.gl.instanceBytes * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.gl.instanceBytes), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), v.instances.data());

  if (shadows) DrawShadowPass(f, v);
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

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  DrawDepthFirst(f, v, depthFirstCalls);
  for (const Batch& b : v.batches) DrawBatch(b, f);
  if (sky) DrawSky(cam, *RenderSettings::skybox);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (const Batch& b : v.transparentBatches) DrawBatch(b, f);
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
  S().recording = false;
  S().recorded.clear();
  ++S().structure;
});

// The active cameras, in drawing order.
void PickCameras() {
  auto& s = S();
  s.cameras.clear();
  for (Camera* c : Camera::AllCameras())
    if (c->IsActiveAndEnabled()) s.cameras.push_back(c);
  // Insertion sort: stable, and no allocation for a handful of cameras.
  for (size_t i = 1; i < s.cameras.size(); ++i)
    for (size_t j = i; j > 0 && s.cameras[j]->depth < s.cameras[j - 1]->depth; --j)
      std::swap(s.cameras[j], s.cameras[j - 1]);
}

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
  ++s.frame;
  if (s.recording) s.recorded.clear();
  PickCameras();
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

void Renderer::RecordPlans(bool on) {
  S().recording = on;
  S().recorded.clear();
}

const std::vector<DrawPlan>& Renderer::RecordedPlans() { return S().recorded; }

std::vector<DrawPlan> Renderer::FreshPlans() {
  auto& s = S();
  std::vector<DrawPlan> out;
  Plan p;
  PickCameras();
  for (const Camera* c : s.cameras) {
    PlanAfresh(*c, p, s.castersWanted ? &s.toLight : nullptr);
    Frame f = FrameOf(*c);
    const bool shadows = PlanShadows(f, p);
    out.push_back(Describe(p, f, shadows, p.triangles, p.drawn));
  }
  return out;
}

void Renderer::RendererChanged() { ++S().structure; }

namespace {
// Marks a held renderer's registryIndex: far above any list's size, and
// never SIZE_MAX (which reads as not drawn).
constexpr size_t kHeld = size_t(1) << (sizeof(size_t) * 8 - 2);
}  // namespace

void Renderer::Register(MeshRenderer* r) {
  auto& s = S();
  if (s.holds) {
    r->registryIndex = kHeld + s.held.size();
    s.held.push_back(r);
    return;
  }
  Install();
  ++s.structure;
  // Boards built and dropped with no frame between must not grow the list.
  if (s.holes > 1024 && s.holes > s.renderers.size() / 2) CloseHoles();
  auto& v = s.renderers;
  r->registryIndex = v.size();
  v.push_back(r);
}

// Leaves a hole, which the next frame's walk closes: filling it from the back
// would touch another renderer each time, a cache miss each when a board's
// thousands of still renderers leave the list at once.
void Renderer::Unregister(MeshRenderer* r) {
  auto& s = S();
  const size_t i = r->registryIndex;
  if (i >= kHeld && i != SIZE_MAX) {
    if (i - kHeld < s.held.size() && s.held[i - kHeld] == r) s.held[i - kHeld] = nullptr;
    r->registryIndex = SIZE_MAX;
    return;
  }
  auto& v = s.renderers;
  if (i >= v.size() || v[i] != r) return;
  v[i] = nullptr;
  ++s.holes;
  ++s.structure;
  r->registryIndex = SIZE_MAX;
}

Renderer::RegistrationHold::RegistrationHold() { ++S().holds; }

Renderer::RegistrationHold::~RegistrationHold() {
  auto& s = S();
  if (--s.holds) return;
  for (MeshRenderer* r : s.held)
    if (r) {
      r->registryIndex = SIZE_MAX;
      Register(r);
    }
  s.held.clear();
}

size_t Renderer::RendererCount() { return S().renderers.size() - S().holes; }

const std::vector<MeshRenderer*>& Renderer::Registered() { return S().renderers; }

}  // namespace Engine
