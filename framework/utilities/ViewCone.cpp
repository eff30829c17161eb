/*
 * Tests points against a view cone and keeps a mesh of the visible area up to date. Start creates
 * the mesh and initVariables sizes the arrays, which has to happen before DrawFieldOfView can
 * draw. Each rebuild casts rays from left to right through ViewCast, lets FindEdge refine the
 * places where neighbouring rays disagree, and collects world points through Append. It then turns
 * them into local vertices and hands them to FillMesh. canSee uses none of these arrays: it does
 * its own line cast and angle test.
 */
#include "framework/utilities/ViewCone.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Halvik::ViewCone {

namespace {

// Nearest integer, halves to the even one (45.5 gives 46, 2.5 gives 2).
int RoundHalfEven(float v) {
  const double r = std::nearbyint(static_cast<double>(v));  // the default rounding mode is to nearest even
  return static_cast<int>(r);
}

glm::vec3 Dir(float degrees) {
  const float a = glm::radians(degrees);
  return {std::sin(a), 0.0f, std::cos(a)};
}

// True for a length below about 0.00001. DrawFieldOfView uses it to spot an edge point that
// FindEdge left unset.
bool IsZero(const glm::vec3& v) { return glm::dot(v, v) < 9.9999994e-11f; }

}  // namespace

void ViewCone::Awake() { _trans = &GetTransform(); }

void ViewCone::Start() {
  mesh = std::make_shared<Engine::Mesh>();
  if (Engine::MeshRenderer* r = m_Filter.Get()) r->SetMesh(mesh);
  initVariables();
}

void ViewCone::setMat(std::shared_ptr<Engine::Material> m) {
  _mat = std::move(m);
  if (Engine::MeshRenderer* r = m_Filter.Get()) r->SetSharedMaterial(_mat);
}

// With the default values the cone gets 90 * 0.5 = 45 steps and the rest 270 * 0.1 = 27. The
// outline then has 1 + 3 * 45 cone points and 28 arc points, 164 in all, and the origin makes 165
// vertices. A fan over them has 163 triangles, or 489 indices. Calling this also sets the cone
// active again, so a setAsActive(false) has to come after it.
void ViewCone::initVariables() {
  stepCount = std::max(1, RoundHalfEven(viewAngle * meshResolution));
  awarenessViewAngle = 360.0f - viewAngle;
  awarenessStepCount = std::max(0, RoundHalfEven(awarenessViewAngle * awarenessMeshResolution));
  vertextCount = awarenessStepCount + 3 * stepCount + 3;
  vertices.assign(static_cast<size_t>(vertextCount), glm::vec3(0.0f));
  triangles.assign(static_cast<size_t>(3 * vertextCount - 6), 0);
  viewPoints.assign(static_cast<size_t>(vertextCount - 1), glm::vec3(0.0f));
  if (mesh) mesh->Clear();
  _isActive = true;
}

// A local angle is counted from the object's own yaw: at yaw 30, an angle of 45 becomes 75.
glm::vec3 ViewCone::DirFromAngle(float angleInDegree, bool isGlobal) const {
  if (!isGlobal) angleInDegree += GetTransform().EulerAngles().y;
  return Dir(angleInDegree);
}

bool ViewCone::canSee(const Engine::GameObject* obj) const {
  if (!obj || !obj->ActiveInHierarchy() || !_isActive) return false;
  return canSee(obj->GetTransform().Position());
}

// Distance and angle are measured in three dimensions, so a difference in height counts. The
// awareness circle only replaces the angle test: a point behind the object must still be within
// viewDistance and have a free line. This overload does not look at _isActive.
bool ViewCone::canSee(const glm::vec3& p) const {
  const glm::vec3 o = GetTransform().Position();
  const glm::vec3 to = p - o;
  const float distance = glm::length(to);
  if (distance > viewDistance) return false;
  if (Engine::Physics::Linecast(o, p, obstacleMask)) return false;
  const glm::vec3 forward = GetTransform().Forward();
  const float lengths = distance * glm::length(forward);
  float angle = 0.0f;
  // Rounding can push the ratio just past 1, where acos gives NaN, hence the clamp. A point at the
  // object's own position has no direction and keeps angle 0.
  if (lengths >= 1e-15f) angle = glm::degrees(std::acos(std::clamp(glm::dot(to, forward) / lengths, -1.0f, 1.0f)));
  if (angle < viewAngle / 2.0f) return true;
  return distance < awarenessRadius;
}

void ViewCone::setAsVisible(bool visible) {
  _isVisible = visible;
  if (Engine::MeshRenderer* r = m_Filter.Get()) r->GetGameObject()->SetActive(visible);
}

void ViewCone::ShowDebugViewCone() {
  mesh = std::make_shared<Engine::Mesh>();
  if (Engine::MeshRenderer* r = m_Filter.Get()) r->SetMesh(mesh);
  initVariables();
  DrawFieldOfView();
}

ViewCone::ViewCastInfo ViewCone::ViewCast(const glm::vec3& origin, float globalAngle) const {
  const glm::vec3 dir = Dir(globalAngle);
  if (auto hit = Engine::Physics::Raycast(origin, dir, viewDistance, obstacleMask))
    return {true, hit->point, hit->distance, globalAngle};
  return {false, origin + dir * viewDistance, viewDistance, globalAngle};
}

// Bisects the angle between two neighbouring rays. With steps of 2 degrees, six rounds narrow the
// gap to 2 / 64, about 0.03 degrees. A side that no middle ray fell on keeps its zero point.
ViewCone::EdgeInfo ViewCone::FindEdge(const glm::vec3& origin, const ViewCastInfo& min, const ViewCastInfo& max) const {
  float a = min.angle, b = max.angle;
  EdgeInfo edge;
  for (int i = 0; i < edgeResolveIteration; ++i) {
    const float m = (a + b) / 2.0f;
    const ViewCastInfo cast = ViewCast(origin, m);
    // Always against the min passed in, not the last cast on its side.
    if (cast.hit == min.hit && std::abs(min.distance - cast.distance) <= edgeDistanceThreshold) {
      a = m;
      edge.pointA = cast.point;
    } else {
      b = m;
      edge.pointB = cast.point;
    }
  }
  return edge;
}

void ViewCone::Append(const glm::vec3& p) {
  if (_filled < viewPoints.size()) viewPoints[_filled++] = p;
}

void ViewCone::DrawFieldOfView() {
  if (!_isVisible || viewPoints.empty()) return;
  const glm::vec3 origin = GetTransform().Position();
  const float y = GetTransform().EulerAngles().y;
  const float step = viewAngle / static_cast<float>(stepCount);
  _filled = 0;

  ViewCastInfo previous;
  for (int i = 0; i <= stepCount; ++i) {
    const ViewCastInfo cast = ViewCast(origin, y - viewAngle / 2.0f + step * static_cast<float>(i));
    if (i == 0) {
      Append(cast.point);
      previous = cast;
      continue;
    }
    // Two hits also form an edge when their distances jump: 3.0 and 4.2 differ by more than the
    // default 0.5, so one obstacle probably ends in front of another.
    const bool edge = previous.hit != cast.hit ||
                      (previous.hit && cast.hit && std::abs(previous.distance - cast.distance) > edgeDistanceThreshold);
    int kept = 0;
    if (edge) {
      edgeInfo = FindEdge(origin, previous, cast);
      if (!IsZero(edgeInfo.pointA)) Append(edgeInfo.pointA), ++kept;
      if (!IsZero(edgeInfo.pointB)) Append(edgeInfo.pointB), ++kept;
    }
    // The repeats only add triangles without area.
    for (; kept < 2; ++kept) Append(cast.point);  // pads to the fixed three points per step
    Append(cast.point);
    previous = cast;
  }
  // The arc starts at the cone's right edge and runs clockwise to its left edge, both ends
  // included. That closes the outline, so the fan needs no triangle back to the first point.
  if (awarenessStepCount >= 1) {
    const float arcStep = awarenessViewAngle / static_cast<float>(awarenessStepCount);
    for (int j = 0; j <= awarenessStepCount; ++j)
      Append(origin + Dir(y + viewAngle / 2.0f + arcStep * static_cast<float>(j)) * awarenessRadius);
  }
  // Without an awareness arc the last slot repeats the cone's last point.
  while (_filled < viewPoints.size()) Append(viewPoints[_filled - 1]);

  // The points were cast in world space, but the mesh is drawn relative to its object, so they go
  // through the cone's inverse transform.
  const glm::mat4 toLocal = GetTransform().WorldToLocal();
  vertices[0] = glm::vec3(0.0f);
  for (size_t k = 0; k < viewPoints.size(); ++k) vertices[k + 1] = glm::vec3(toLocal * glm::vec4(viewPoints[k], 1.0f));
  for (int k = 0; k < vertextCount - 2; ++k) {
    triangles[static_cast<size_t>(3 * k)] = 0;
    triangles[static_cast<size_t>(3 * k + 1)] = k + 1;
    triangles[static_cast<size_t>(3 * k + 2)] = k + 2;
  }
  FillMesh();
}

void ViewCone::FillMesh() {
  if (!mesh) return;
  mesh->Clear();
  // The fan lies flat in the cone's plane, so every normal is its up axis.
  Engine::Vertex v;
  v.normal = {0.0f, 1.0f, 0.0f};
  for (const glm::vec3& p : vertices) {
    v.position = p;
    mesh->AddVertex(v);
  }
  for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    mesh->AddTriangle(static_cast<uint32_t>(triangles[t]), static_cast<uint32_t>(triangles[t + 1]),
                      static_cast<uint32_t>(triangles[t + 2]));
  mesh->MarkChanged();
}

}  // namespace Halvik::ViewCone
