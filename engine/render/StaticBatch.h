#pragma once
// Renderer side of static batching: renderers that never move, merged per
// material into one mesh of world-space geometry each, so a board of
// thousands of still blocks costs the frame a handful of draw items.
//
// A member leaves its group the moment it stops being still: it moves (or an
// object above it does), is disabled or switched off, or gets another mesh
// or mesh. Its triangles collapse to nothing in the merged mesh and, if it
// is still enabled, it is drawn on its own again from then on. A member that
// changes material moves to the group of its new one.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace Engine {

class Material;
class Mesh;
class MeshRenderer;

struct StaticGroup {
  std::shared_ptr<Material> material;
  int layer = 0;
  bool castShadows = false;
  std::shared_ptr<Mesh> mesh;  // world-space geometry of every member
  uint32_t live = 0;           // members still drawn by this group

  // What the shadow pass fits its light box to: each casting member's
  // bounding sphere, as it would be for the member drawn on its own.
  struct Sphere {
    glm::vec4 centre;  // world space
    float radius;      // already scaled
    bool live;
  };
  std::vector<Sphere> spheres;
  // The spheres' light-space box, kept while the light and the members stay.
  glm::mat4 boundsLight{0.0f};
  glm::vec3 lo{0.0f}, hi{0.0f};
  bool boundsValid = false;
  bool anyCaster = false;

  // Grows lo/hi by the live spheres seen from toLight (false when none).
  bool LightBounds(const glm::mat4& toLight, glm::vec3& outLo, glm::vec3& outHi);
};

namespace StaticBatches {
// Every group with members, in creation order.
const std::vector<std::unique_ptr<StaticGroup>>& Groups();
// Takes r out of its groups, if it is in any; the renderer registers it
// again when it should still be drawn.
void Leave(MeshRenderer* r);
// r's materials changed: it moves to the groups of its new ones (a theme's
// colours, a cell's passed look), or draws itself when they cannot merge.
void Rejoin(MeshRenderer* r);
}  // namespace StaticBatches

}  // namespace Engine
