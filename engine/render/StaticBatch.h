#pragma once
// Renderer side of static batching: renderers that never move, kept as
// instance lists. Each pool holds every still member drawn with one range of
// one mesh (per layer and shadow casting): its world matrix and colour,
// laid out in segments, one per material key. A large pool draws from an
// instance buffer of its own, uploaded where something in it changed: each
// segment one instanced call, the whole pool one call of the shadow pass. A
// small one's records are copied into the frame's instances each frame and
// draw in one call with the renderers of their mesh range and key.
//
// A member leaves its pool the moment it stops being still: it moves (or an
// object above it does), is disabled or switched off, gets another mesh, or
// its mesh is refilled.
// It is drawn on its own again from then on, if it is still enabled. A
// member that changes material keeps its place in the pool: its record takes
// the new colour and, when the new material draws under another key, moves
// to that key's segment, within the room the pool already has.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/DrawKey.h"
#include "engine/render/Mesh.h"

namespace Engine {

class MeshRenderer;

struct StaticPool {
  std::shared_ptr<Mesh> mesh;
  uint64_t meshVersion = 0;       // the contents the range was taken from
  uint32_t first = 0, count = 0;  // the index range drawn
  int layer = 0;
  bool castShadows = false;

  // A material the members use, with what it drew as when last looked at.
  struct Look {
    std::shared_ptr<Material> material;
    MaterialKey key;
    glm::vec4 colour;
    uint32_t users = 0;
  };
  struct Segment {
    MaterialKey key;
    std::shared_ptr<Material> material;  // draws the segment: one of its members' looks
    uint32_t begin = 0, end = 0;
  };
  struct Member {
    MeshRenderer* renderer;
    uint32_t part;     // index in the renderer's staticParts
    uint32_t look;     // index in looks
    uint32_t segment;  // index in segments
    glm::vec4 centre;  // bounding sphere as drawn on its own, world space
    float radius;
  };
  std::vector<Instance> records;  // segment after segment
  std::vector<Member> members;    // parallel to records
  std::vector<Segment> segments;
  std::vector<Look> looks;
  // The segment a member last joined: a board's parts come in runs of one key.
  uint32_t lastSegment = 0;
  // The mesh's bounding sphere (its own frame) and the version it is of.
  glm::vec3 meshCentre{0.0f};
  float meshRadius = 0.0f;
  uint64_t boundsVersion = UINT64_MAX;

  // Records [dirtyBegin, dirtyEnd) changed since the last upload.
  uint32_t dirtyBegin = 0, dirtyEnd = 0;
  Mesh::Gpu gpu;  // only its vbo and size are used

  StaticPool() = default;
  StaticPool(const StaticPool&) = delete;
  StaticPool& operator=(const StaticPool&) = delete;
  ~StaticPool();

  // Grows lo/hi by the members' spheres seen from toLight (false when none).
  bool LightBounds(const glm::mat4& toLight, glm::vec3& outLo, glm::vec3& outHi);
  void MarkDirty(uint32_t begin, uint32_t end);

 private:
  glm::mat4 boundsLight_{0.0f};
  glm::vec3 lo_{0.0f}, hi_{0.0f};
  bool boundsValid_ = false;
  friend struct PoolEdit;
};

namespace StaticBatches {
// Every pool with members, in creation order.
const std::vector<std::unique_ptr<StaticPool>>& Pools();
// Takes r out of its pools, if it is in any; the renderer registers it
// again when it should still be drawn.
void Leave(MeshRenderer* r);
// r's materials changed: its records take the new looks, or it leaves the
// pools when they cannot stay (a blended material, another slot count).
void Rejoin(MeshRenderer* r);
// Picks up what changed in the members' materials since the last frame (a
// colour, a key, a material turned blended); called before each collection.
void Refresh();
}  // namespace StaticBatches

}  // namespace Engine
