#pragma once
// The renderer: one Phase::Render hook that draws every enabled camera, then
// the screen-space overlay (the UI), and counts its draw calls.
//
// Frame: pre-render callbacks (camera brain, UI layout); per camera in depth
// order: shadow map, sky, opaque batches, transparent objects back to front;
// then overlay sources. Opaque renderers that share mesh and sub-mesh draw as
// one instanced call when their materials share shader, texture, properties,
// culling and queue: the colour travels with each instance (see
// Shader::instanceColor). The shadow pass reads no material at all: every
// opaque caster of one mesh and sub-mesh is one call there. Without a GL
// context (headless) everything but the GL calls runs, so the counts are the
// same.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace Engine {

class GameObject;
class Mesh;
class MeshRenderer;

struct RenderStats {
  int drawCalls = 0;        // every draw call of the frame
  int shadowDrawCalls = 0;  // of which in the shadow pass
  int depthFirstDrawCalls = 0;  // of which the large still pools' depth, before any colour
  int overlayDrawCalls = 0; // of which screen space
  int instances = 0;        // objects drawn by the cameras
  int triangles = 0;
};

// Screen-space quads in submission order; consecutive quads with the same
// texture and material merge into one draw call.
class Overlay {
 public:
  struct Vertex {
    glm::vec2 position;  // pixels, origin bottom left
    glm::vec2 uv;
    glm::vec4 color;
  };
  struct Run {
    const Texture2D* texture;
    const Material* material;
    uint32_t firstQuad, quadCount;
  };
  // Corners bottom-left, top-left, top-right, bottom-right; uv = (u0, v0, u1, v1)
  // with v0 at the bottom. A null texture is white; a null material is "UI".
  void AddQuad(const glm::vec2 corners[4], const glm::vec4& uv, const glm::vec4& color, const Texture2D* texture,
               const Material* material);
  void AddRect(const glm::vec2& min, const glm::vec2& max, const glm::vec4& color, const Texture2D* texture = nullptr,
               const Material* material = nullptr, const glm::vec4& uv = {0, 0, 1, 1});
  void Clear();
  const std::vector<Vertex>& Vertices() const { return vertices_; }
  const std::vector<Run>& Runs() const { return runs_; }

 private:
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
};

// One camera's pass as planned, in plain values: what tests compare between
// the lists kept from frame to frame and the same frame's lists built afresh.
struct DrawPlan {
  struct Call {
    const Material* material;  // null in the shadow pass
    const Mesh* mesh;
    uint32_t first, count;  // the index range
    uint32_t instanceFirst, instanceCount;
    const void* pool;  // the static pool whose own buffer it reads, or null
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> opaque, blended, shadow;
  // The instances the calls read from the frame's buffer.
  std::vector<glm::mat4> models;
  std::vector<glm::vec4> tints;
  bool shadows = false;
  glm::mat4 shadowMatrix{1.0f};
  int triangles = 0, instances = 0;
};

class Renderer {
 public:
  // Registers the render hook (once per process; components call it).
  static void Install();
  // Draws one frame now (the hook calls this).
  static void RenderFrame();
  static const RenderStats& LastFrame();
  static int DrawCallsLastFrame() { return LastFrame().drawCalls; }

  // Called first every frame, lower order first. In use: the camera brain
  // (-100, so the camera has its pose), UI layout (0), particle quads facing
  // the camera (100).
  static int AddPreRender(std::function<void()> fn, int order = 0);
  static void RemovePreRender(int id);
  // Fill the overlay after the cameras drew, lower order first.
  static int AddOverlaySource(std::function<void(Overlay&)> fn, int order = 0);
  static void RemoveOverlaySource(int id);

  // A GL context is current: drawing really happens.
  static bool GraphicsAvailable();
  // Shadow map resolution (square).
  static void SetShadowMapSize(int size);
  // Frees every GL object (before the context goes away).
  static void ReleaseGraphics();
  // A new GL program of the shader's two sources, owned by the caller; 0,
  // with the driver's log in the error log, when they do not compile or link.
  static unsigned LinkProgram(const Shader& shader);

  // Static batching: the enabled opaque renderers below roots (not the
  // roots' own) go into instance pools per mesh range, layer and shadow
  // casting, kept between frames and drawn as one instanced call per
  // material key each (see StaticBatch.h). A pooled renderer that moves (as
  // behaviour above it may), is switched off or changes mesh leaves its pool
  // and draws itself again; one that changes material stays. Combining
  // each root as soon as it is made costs no more than combining them all.
  static void CombineStatic(std::span<GameObject* const> roots);
  // While one of these lives, a renderer that registers is held back and
  // registered when the last of them ends, in the order of its registration,
  // unless it left meanwhile (joining a pool, disabled, destroyed). A builder
  // that combines what it makes at once so spares each pooled renderer its
  // entry in the list and the hole it would leave there.
  class RegistrationHold {
   public:
    RegistrationHold();
    ~RegistrationHold();
    RegistrationHold(const RegistrationHold&) = delete;
    RegistrationHold& operator=(const RegistrationHold&) = delete;
  };

  // Tests: while recording, each frame keeps the plan of every camera it
  // drew, in drawing order (a copy: it allocates). FreshPlans builds the
  // plans of the same cameras from nothing, from the scene as it is now: right
  // after a frame, what that frame should have drawn.
  static void RecordPlans(bool on);
  static const std::vector<DrawPlan>& RecordedPlans();
  static std::vector<DrawPlan> FreshPlans();

  static void Register(MeshRenderer* r);
  // A registered renderer's mesh or materials changed (MeshRenderer calls it).
  static void RendererChanged();
  static void Unregister(MeshRenderer* r);
  static size_t RendererCount();
  // The renderers drawing themselves, in the order they registered, with
  // null where one left since the last frame.
  static const std::vector<MeshRenderer*>& Registered();
};

}  // namespace Engine
