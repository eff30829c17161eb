#pragma once
// A field of view on the horizontal plane: a cone of viewAngle degrees and
// viewDistance reach around the object's forward direction, cut short by
// obstacles, plus an all-round awareness circle. It answers canSee and, each
// frame, rebuilds a flat triangle fan that draws what it sees.
//
// Angles are world yaw in degrees; the direction of angle a is
// (sin a, 0, cos a), so 0 is world forward and angles grow clockwise seen from
// above. The fan has a fixed vertex count (three outline points per cone step,
// padded with repeats where no obstacle edge was found), so its arrays are
// sized once by initVariables and a rebuild allocates nothing.
//
// Where the awareness arc is empty (a viewAngle of 360, or an
// awarenessMeshResolution that rounds to no step), the outline's last slot
// repeats the cone's last point. The cone has at least one step.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {
class Material;
class Mesh;
}  // namespace Engine

namespace Halvik::ViewCone {

class ViewCone : public Engine::Component {
 public:
  struct ViewCastInfo {
    bool hit = false;
    glm::vec3 point{0.0f};  // the hit, or the ray's end at viewDistance
    float distance = 0.0f;  // the hit's, or viewDistance
    float angle = 0.0f;     // world yaw of the ray
  };
  struct EdgeInfo {
    glm::vec3 pointA{0.0f};  // best point on the min side; zero when never refined
    glm::vec3 pointB{0.0f};  // best point on the max side; zero when never refined
  };

  const char* TypeName() const override { return "ViewCone"; }

  float viewAngle = 90.0f;
  float viewDistance = 6.0f;
  float awarenessRadius = 1.5f;
  float meshResolution = 0.5f;            // rays per degree of the cone
  float awarenessMeshResolution = 0.1f;   // arc points per degree of the rest
  int edgeResolveIteration = 6;
  float edgeDistanceThreshold = 0.5f;
  uint32_t obstacleMask = 0xffffffffu;
  // Holds and draws the view mesh; best on a child at the cone's origin.
  Engine::Ref<Engine::MeshRenderer> m_Filter;

  float halfAngle() const { return viewAngle * 0.5f; }
  const std::shared_ptr<Engine::Material>& mat() const { return _mat; }
  void setMat(std::shared_ptr<Engine::Material> m);
  bool IsVisible() const { return _isVisible; }

  // Sizes the arrays from the step counts; again after viewAngle or a resolution changes.
  void initVariables();
  void setLayerMask(uint32_t mask) { obstacleMask = mask; }
  // False for an object inactive in the hierarchy, or while not active.
  bool canSee(const Engine::GameObject* obj) const;
  bool canSee(const glm::vec3& position) const;
  glm::vec3 DirFromAngle(float angleInDegree, bool isGlobal = false) const;
  void setAsVisible(bool visible);
  void setAsActive(bool active) { _isActive = active; }
  // A fresh mesh, sized and built once (for previews).
  void ShowDebugViewCone();
  // Rebuilds the mesh; nothing while not visible.
  void DrawFieldOfView();

  // What the last rebuild made, for tests and tools.
  int StepCount() const { return stepCount; }
  int AwarenessStepCount() const { return awarenessStepCount; }
  int VertexCount() const { return vertextCount; }
  const std::vector<glm::vec3>& ViewPoints() const { return viewPoints; }
  const std::vector<glm::vec3>& Vertices() const { return vertices; }
  const std::vector<int>& Triangles() const { return triangles; }
  const EdgeInfo& LastEdge() const { return edgeInfo; }
  const std::shared_ptr<Engine::Mesh>& ViewMesh() const { return mesh; }

  void Awake() override;
  void Start() override;
  void Update() override { DrawFieldOfView(); }

 private:
  ViewCastInfo ViewCast(const glm::vec3& origin, float globalAngle) const;
  EdgeInfo FindEdge(const glm::vec3& origin, const ViewCastInfo& min, const ViewCastInfo& max) const;
  void Append(const glm::vec3& p);
  void FillMesh();

  std::shared_ptr<Engine::Mesh> mesh;
  std::shared_ptr<Engine::Material> _mat;
  bool _isActive = false;
  bool _isVisible = true;
  EdgeInfo edgeInfo;
  int stepCount = 0;
  float awarenessViewAngle = 0.0f;
  int awarenessStepCount = 0;
  std::vector<glm::vec3> viewPoints;
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;
  int vertextCount = 0;
  size_t _filled = 0;  // outline points written by the rebuild under way
  Engine::Transform* _trans = nullptr;
};

}  // namespace Halvik::ViewCone
